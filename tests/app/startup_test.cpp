/*
 * Runs the application's start-up inside a test process and checks what it leaves behind. The
 * fixture puts a loopback HTTPS server, a scripted message box, dialog and URL opener in place
 * first, so the update check and the user-facing services answer from the test. startUp() then
 * runs the early and the late start-up under a step recorder, after which the tests act on the
 * shared App, MainMenuBar and Window1 instances and read the effects from recorded steps, shown
 * boxes and opened addresses. Tests that need the event loop arrange for the window to close
 * before they call Run(), because Run() returns only when the loop ends.
 */
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/NSToolbarMain.h"
#include "app/aboutwindow.h"
#include "app/startup.h"
#include "mainwindow/Window1.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/StepTrace.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/framework/services/ShowURL.h"
#include "tests/app/UpdateTestSettings.h"
#include "tests/support/ChildRun.h"
#include "tests/support/HttpsServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace
{

// The order matters, since the test joins the list into one text and compares it whole. The part
// from "refresh" to the second "numberofphotos" is the same sequence that Event_Activate records
// by itself, so a change to activation has to be made here and in the activation test.
const QStringList kWindowOpenSteps = {"cleardetails",
                                      "PhotoList rows removed",
                                      "numberofphotos",
                                      "transparency",
                                      "getcoord",
                                      "cgeo",
                                      "creversegeo",
                                      "thefilename",
                                      "height 648",
                                      "startengine",
                                      "refresh",
                                      "toolbar: new NSToolbarMain",
                                      "toolbar: Maintoolbar",
                                      "toolbar: attach",
                                      "toolbar: visible",
                                      "numberofphotos"};

// One start-up per test process, against the built bundle (read only), a loopback update server
// and scripted services.
class Startup : public ::testing::Test
{
  protected:
    // The server has to be running before the update check is pointed at it. If it fails to start,
    // the assertion leaves SetUp early, and GoogleTest skips the test body but still calls
    // TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // This is the same version as the one the application reports, so an update check finds
        // nothing newer unless a test replaces the reply.
        server.setReply("/ver/orvane.txt", {200, "2.1.3\n"});
        pointUpdateCheckAt(server);
        resources::setResourcesFolderOverride(ORVANE_TEST_BUNDLE "/Contents/Resources");
        // These are pointers to members of the fixture, so they must be withdrawn before the
        // fixture is destroyed.
        useServices(&box, &dialogs, &urls);
    }
    // The services, the resources folder and the update server are settings that outlast a single
    // test. Without this reset, the next test in the same process would start with pointers to
    // destroyed objects.
    void TearDown() override
    {
        useServices(nullptr, nullptr, nullptr);
        resources::setResourcesFolderOverride({});
        forgetUpdateServer();
    }
    // The recorder lives only for this call, so steps holds the start-up alone. Tests that watch
    // later events create a recorder of their own afterwards.
    void startUp()
    {
        steptrace::Recorder recorder;
        startup::_EarlyStartup();
        startup::_LateStartup();
        steps = recorder.steps();
    }

    // GoogleTest builds a new fixture object for each test, so the lists of shown boxes, dialogs
    // and opened addresses start out empty every time.
    HttpsServer server;
    ScriptedMessageBox box;
    ScriptedMessageDialog dialogs;
    ScriptedUrlOpener urls;
    QStringList steps;
};

