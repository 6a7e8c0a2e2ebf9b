// An error that leaves an event handler ends that handler only: the event loop goes on, the
// window keeps its list, and the error is logged.
#include "platform/appkit/NSToolbar.h"
#include "platform/appkit/NSWindow.h"
#include "platform/framework/Application.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Window.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <stdexcept>

namespace
{

// Doubles as a marker: the test looks for this text among the collected warnings, so an unrelated
// warning cannot satisfy the check that the error was logged.
const char *const kMessage = "handler failed on purpose";

// The noreturn mark lets lambdas declared to return bool consist of this call alone, with no
// return statement after it.
[[noreturn]] void fail()
{
    throw RuntimeException(kMessage);
}

class ThrowingButton : public NSButton
{
  public:
    void Event_Action() override { fail(); }
};

// Offers a single item, "boom". Both identifier lists are the same member, handed out by
// reference, so ids has to live as long as the toolbar.
class OneButtonToolbar : public NSToolbar
{
  public:
    OneButtonToolbar() : NSToolbar("events") { ids = {"boom"}; }
    std::shared_ptr<NSToolbarItem> Event_itemForItemIdentifier(const QString &identifier, bool) override
    {
        auto item = std::make_shared<NSToolbarItem>(identifier);
        item->label = identifier;
        item->view = std::make_shared<ThrowingButton>();
        return item;
    }
    QStringList &Event_toolbarAllowedItemIdentifiers() override { return ids; }
    QStringList &Event_toolbarDefaultItemIdentifiers() override { return ids; }
    QStringList ids;
};

// A window with a list of three rows, a push button, a segmented control and a toolbar, whose
// handlers all throw; its own activate and resize events throw once armed.
class EventWindow : public Window
{
  public:
    // Called here and not left to a base constructor, where virtual calls would not yet reach the
    // overrides of this class. The member initialisers have run by now too, so they cannot reset
    // the pointers that CreateControls fills in.
    EventWindow() { build(); }

    ListBox *list = nullptr;
    PushButton *button = nullptr;
    SegmentedControl *segments = nullptr;
    // Stays false while the window is built and shown, so that activate and resize events raised
    // by that do not throw before the test is ready.
    bool armed = false;

  protected:
    void Layout() override
    {
        setSize(400, 300);
        setVisible(false);
    }
    void CreateControls() override
    {
        list = new ListBox(QStringLiteral("list"));
        AddControl(list);
        list->setDesignedGeometry(0, 0, 200, 200, {});
        list->setColumnCount(1);
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
            list->AddRow({QString::fromLatin1(name)});
        }
        button = new PushButton(QStringLiteral("button"));
        AddControl(button);
        button->setDesignedGeometry(210, 10, 80, 22, {});
        segments = new SegmentedControl(QStringLiteral("segments"));
        AddControl(segments);
        // The width of 120 is exactly the two segments of 60 added below.
        segments->setDesignedGeometry(210, 40, 120, 24, {});
        segments->AddSegment(QStringLiteral("<"), 60);
        segments->AddSegment(QStringLiteral(">"), 60);
    }
    void Event_Activate() override
    {
        if (armed) {
            fail();
        }
    }
    void Event_Resized() override
    {
        if (armed) {
            fail();
        }
    }
};

// The application object of the test: its open event runs the row, then ends the loop.
class LoopApplication : public Application
{
  public:
    // Has to be set before Run(): calling an empty std::function throws an error of its own.
    std::function<void()> onOpen;

  protected:
    void Event_Open() override { onOpen(); }
};

// One row of the table: fire provokes one handler, and description serves both as the printed
// value and as the source of the case name.
struct EventCase {
    const char *description;
    std::function<void(EventWindow &)> fire;
};

// GoogleTest finds this overload by argument type and prints the description instead of the raw
// bytes of the struct.
void PrintTo(const EventCase &c, std::ostream *os)
{
    *os << c.description;
}

// A Qt message handler is a plain function that cannot capture anything, so the texts it collects
// sit in a function-level static.
QStringList &warnings()
{
    static QStringList seen;
    return seen;
}

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg) {
        warnings() << text;
    }
}

class ThrowingHandler : public ::testing::TestWithParam<EventCase>
{
};

