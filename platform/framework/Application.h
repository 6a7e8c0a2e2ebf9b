#pragma once

#include "platform/framework/FolderItem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MenuBar;

// The application's version properties.
struct VersionData {
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BugVersion = 0;
    int NonReleaseVersion = 0;
    int StageCode = 0;
    QString LongVersion;
    QString ShortVersion;
    QString PackageInfo;
};

// The framework's application object. The process's QApplication must exist before it; the
// subclass registers its one instance with Register(). It raises its open event once when the
// event loop starts, asks CancelClose before quitting and raises Close when it ends.
class Application : public QObject
{
    Q_OBJECT
  public:
    Application();
    ~Application() override;

    // The registered application object, or none.
    static Application *instance();
    void Register();

    VersionData Version;

    // The menu bar installed as the application's menu bar.
    ::MenuBar *MenuBar() const { return m_menuBar; }
    void setMenuBar(::MenuBar *bar) { m_menuBar = bar; }

    // Binds a handler to the menu items of a name; a later binding of the same name replaces it.
    void AddMenuHandler(const QString &itemName, std::function<bool()> handler);
    bool hasMenuHandler(const QString &itemName) const { return m_menuHandlers.contains(itemName); }
    // Runs the handler bound to the name; true when one is bound and it took the command.
    bool HandleMenu(const QString &itemName);

    // Quit when the last window closes.
    bool AllowAutoQuit() const;
    void setAllowAutoQuit(bool on);

    // Runs the event loop until the application quits; the open event is raised first thing.
    int Run();
    // Quits unless the close-cancel event refuses: closes the windows and ends the event loop.
    void Quit();

    // Handles events for this many milliseconds, then returns.
    static void DoEvents(int milliseconds);
    // Pauses the main thread without handling any event.
    static void SleepCurrentThread(int milliseconds);

    // The running program.
    static FolderItem ExecutableFile();

    // Background work that the start would otherwise compete with (loading a large table, say):
    // runs once the first window has been painted, just before the open event, or at once when
    // that moment has passed. Work handed in while no event loop is run by Run() waits for it.
    static void afterStart(std::function<void()> work);

  protected:
    virtual void Event_Open() {}
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_Close() {}

  private:
    void raiseOpen();

    ::MenuBar *m_menuBar = nullptr;
    QHash<QString, std::function<bool()>> m_menuHandlers;
    bool m_opened = false;
    bool m_closed = false;
};