// Checks the order of the start-up steps first and then the state they produce: version data, the
// shared menu bar, the empty photo list and the attached toolbar.
TEST_F(Startup, RunsItsStepsInOrderAndOpensTheMainWindow)
{
    // The steps are those of the first start of a process, so this runs in a fresh one.
    if (!inChildRun()) {
        // The parent process only launches the child and returns. Without the return it would also
        // run the checks itself, in a process that may already have been through a start.
        runCurrentTestInChild(QProcessEnvironment::systemEnvironment());
        return;
    }
    startUp();
    QStringList expected = {
        "_EarlyStartup: high resolution", "_EarlyStartup: dark appearance", "_InitFileTypes",
        "_NewAppInstance: App",           "_NewAppInstance: version data",  "_NewAppInstance: menu bar",
        "MainMenuBar.Untitled0",          "_NewAppInstance: register"};
    // Binding a handler records one step per name, in this order, whether or not a menu item bears
    // that name.
    for (const char *name : {"AboutOrvane", "HelpOnlineHelpMenu", "mClearList", "mLoadFolders", "nLoadFiles",
                             "FileCheckforUpdates"}) {
        expected << QString("_ApplicationAddMenuHandlers: ") + name;
    }
    expected << "_LateStartup"
             << "_MakeDefaultView" << kWindowOpenSteps;
    // Showing the window afterwards may resize it, which redraws it.
    EXPECT_EQ(steps.mid(0, expected.size()).join("\n").toStdString(), expected.join("\n").toStdString());
    // Whatever follows the expected steps may only be one of the two steps that a resize records.
    // No extra step at all passes as well.
    for (const QString &after : steps.mid(expected.size())) {
        EXPECT_TRUE(after == "refresh" || after == "update now") << after.toStdString();
    }

    App *app = App::instance();
    // Everything below dereferences app, so a null pointer has to end the test here.
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(App::instance(), app);
    EXPECT_EQ(app->Version.MajorVersion, 2);
    EXPECT_EQ(app->Version.MinorVersion, 1);
    EXPECT_EQ(app->Version.BugVersion, 3);
    EXPECT_EQ(app->Version.NonReleaseVersion, 0);
    EXPECT_EQ(app->Version.StageCode, 3);
    EXPECT_EQ(app->Version.LongVersion, "2.1.3");
    // The short form is the four numbers checked above written without dots: 2, 1, 3 and 0 give
    // "2130".
    EXPECT_EQ(app->Version.ShortVersion, "2130");
    EXPECT_EQ(app->Version.PackageInfo, "2.1.3");
    // This field holds the name of a property list key, not a version number.
    EXPECT_EQ(app->pappversion, "CFBundleVersion");

    // The application and the window share the one menu bar.
    Window1 *window = Window1::instance();
    EXPECT_EQ(app->MenuBar(), MainMenuBar::instance());
    EXPECT_EQ(window->menuBar(), MainMenuBar::instance());

    // The window's starting state.
    EXPECT_EQ(window->numberofphotos()->Text(), "0");
    EXPECT_EQ(window->PhotoList()->RowCount(), 0);
    // No photo has been chosen yet, so the labels that describe one must be blank.
    for (Label *label :
         {window->thefilename(), window->DateTakenOn(), window->gpslatitude(), window->gpslongitude(),
          window->gpsplace(), window->gpsaddress(), window->gpscountry()}) {
        EXPECT_TRUE(label->Text().isEmpty()) << label->name().toStdString();
    }
    EXPECT_EQ(window->Height(), 648);
    EXPECT_EQ(window->Width(), 1200);
    EXPECT_TRUE(window->getcoord && window->cgeo && window->creversegeo);
    // This wrapper is made after the start, yet it sees the transparency and the toolbar set
    // during it. That state therefore outlives the wrapper object through which it was set.
    NSWindow native(window->qtWindow());
    EXPECT_EQ(native.transparency(), 2);
    ASSERT_NE(window->Maintoolbar, nullptr);
    EXPECT_EQ(native.toolbar(), window->Maintoolbar);
    // Each of the four real items adds itself and its view, which makes 4 x 2 = 8. The two space
    // identifiers in the toolbar's table add nothing.
    EXPECT_EQ(window->Maintoolbar->myItems.size(), 8u);
    EXPECT_FALSE(native.toolbarView()->isHidden());
    EXPECT_EQ(window->BevelButton2()->Caption(),
              "To Edit the Coordinates and Notes, Check out our Plumeris App on our website");
}