// Every handler is made to throw in every case, but the row's fire function sets off the one under
// test from inside the open event, while the loop is running.
TEST_P(ThrowingHandler, EndsOnlyThatHandler)
{
    EventWindow window;
    window.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.qtWindow()));
    auto toolbar = std::make_shared<OneButtonToolbar>();
    NSWindow(window.qtWindow()).setToolbar(toolbar);
    window.button->Action = [] { fail(); };
    window.segments->Pressed = [](int) { fail(); };
    window.list->Change = [] { fail(); };
    window.list->KeyDown = [](const QString &) -> bool { fail(); };
    window.armed = true;

    LoopApplication app;
    app.Register();
    app.setAllowAutoQuit(false);
    // The menu row creates a MenuItem with this same name, "boom"; the other rows leave this
    // handler alone.
    app.AddMenuHandler(QStringLiteral("boom"), []() -> bool { fail(); });
    bool stillRunning = false;
    app.onOpen = [&] {
        // Fired before the timer is set, so an error that got out of fire would skip the timer and
        // leave stillRunning false.
        GetParam().fire(window);
        // A zero timer runs only once control is back in the event loop, so reaching it proves
        // that the loop still handles events after the failure.
        QTimer::singleShot(0, &app, [&] {
            stillRunning = true;
            QCoreApplication::quit();
        });
    };

    warnings().clear();
    // Installed after the set-up, so only warnings from the run are collected, and put back before
    // the expectations report anything.
    const QtMessageHandler before = qInstallMessageHandler(keepWarnings);
    int status = -1;
    bool escaped = false;
    try {
        // If an error does come through Run(), status stays -1 and the clean-up below still takes
        // place.
        status = app.Run();
    } catch (...) {
        escaped = true;
    }
    qInstallMessageHandler(before);
    // Disarmed before the window is destroyed, as an error thrown by a late activate or resize
    // event would no longer be inside the try block.
    window.armed = false;

    EXPECT_FALSE(escaped) << "the error reached the main loop";
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(window.list->RowCount(), 3);
    EXPECT_TRUE(warnings().join('\n').contains(kMessage)) << warnings().join('\n').toStdString();
}

// The rectangle is in viewport coordinates, which is why the click that uses it goes to viewport()
// and not to the view itself.
QPoint rowCentre(ListBox *list, int row)
{
    return list->view()->visualRect(list->view()->model()->index(row, 0)).center();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThrowingHandler,
    ::testing::Values(
        EventCase{"push button Action",
                  [](EventWindow &w) { QTest::mouseClick(w.button->button(), Qt::LeftButton); }},
        EventCase{"segmented control Pressed",
                  [](EventWindow &w) {
                      QTest::mouseClick(w.segments->widget(), Qt::LeftButton, {},
                                        w.segments->segmentRect(1).center());
                  }},
        EventCase{"menu item handler",
                  [](EventWindow &) {
                      // trigger() calls its receivers directly, so an item on the stack lives long
                      // enough.
                      MenuItem item(QStringLiteral("boom"), MenuItem::Kind::Item);
                      item.action()->trigger();
                  }},
        EventCase{"toolbar button",
                  [](EventWindow &w) {
                      QToolBar *bar = NSWindow(w.qtWindow()).toolbarView();
                      QTest::mouseClick(bar->findChild<QToolButton *>("boom"), Qt::LeftButton);
                  }},
        EventCase{"window Activate",
                  [](EventWindow &w) {
                      // The event is made by hand, so the case does not depend on the window
                      // manager really activating the window.
                      QEvent activate(QEvent::WindowActivate);
                      QCoreApplication::sendEvent(w.qtWindow(), &activate);
                  }},
        EventCase{"window Resized", [](EventWindow &w) { w.setSize(500, 350); }},
        EventCase{"list Change from a click",
                  [](EventWindow &w) {
                      QTest::mouseClick(w.list->view()->viewport(), Qt::LeftButton, {}, rowCentre(w.list, 1));
                  }},
        EventCase{"list Change from code", [](EventWindow &w) { w.list->setListIndex(2); }},
        EventCase{"list KeyDown", [](EventWindow &w) { QTest::keyClick(w.list->view(), Qt::Key_A); }}),
    [](const auto &info) { return caseName(info.param.description); });

// The application's own open event is delivered the same way: an error in it (the update check
// at start-up, say) leaves the loop running.
TEST(ThrowingApplicationOpen, LeavesTheLoopRunning)
{
    LoopApplication app;
    app.Register();
    bool stillRunning = false;
    app.onOpen = [&] {
        // Queued before fail(), since nothing after that call runs; without this timer nothing
        // here would end the loop.
        QTimer::singleShot(0, &app, [&] {
            stillRunning = true;
            QCoreApplication::quit();
        });
        fail();
    };
    int status = -1;
    EXPECT_NO_THROW(status = app.Run());
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(status, 0);
}

} // namespace
