#pragma once

#include <QString>
#include <QStringList>

// The plain modal message box that shows one text. The system calls MessageBox(text); the
// service behind it is a Qt dialog, or a scripted stand-in in tests.
class MessageBoxService
{
  public:
    virtual ~MessageBoxService() = default;
    virtual void show(const QString &text) = 0;

    // The service in use; setInstance(nullptr) returns to the Qt dialog.
    static MessageBoxService &instance();
    static void setInstance(MessageBoxService *service);
};

void MessageBox(const QString &text);

// Records the texts instead of showing them.
class ScriptedMessageBox : public MessageBoxService
{
  public:
    void show(const QString &text) override { shown.append(text); }
    QStringList shown;
};
