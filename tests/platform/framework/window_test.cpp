/*
 * Checks how a Window builds itself and moves its controls, and how menu items reach handlers
 * through the Application. LockWindow builds in its constructor: Layout() sets the size,
 * CreateControls() adds the controls, then their Open events and Event_Open() run, each noting
 * itself in a list the test owns. The resize tests then compare each control with its designed
 * place. The list is held by reference, so it must outlive the window; tests declare it first.
 */
#include "platform/framework/Application.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Window.h"
#include "platform/framework/controls/GroupBox.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/PushButton.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace
{

// The letters may come in any order, but the braces keep the order left, top, right, bottom. "RB"
// gives false, false, true, true, and an empty text locks nothing.
EdgeLocks locksOf(const char *letters)
{
    const std::string text(letters);
    return {text.find('L') != std::string::npos, text.find('T') != std::string::npos,
            text.find('R') != std::string::npos, text.find('B') != std::string::npos};
}

// A 400 x 300 window with a group box that follows every edge and, inside it, controls locked
// in the ways that matter; the steps of building are recorded.
class LockWindow : public Window
{
  public:
    // Calls build() here, once m_steps is bound and the object is a LockWindow; from the Window
    // constructor the virtual calls would not reach these overrides.
    explicit LockWindow(std::vector<std::string> &steps) : m_steps(steps) { build(); }

    Control *box = nullptr;

  protected:
    void Layout() override
    {
        m_steps.push_back("Layout");
        setSize(400, 300);
        setMinimumSize(400, 300);
        setTitle(QStringLiteral("Locks"));
        setVisible(false);
    }
    void CreateControls() override
    {
        m_steps.push_back("CreateControls");
        box = add<GroupBox>("box", nullptr, 10, 10, 200, 200, "LTRB");
        add<Label>("fixed", box, 20, 20, 50, 20, "LT");
        add<Label>("wide", box, 20, 50, 100, 20, "LTR");
        add<PushButton>("corner", box, 150, 180, 50, 20, "RB");
        add<Label>("tall", box, 20, 80, 50, 50, "TB");
        add<Label>("free", nullptr, 300, 250, 40, 20, "");
    }
    void Event_Open() override { m_steps.push_back("Event_Open"); }

  private:
    template <class T>
    T *add(const char *name, Control *parent, int left, int top, int width, int height, const char *letters)
    {
        auto *control = new T(QString::fromLatin1(name));
        // Holds the name as a pointer, so callers must pass text that lives as long as the
        // control, such as a literal.
        control->Open = [this, name] { m_steps.push_back(std::string("Open ") + name); };
        AddControl(control);
        control->setDesignedGeometry(left, top, width, height, locksOf(letters));
        control->setParentControl(parent);
        return control;
    }

    std::vector<std::string> &m_steps;
};

struct GrowCase {
    const char *description;
    const char *name;
    QRect expected; // after growing the content by 100 x 50
};

void PrintTo(const GrowCase &row, std::ostream *out)
{
    *out << row.description;
}

class EdgeLockGrowth : public ::testing::TestWithParam<GrowCase>
{
};

TEST_P(EdgeLockGrowth, ControlsFollowTheirLockedEdges)
{
    std::vector<std::string> steps;
    LockWindow window(steps);
    window.setSize(500, 350);
    Control *control = window.FindControl(QString::fromLatin1(GetParam().name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->rect(), GetParam().expected) << GetParam().description;
    window.setSize(400, 300);
    EXPECT_EQ(control->rect(), control->designedRect) << "shrinking back restores the design";
}

// The window grows by 100 x 50 and the box with it, so controls inside see their parent's edges
// move by the same amounts. "wide" goes from 100 to 200 but keeps its height; "corner" moves from
// 150, 180 to 250, 230 at its old size.
INSTANTIATE_TEST_SUITE_P(
    Locks, EdgeLockGrowth,
    ::testing::Values(GrowCase{"all four locks widen and heighten", "box", QRect(10, 10, 300, 250)},
                      GrowCase{"left and top locks keep the place", "fixed", QRect(20, 20, 50, 20)},
                      GrowCase{"left and right widen with the parent", "wide", QRect(20, 50, 200, 20)},
                      GrowCase{"right and bottom move with the parent's corner", "corner",
                               QRect(250, 230, 50, 20)},
                      GrowCase{"top and bottom heighten with the parent", "tall", QRect(20, 80, 50, 100)},
                      GrowCase{"no locks keep the place", "free", QRect(300, 250, 40, 20)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WindowBuild, RunsLayoutControlsTheirOpenEventsThenTheWindowsOpenEvent)
{
    std::vector<std::string> steps;
    LockWindow window(steps);
    // The Open events wait until CreateControls() has ended and then run in the order of adding,
    // so an Open handler can count on every control being there.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"Layout", "CreateControls", "Open box", "Open fixed", "Open wide",
                                        "Open corner", "Open tall", "Open free", "Event_Open"}));
    EXPECT_EQ(window.Width(), 400);
    EXPECT_EQ(window.Height(), 300);
    EXPECT_EQ(window.Title(), QStringLiteral("Locks"));
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(window.FindControl(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(window.control<PushButton>(QStringLiteral("fixed")), nullptr)
        << "a control is found as its own kind";
}

TEST(WindowBuild, DisablingAGroupBoxDisablesWhatStandsInIt)
{
    std::vector<std::string> steps;
    LockWindow window(steps);
    Control *inside = window.FindControl(QStringLiteral("corner"));
    window.box->setEnabled(false);
    EXPECT_FALSE(inside->enabled());
    EXPECT_FALSE(inside->widget()->isEnabled());
    // Sets the control's own wish while the box still overrides it; that is why enabling the box
    // below brings the control back.
    inside->setEnabled(true);
    EXPECT_FALSE(inside->widget()->isEnabled()) << "still inside a disabled box";
    window.box->setEnabled(true);
    EXPECT_TRUE(inside->widget()->isEnabled());
}

TEST(WindowBuild, ContentCannotShrinkBelowTheMinimumAndClosingEndsTheObject)
{
    std::vector<std::string> steps;
    auto *window = new LockWindow(steps); // a closed window deletes itself
    // Becomes null when the window is deleted, which makes it possible to test for the deletion
    // without touching freed memory.
    QPointer<Window> alive(window);
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->qtWindow()));
    // Resizes the Qt window itself, past Window::setSize(), as a user would. The checks use GE
    // because the window system may leave it larger.
    window->qtWindow()->resize(100, 100);
    QCoreApplication::processEvents();
    EXPECT_GE(window->Width(), 400);
    EXPECT_GE(window->Height(), 300);
    window->Close();
    EXPECT_SOON(alive.isNull());
}

TEST(Menus, ItemsReachTheHandlerBoundToTheirName)
{
    class TestApplication : public Application
    {
    };
    TestApplication app;
    // Menu items look up their handler in the current Application, so this one must be registered
    // before an item is triggered.
    app.Register();
    ASSERT_EQ(Application::instance(), &app);

    MenuBar bar;
    auto *file = new MenuItem(QStringLiteral("FileMenu"), MenuItem::Kind::Menu);
    file->setText(QStringLiteral("&File"));
    bar.AddMenu(file);
    auto *load = new MenuItem(QStringLiteral("nLoadFiles"), MenuItem::Kind::Item);
    load->setText(QStringLiteral("Load Files"));
    file->AddMenu(load);
    auto *quit = new MenuItem(QStringLiteral("FileQuit"), MenuItem::Kind::QuitItem);
    quit->setShortcut(QStringLiteral("Cmd+Q"));
    file->AddMenu(quit);
    EXPECT_EQ(bar.find(QStringLiteral("nLoadFiles")), load);
    EXPECT_EQ(bar.find(QStringLiteral("HelpOnlineHelpMenu")), nullptr);
    // Qt calls the Command key Ctrl on macOS, so Cmd+Q is stored as Ctrl+Q.
    EXPECT_EQ(quit->action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    int calls = 0;
    app.AddMenuHandler(QStringLiteral("nLoadFiles"), [&] {
        ++calls;
        return true;
    });
    app.AddMenuHandler(QStringLiteral("HelpOnlineHelpMenu"), [] { return false; });
    EXPECT_TRUE(app.hasMenuHandler(QStringLiteral("HelpOnlineHelpMenu")));
    load->action()->trigger();
    EXPECT_EQ(calls, 1);
    load->setName(QStringLiteral("renamed"));
    EXPECT_FALSE(load->Trigger()) << "renaming an item unbinds its handler";
    EXPECT_EQ(calls, 1);

    QMainWindow host;
    bar.fill(host.menuBar());
    ASSERT_EQ(host.menuBar()->actions().size(), 1);
    EXPECT_EQ(host.menuBar()->actions().first()->text(), QStringLiteral("&File"));
}

TEST(ApplicationServices, DoEventsHandlesEventsForItsTime)
{
    bool ran = false;
    // Not yet due when DoEvents() starts, so a single pass over waiting events could miss it;
    // DoEvents() must go on for its 50 ms.
    QTimer::singleShot(5, [&] { ran = true; });
    Application::DoEvents(50);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Application::ExecutableFile().exists());
}

} // namespace
