/*
 * Handles the application's open event and passes menu commands on to the windows. Opening allows
 * automatic quitting, installs the accessibility workaround, shows the update item and runs a
 * quiet update check. The menu handlers call Window1, the about window or the update check and
 * return true; the online help handler does nothing and returns false.
 */
#include "app/App.h"

#include "app/MainMenuBar.h"
#include "app/aboutwindow.h"
#include "mainwindow/Window1.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/StepTrace.h"

App *App::instance()
{
    // Null when the registered application object is not an App.
    return qobject_cast<App *>(Application::instance());
}

void App::Constructor() {}

bool App::Event_CancelClose()
{
    return false;
}

void App::Event_Close() {}

void App::Event_Open()
{
    steptrace::step(QStringLiteral("App.Event_Open: AllowAutoQuit"));
    setAllowAutoQuit(true);
    steptrace::step(QStringLiteral("App.Event_Open: accessibility workaround"));
    installAccessibilityWorkaround();
    steptrace::step(QStringLiteral("App.Event_Open: FileCheckforUpdates visible"));
    // The lookup gives null when there is no menu bar or no such item.
    if (MenuItem *item = FileCheckforUpdates()) {
        item->setVisible(true);
    }
    steptrace::step(QStringLiteral("App.Event_Open: CheckforUpdates(false)"));
    // False silences the "cannot be reached" and "up to date" messages; a newer version still
    // brings up the question.
    CheckforUpdates(false);
}

bool App::_AboutOrvane_Action()
{
    aboutwindow::instance()->Show();
    return true;
}

bool App::_HelpOnlineHelpMenu_Action()
{
    return false;
}

bool App::_mClearList_Action()
{
    Window1::instance()->clearlist();
    return true;
}

bool App::_mLoadFolders_Action()
{
    Window1::instance()->Loadfolders();
    return true;
}

bool App::_nLoadFiles_Action()
{
    Window1::instance()->loadfiles();
    return true;
}

bool App::_FileCheckforUpdates_Action()
{
    CheckforUpdates(true);
    return true;
}

void App::referencemapkit() {}