// Items and handlers are matched by name alone, so the names in this test are part of the contract
// between the menu bar and the application.
TEST_F(Startup, MenuItemsReachTheirHandlersByName)
{
    startUp();
    App *app = App::instance();
    MainMenuBar *bar = MainMenuBar::instance();
    for (const char *name :
         {"AboutOrvane", "mClearList", "mLoadFolders", "nLoadFiles", "FileCheckforUpdates"}) {
        EXPECT_TRUE(app->hasMenuHandler(name)) << name;
        EXPECT_NE(bar->find(name), nullptr) << name;
    }
    // Bound, but no item bears the name, so nothing can choose it.
    EXPECT_TRUE(app->hasMenuHandler("HelpOnlineHelpMenu"));
    EXPECT_EQ(bar->find("HelpOnlineHelpMenu"), nullptr);
    EXPECT_FALSE(app->HandleMenu("HelpOnlineHelpMenu"));

    // Where a Linux user looks: the list commands and Quit in File, updates and About in Help.
    MenuItem *file = bar->find("FileMenu");
    MenuItem *help = bar->find("HelpMenu");
    // The loops below dereference both menus, so the test stops here if one is missing.
    ASSERT_TRUE(file && help);
    EXPECT_EQ(file->Text(), "&File");
    EXPECT_EQ(help->Text(), "&Help");
    QStringList fileItems, helpItems;
    for (int i = 0; i < file->Count(); ++i)
        fileItems << file->Item(i)->Text();
    for (int i = 0; i < help->Count(); ++i)
        helpItems << help->Item(i)->Text();
    EXPECT_EQ(fileItems, QStringList({"Load Files", "Load Folders", "Clear List", "&Quit"}));
    EXPECT_EQ(helpItems, QStringList({"Check for Updates", "About Orvane"}));
    EXPECT_EQ(bar->find("FileQuit")->Shortcut(), "Cmd+Q");
    EXPECT_EQ(bar->find("FileQuit")->kind(), MenuItem::Kind::QuitItem);
    // The accessor and the lookup by name must give the same object, because other tests hide and
    // show the item through the accessor.
    EXPECT_EQ(FileCheckforUpdates(), bar->find("FileCheckforUpdates"));

    // Check for Updates runs the loud check.
    EXPECT_TRUE(bar->find("FileCheckforUpdates")->Trigger());
    // The server still replies with 2.1.3, the running version. The loud check reports that in a
    // message box, whereas the quiet check after a normal start shows none.
    EXPECT_EQ(box.shown, QStringList({"You are currently up to date"}));

    // Clear List after the main window was closed makes a new one and clears it.
    Window1 *first = Window1::instance();
    // The window does not have to be gone when Close() returns, so the next line lets events run
    // until live() reports null. The pointer first must not be used after that.
    first->Close();
    EXPECT_TRUE(QTest::qWaitFor([] { return Window::live<Window1>() == nullptr; }));
    EXPECT_TRUE(bar->find("mClearList")->Trigger());
    // live() is asked before instance(), so that the new window is seen to come from the menu
    // command.
    ASSERT_NE(Window::live<Window1>(), nullptr);
    EXPECT_EQ(Window1::instance()->numberofphotos()->Text(), "0");

    // Renaming an item unbinds it from its handler.
    MenuItem *clear = bar->find("mClearList");
    clear->setName("mClearListRenamed");
    EXPECT_FALSE(clear->Trigger());
    // The name is put back so that the shared menu bar is left as it was found.
    clear->setName("mClearList");
}

// Calls the open event directly, without running the event loop, and checks its steps in order and
// their effects.
TEST_F(Startup, AppOpenEventOffersANewerVersionEvenQuietly)
{
    startUp();
    // The reply changes only after the start. As text, "2.1.4" sorts after the running "2.1.3", so
    // the check has a newer version to offer.
    server.setReply("/ver/orvane.txt", {200, "2.1.4"});
    dialogs.answers = {1}; // No
    // Qt's own default is true, so it is switched off before the event that is expected to allow
    // automatic quitting.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The item is hidden first so that the check for Visible() below can pass only if the event
    // shows it again.
    FileCheckforUpdates()->setVisible(false);
    steptrace::Recorder recorder;
    App::instance()->Event_Open();
    EXPECT_EQ(recorder.steps(),
              QStringList({"App.Event_Open: AllowAutoQuit", "App.Event_Open: accessibility workaround",
                           "App.Event_Open: FileCheckforUpdates visible",
                           "App.Event_Open: CheckforUpdates(false)"}));
    EXPECT_TRUE(App::instance()->AllowAutoQuit());
    EXPECT_TRUE(FileCheckforUpdates()->Visible());
    // The size is asserted because the next line reads the first entry.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].Message.contains("2.1.4"));
    // The scripted answer declined the offer, so no download address may be opened. The offer
    // itself goes through the dialog, which is why the message box stays unused too.
    EXPECT_TRUE(urls.opened.isEmpty());
    EXPECT_TRUE(box.shown.isEmpty());
    EXPECT_FALSE(App::instance()->Event_CancelClose());
}

// Runs the real event loop and relies on closing the only window to end it.
TEST_F(Startup, ClosingTheLastWindowQuits)
{
    startUp();
    // The timer is queued before Run() but fires inside the loop. Closing the window directly here
    // would happen before there was a loop to end.
    QTimer::singleShot(0, [] { Window1::instance()->Close(); });
    EXPECT_EQ(App::instance()->Run(), 0); // returns: the event loop ended
    EXPECT_TRUE(App::instance()->AllowAutoQuit());
    EXPECT_TRUE(box.shown.isEmpty()); // the quiet check found the version current
}

