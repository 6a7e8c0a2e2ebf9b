/*
 * Brings the program up in fixed steps and then runs the event loop. _EarlyStartup sets up the
 * file types, creates the App with its version and menu bar, and binds the menu handlers;
 * _LateStartup then asks for the main window. App::instance is usable only after _NewAppInstance
 * has registered the object, so the handlers come after it. A standard or other exception that
 * reaches _Main is reported on stderr.
 */
#include "app/startup.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "mainwindow/Window1.h"
#include "photolist/FileTypes1.h"
#include "platform/appkit/StepTrace.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

namespace startup
{

// Qt takes this policy only before the application object is made, so main calls this first. A
// screen at 150% then keeps the factor 1.5 and is not rounded to 2.
void prepareRuntime()
{
    // Qt scales for high-resolution screens itself; fractional factors keep sizes exact.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

// Returns the event loop's own code, or 1 when an exception ended start-up or the run.
int _Main()
{
    try {
        steptrace::step(QStringLiteral("_Main"));
        _EarlyStartup();
        _LateStartup();
        steptrace::step(QStringLiteral("event loop"));
        return App::instance()->Run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Orvane stopped: %s\n", error.what());
    } catch (...) {
        // Catches thrown values that do not derive from std::exception and so carry no message.
        std::fprintf(stderr, "Orvane stopped on an unknown error\n");
    }
    return 1;
}

void _EarlyStartup()
{
    steptrace::step(QStringLiteral("_EarlyStartup: high resolution"));
    // Set before the runtime existed (prepareRuntime); Qt 6 always scales for the screen.
    steptrace::step(QStringLiteral("_EarlyStartup: dark appearance"));
    // The widgets take the desktop's palette, light or dark; nothing more to switch on here.
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
}

void _InitFileTypes()
{
    steptrace::step(QStringLiteral("_InitFileTypes"));
    FileTypes1::_Initialize();
}

void _NewAppInstance()
{
    steptrace::step(QStringLiteral("_NewAppInstance: App"));
    // The App is an object separate from main's QApplication, which must already exist to become
    // its parent and delete it at the end.
    auto *app = new App();
    app->setParent(QCoreApplication::instance()); // lives as long as the runtime
    app->Constructor();
    steptrace::step(QStringLiteral("_NewAppInstance: version data"));
    // Nothing derives one field from another, so a new version means changing them together: 2, 1
    // and 3 appear again in "2.1.3", and with the 0 in "2130". The update check reads its local
    // version from Info.plist, not from here.
    app->Version.MajorVersion = 2;
    app->Version.MinorVersion = 1;
    app->Version.BugVersion = 3;
    app->Version.NonReleaseVersion = 0;
    app->Version.StageCode = 3;
    app->Version.LongVersion = QStringLiteral("2.1.3");
    app->Version.ShortVersion = QStringLiteral("2130");
    app->Version.PackageInfo = QStringLiteral("2.1.3");
    steptrace::step(QStringLiteral("_NewAppInstance: menu bar"));
    // Must be installed before the application opens, because Event_Open looks up the update item
    // in it.
    app->setMenuBar(MainMenuBar::instance());
    steptrace::step(QStringLiteral("_NewAppInstance: register"));
    // Comes last, so the registered App already has its version data and menu bar.
    app->Register();
}

void _ApplicationAddMenuHandlers()
{
    App *app = App::instance();
    // Pairs item names with App's methods. The compiler cannot check the names, so a misspelt one
    // would leave its menu item without this handler.
    const struct {
        const char *name;
        bool (App::*handler)();
    } handlers[] = {
        {"AboutOrvane", &App::_AboutOrvane_Action},
        {"HelpOnlineHelpMenu", &App::_HelpOnlineHelpMenu_Action},
        {"mClearList", &App::_mClearList_Action},
        {"mLoadFolders", &App::_mLoadFolders_Action},
        {"nLoadFiles", &App::_nLoadFiles_Action},
        {"FileCheckforUpdates", &App::_FileCheckforUpdates_Action},
    };
    for (const auto &entry : handlers) {
        const QString name = QString::fromLatin1(entry.name);
        steptrace::step(QStringLiteral("_ApplicationAddMenuHandlers: ") + name);
        // Copied so that the lambda holds the pointer by value; the table is local and gone by the
        // time a menu item is chosen.
        auto handler = entry.handler;
        app->AddMenuHandler(name, [app, handler] { return (app->*handler)(); });
    }
}

void _LateStartup()
{
    steptrace::step(QStringLiteral("_LateStartup"));
    _MakeDefaultView();
}

void _MakeDefaultView()
{
    steptrace::step(QStringLiteral("_MakeDefaultView"));
    // Called for its effect alone; the returned window is not needed here.
    Window1::instance();
}

} // namespace startup
