/*
 * Tests the tool bar that a QMainWindow gets from an NSToolbar, the dark mode and transparency
 * helpers, and the fonts chosen for designed names. The toolbar object lists identifiers and makes
 * an item for each on request; attaching it through NSWindow turns those items into QToolButtons,
 * whose clicks come back to Event_Action. Palette and font belong to the whole application, so
 * tests that change them save the old value and restore it at the end.
 */
#include "platform/appkit/Appearance.h"
#include "platform/appkit/NSFont.h"
#include "platform/appkit/NSToolbar.h"
#include "platform/appkit/NSWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace
{

// Counts into an int owned by the toolbar, so both buttons add to one total; that int must outlive
// the button.
class ClickButton : public NSButton
{
  public:
    explicit ClickButton(int *clicks) : m_clicks(clicks) {}
    void Event_Action() override { ++*m_clicks; }

  private:
    int *m_clicks;
};

// A toolbar that answers with two buttons around both kinds of space and one unknown identifier.
class TwoButtons : public NSToolbar
{
  public:
    TwoButtons() : NSToolbar("test")
    {
        ids = {"one", NSToolbarSpaceItemIdentifier, "two", NSToolbarFlexibleSpaceItemIdentifier, "nothing"};
        displayMode = NSToolbarDisplayModeIconAndLabel;
        allowsUserCustomization = false;
    }
    std::shared_ptr<NSToolbarItem> Event_itemForItemIdentifier(const QString &identifier, bool) override
    {
        // Noted before the identifier is judged, so one that is refused with a null item counts as
        // asked too.
        asked << identifier;
        if (identifier != "one" && identifier != "two") {
            return nullptr;
        }
        auto item = std::make_shared<NSToolbarItem>(identifier);
        item->label = identifier.toUpper();
        item->toolTip = "tip " + identifier;
        item->view = std::make_shared<ClickButton>(&clicks);
        // 40 by 40 pixels shown at a size of 20 by 20, so the test can tell whether the icon
        // follows the set size or the pixel count.
        QImage pixels(40, 40, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        item->image = std::make_shared<NSImage>(pixels);
        item->image->setSize(QSizeF(20, 20));
        return item;
    }
    QStringList &Event_toolbarAllowedItemIdentifiers() override { return ids; }
    QStringList &Event_toolbarDefaultItemIdentifiers() override { return ids; }

    QStringList ids;
    QStringList asked;
    int clicks = 0;
};

TEST(NSWindowToolbar, ShowsTheDelegatesItemsInOrderAndDeliversClicks)
{
    QMainWindow window;
    window.resize(600, 300);
    auto toolbar = std::make_shared<TwoButtons>();
    NSWindow native(&window);
    native.setToolbar(toolbar);
    window.show();

    // The factory is asked for every identifier but the two spaces, when the toolbar is attached.
    EXPECT_EQ(toolbar->asked, QStringList({"one", "two", "nothing"}));
    QToolBar *view = native.toolbarView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isMovable());
    EXPECT_EQ(view->contextMenuPolicy(), Qt::PreventContextMenu);
    // Five identifiers give four actions, because the null item for "nothing" adds none.
    EXPECT_EQ(view->actions().size(), 4); // one, gap, two, flexible gap

    auto *one = view->findChild<QToolButton *>("one");
    auto *two = view->findChild<QToolButton *>("two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->text(), "ONE");
    EXPECT_EQ(one->toolTip(), "tip one");
    EXPECT_EQ(one->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(one->iconSize(), QSize(20, 20));
    EXPECT_FALSE(one->icon().isNull());
    EXPECT_LT(one->x(), two->x());

    QTest::mouseClick(one, Qt::LeftButton);
    QTest::mouseClick(two, Qt::LeftButton);
    EXPECT_EQ(toolbar->clicks, 2);
    EXPECT_EQ(native.toolbar(), toolbar);
}

TEST(NSWindowToolbar, ANewToolbarReplacesTheOldOneAndFreesIt)
{
    QMainWindow window;
    NSWindow native(&window);
    std::weak_ptr<NSToolbar> first;
    {
        // The inner scope drops the test's own reference, so from there on only the window's side
        // can keep the toolbar alive.
        auto toolbar = std::make_shared<TwoButtons>();
        first = toolbar;
        native.setToolbar(toolbar);
    }
    EXPECT_FALSE(first.expired()); // the shown tool bar keeps it
    auto second = std::make_shared<TwoButtons>();
    native.setToolbar(second);
    // Objects passed to deleteLater() go only when this event is handled. No event loop runs here,
    // so it is delivered by hand before the old toolbar is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(window.findChildren<QToolBar *>().size(), 1);
    EXPECT_EQ(native.toolbar(), second);

    native.setToolbarVisible(false);
    // isHidden() tells an explicit hide apart; isVisible() would be false anyway, as the window is
    // never shown.
    EXPECT_TRUE(native.toolbarView()->isHidden());
}

TEST(Appearance, DarkWhenTheWindowColourIsDarkerThanItsText)
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    EXPECT_TRUE(IsDarkMode());
    QPalette light = saved;
    // The opposite pair, light grey behind black, also shows that the answer follows the present
    // palette and is not kept from the first call.
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    EXPECT_FALSE(IsDarkMode());
    QApplication::setPalette(saved);
}

TEST(Appearance, TransparencyIsKeptOnTheWindowAndTheWorkaroundInstallsOnce)
{
    QWidget window;
    EXPECT_EQ(setWindowTransparency(&window, 2), 2);
    EXPECT_EQ(windowTransparency(&window), 2);
    // With no window there is nothing to keep the value on, and the result is 0 instead of the 2
    // asked for.
    EXPECT_EQ(setWindowTransparency(nullptr, 2), 0);
    // The result is ignored because the workaround may already have been installed in this
    // process; only the second call has a certain answer.
    installAccessibilityWorkaround();
    EXPECT_FALSE(installAccessibilityWorkaround());
}

TEST(Fonts, DesignedNamesFallBackToFacesThatExistHere)
{
    const QFont ui = NSFont::fontWithName("SF Pro", 11, true);
    EXPECT_EQ(ui.pixelSize(), 11);
    EXPECT_TRUE(ui.bold());
    // A Helvetica-metric face stands in for the system face, whatever the desktop uses.
    if (QFontDatabase::hasFamily("Liberation Sans")) {
        EXPECT_EQ(QFontInfo(ui).family(), "Liberation Sans");
    }
    // An unknown name ends at the same family as the interface face.
    EXPECT_EQ(NSFont::fontWithName("No Such Face 123", 9).family(), ui.family());

    const QFont chancery = NSFont::fontWithName("Apple Chancery", 16);
    EXPECT_TRUE(chancery.italic());
    EXPECT_EQ(chancery.pixelSize(), 16);
    // The slant and size must hold on every machine, but the real face can be checked only where
    // it is installed.
    if (QFontDatabase::hasFamily("Z003")) {
        EXPECT_TRUE(QFontInfo(chancery).family().startsWith("Z003"));
    }
}

// The windows have a designed geometry, so the system size is the design's, not the desktop's.
TEST(Fonts, TheSystemSizeIsFixedWhateverTheDesktopFontSize)
{
    const QFont desktop = QApplication::font();
    for (double points : {9.0, 11.0, 14.0}) {
        QFont font = desktop;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        // A size of 0 asks for the system size, which must stay at 12 pixels for all three desktop
        // sizes. QFontInfo checks the font really used, not just the one requested.
        for (const QFont &system : {NSFont::fontWithName("SF Pro", 0), NSFont::systemFont(0, true)}) {
            EXPECT_EQ(system.pixelSize(), 12) << points;
            EXPECT_EQ(QFontInfo(system).pixelSize(), 12) << points;
        }
    }
    QApplication::setFont(desktop);
}

} // namespace