// The application's open event runs the update check, which waits on the network: it comes after
// the main window's first paint, so the window is on screen first.
TEST_F(Startup, TheOpenEventWaitsForTheWindowsFirstPaint)
{
    startUp();
    QMainWindow *shown = Window1::instance()->qtWindow();
    steptrace::Recorder recorder;
    // Notes paint events of the window in the same recorder as the application's steps, so that
    // their order can be compared. It returns false so that each event still reaches the window.
    struct PaintNote : QObject {
        steptrace::Recorder *recorder = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                recorder->append("window painted");
            }
            return false;
        }
    } note;
    note.recorder = &recorder;
    shown->installEventFilter(&note);
    // Background work of the start (the gazetteer's load) waits for the paint too.
    Application::afterStart([&recorder] { recorder.append("after start"); });
    // Looks every 10 ms for the last step of the open event and only then closes the window. An
    // earlier close could end the loop before the steps under test had been recorded.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (recorder.steps().contains("App.Event_Open: CheckforUpdates(false)")) {
            Window1::instance()->Close();
        }
    });
    poll.start(10);
    EXPECT_EQ(App::instance()->Run(), 0);
    // The window was closed while the loop ran, so the pointer is dropped rather than used again.
    shown = nullptr;
    const QStringList seen = recorder.steps();
    const qsizetype painted = seen.indexOf("window painted");
    const qsizetype opened = seen.indexOf("App.Event_Open: AllowAutoQuit");
    // indexOf() gives -1 for a step that never happened, and -1 would pass as "earlier" in the
    // comparisons below. Both positions are therefore asserted first.
    ASSERT_GE(painted, 0) << seen.join(", ").toStdString();
    ASSERT_GE(opened, 0) << seen.join(", ").toStdString();
    EXPECT_LT(painted, opened) << seen.join(", ").toStdString();
    // A missing "after start" also fails here, since -1 is not greater than a painted position of
    // 0 or more.
    EXPECT_LT(painted, seen.indexOf("after start")) << seen.join(", ").toStdString();
    EXPECT_LT(seen.indexOf("after start"), opened) << seen.join(", ").toStdString();
    // Once started, such work runs at once.
    bool ranAtOnce = false;
    Application::afterStart([&ranAtOnce] { ranAtOnce = true; });
    // No event loop runs between the two calls, so the work must have been done inside
    // afterStart().
    EXPECT_TRUE(ranAtOnce);
    EXPECT_TRUE(App::instance()->AllowAutoQuit());
}

TEST_F(Startup, ActivationBuildsANewToolbarAndResizingRedraws)
{
    startUp();
    Window1 *window = Window1::instance();
    // A weak pointer does not keep the old toolbar alive, so it can show later that nothing else
    // does either.
    std::weak_ptr<NSToolbarMain> old = window->Maintoolbar;
    window->PhotoList()->AddRow({"", "a.jpg", "/tmp/a.jpg", "", "", ""});
    {
        // The inner block ends this recorder before the second one below is created.
        steptrace::Recorder recorder;
        window->Event_Activate();
        EXPECT_EQ(recorder.steps(),
                  QStringList({"refresh", "toolbar: new NSToolbarMain", "toolbar: Maintoolbar",
                               "toolbar: attach", "toolbar: visible", "numberofphotos"}));
    }
    EXPECT_NE(window->Maintoolbar, old.lock());
    // Objects released with deleteLater() go away only when their event is delivered, and no loop
    // is running here. Without this line the old toolbar could still be alive and its QToolBar
    // still be found among the window's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(window->qtWindow()->findChildren<QToolBar *>().size(), 1);
    // The row was added directly to the list, and the activation brought the count up to date.
    EXPECT_EQ(window->numberofphotos()->Text(), "1");

    steptrace::Recorder recorder;
    window->Event_Resized();
    // Resizing redraws the window but must not rebuild the toolbar, so no toolbar step may appear.
    EXPECT_EQ(recorder.steps(), QStringList({"refresh", "update now"}));
}

TEST_F(Startup, PromotionButtonOpensTheSiblingProductPageEachClick)
{
    startUp();
    PushButton *button = Window1::instance()->BevelButton2();
    button->Push();
    button->Push();
    // The expected address is built from the test server's base, which shows that the product page
    // follows the configured update server.
    const QString page = server.baseUrl() + "/apps/plumeris/";
    EXPECT_EQ(urls.opened, QStringList({page, page}));
}

TEST_F(Startup, ToolbarButtonsActOnTheMainWindow)
{
    startUp();
    Window1 *window = Window1::instance();
    window->PhotoList()->AddRow({"", "a.jpg", "/tmp/a.jpg", "", "", ""});
    // A button object made on the spot clears the list as well, so the action finds the main
    // window by itself and does not depend on the toolbar that is on display.
    NSToolbarClearList().performClick();
    EXPECT_EQ(window->PhotoList()->RowCount(), 0);
    NSToolbarUkraine().performClick();
    // The size is asserted before the first entry is read. The two checks that follow fix only the
    // scheme and the end of the address, not its host.
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_TRUE(urls.opened[0].startsWith("https://"));
    EXPECT_TRUE(urls.opened[0].endsWith("/news/stand-with-ukraine/"));
    window->Maintoolbar->doflags();
    EXPECT_EQ(box.shown, QStringList({"I am Flag"}));
}

} // namespace
