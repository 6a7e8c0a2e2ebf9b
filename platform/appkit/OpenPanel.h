#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The open panel: a modal file chooser given a prompt, an initial folder and the file types it
// offers (each a name, its ";"-separated extensions with their dots, and a type identifier).
// Showing it goes through OpenPanelService, so tests script the answers.
class OpenPanel
{
public:
    struct FileType
    {
        QString name;
        QString extensions; // e.g. ".jpg;.jpe;.jpeg;.jfif"
        QString uti;        // may be empty
    };

    QString prompt;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    QString directory; // the initial folder's POSIX path; empty for the service's default
    std::vector<FileType> fileTypes;

    void addFileType(const QString &name, const QString &extensions, const QString &uti)
    {
        fileTypes.push_back({name, extensions, uti});
    }

    // Shows the panel modally; true when files were chosen. The chosen files, in order, are in
    // chosenPaths afterwards (empty when cancelled).
    bool runModal();
    QStringList chosenPaths;

    // The file-dialog filters made from the types: first all of them together, then one per type.
    QStringList nameFilters() const;
};

class OpenPanelService
{
public:
    virtual ~OpenPanelService() = default;
    // The chosen files' POSIX paths, in order; empty when the user cancelled.
    virtual QStringList run(const OpenPanel &panel) = 0;

    static OpenPanelService &instance();
    // Replaces the service (tests); nullptr restores the desktop file dialog.
    static void setInstance(std::unique_ptr<OpenPanelService> service);
};

// The desktop's file dialog.
class QtOpenPanelService : public OpenPanelService
{
public:
    QStringList run(const OpenPanel &panel) override;
};

// A stand-in that answers from a script and keeps a copy of every panel it was shown.
class ScriptedOpenPanelService : public OpenPanelService
{
public:
    std::vector<QStringList> answers; // taken from the front; cancelled when none is left
    std::vector<OpenPanel> shown;
    QStringList run(const OpenPanel &panel) override;
};
