/*
 * Checks the main toolbar's identifier table, the factory that turns an identifier into an item,
 * and the pictures those items show. Most tests build a toolbar directly with newToolbar() and
 * call its delegate methods, while one attaches it to a real window and inspects the resulting Qt
 * buttons. The pictures are found through a process-wide resources folder override, which the
 * fixtures set before each test and clear afterwards. Loaded pictures are kept for the life of the
 * process, so the test of loading itself runs in a child process.
 */
#include "app/BundlePictures.h"
#include "app/NSToolbarMain.h"
#include "platform/appkit/NSWindow.h"
#include "platform/framework/Resources.h"
#include "tests/support/ChildRun.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPalette>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

namespace
{

// The pictures come from the built bundle, which the tests only read.
const QString kBundleResources = QStringLiteral(ORVANE_TEST_BUNDLE "/Contents/Resources");

// The base class is a parameter so that plain and value-parameterized fixtures can share the same
// set-up. An empty override in TearDown ends the redirection for tests that follow.
template <typename Base = ::testing::Test> class WithBuiltBundle : public Base
{
  protected:
    void SetUp() override { resources::setResourcesFolderOverride(kBundleResources); }
    void TearDown() override { resources::setResourcesFolderOverride({}); }
};
using ToolbarMain = WithBuiltBundle<>;
using BundlePictures = WithBuiltBundle<>;

// The application palette set to one appearance for the life of the object.
class Appearance
{
  public:
    // The current palette is saved before it is changed, and the destructor puts it back. The
    // window and text colors are set together: a dark window gets white text, a light one black.
    explicit Appearance(bool dark) : m_saved(QApplication::palette())
    {
        QPalette palette = m_saved;
        palette.setColor(QPalette::Window, dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf2, 0xf2, 0xf2));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        QApplication::setPalette(palette);
    }
    ~Appearance() { QApplication::setPalette(m_saved); }

  private:
    QPalette m_saved;
};

// Constructor() is an ordinary method that fills in the tables and modes, so a toolbar made
// without this second call would not have the state the tests expect.
std::shared_ptr<NSToolbarMain> newToolbar()
{
    auto toolbar = std::make_shared<NSToolbarMain>();
    toolbar->Constructor();
    return toolbar;
}

// The constructor only sets up the tables. No item exists until the factory is asked for one,
// which is why myItems must still be empty.
TEST_F(ToolbarMain, ConstructorSetsTheIdentifierTableAndModes)
{
    auto toolbar = newToolbar();
    const QStringList expected = {"loadfiles",
                                  "loadfolders",
                                  NSToolbarSpaceItemIdentifier,
                                  "clearlist",
                                  NSToolbarFlexibleSpaceItemIdentifier,
                                  "standwithukraine"};
    EXPECT_EQ(toolbar->identifier(), "my_application_mainToolbar");
    EXPECT_FALSE(toolbar->allowsUserCustomization);
    EXPECT_EQ(toolbar->displayMode, 1);
    EXPECT_EQ(toolbar->sizeMode, 1);
    EXPECT_EQ(toolbar->AllowEdit, expected);
    EXPECT_EQ(toolbar->ItemIdentifiers, expected);
    // The delegate answers are the arrays themselves, not copies.
    EXPECT_EQ(&toolbar->Event_toolbarAllowedItemIdentifiers(), &toolbar->AllowEdit);
    EXPECT_EQ(&toolbar->Event_toolbarDefaultItemIdentifiers(), &toolbar->ItemIdentifiers);
    EXPECT_TRUE(toolbar->myItems.empty());
    EXPECT_EQ(toolbar->BtEditor, nullptr);
    toolbar->BtEditorAddEnabled(true); // nothing assigns the control: no effect, no crash
}

// One row for the factory test. label and paletteLabel are separate because they can differ, and
// the tool tip is expected to equal paletteLabel.
struct ItemCase {
    const char *identifier;
    const char *label;
    const char *paletteLabel;
    double viewHeight;
    double imageSide;
};

// GoogleTest finds this function through the type's namespace and prints the identifier for a
// failing row instead of the raw bytes of the struct.
void PrintTo(const ItemCase &c, std::ostream *os)
{
    *os << c.identifier;
}

class ToolbarItems : public WithBuiltBundle<::testing::TestWithParam<ItemCase>>
{
};

// The view's width is 52 for every row, while its height and the size of the picture come from the
// table.
TEST_P(ToolbarItems, FactoryMakesTheItemWithItsTextsAndSizes)
{
    const ItemCase &c = GetParam();
    auto toolbar = newToolbar();
    auto item = toolbar->Event_itemForItemIdentifier(c.identifier, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->label, c.label);
    EXPECT_EQ(item->paletteLabel, c.paletteLabel);
    EXPECT_EQ(item->toolTip, c.paletteLabel);
    ASSERT_NE(item->view, nullptr);
    EXPECT_EQ(item->view->frame(), QRectF(0, 0, 52, c.viewHeight));
    EXPECT_EQ(item->view->bezelStyle(), 11);
    ASSERT_NE(item->image, nullptr);
    EXPECT_EQ(item->image->size(), QSizeF(c.imageSide, c.imageSide));
    // AppKit draws a template image as a mask in a system color, so the item's picture must not be
    // one if its own colors are to show.
    EXPECT_FALSE(item->image->isTemplate());
    EXPECT_FALSE(item->image->isNull());
    // The toolbar stores the item first and then its view, which gives two entries per item made.
    ASSERT_EQ(toolbar->myItems.size(), 2u);
    EXPECT_EQ(toolbar->myItems[0], item);
    EXPECT_EQ(toolbar->myItems[1], item->view);
}

// "LOADFILES" and "ClearList" show that the identifier is matched without regard to case, while
// the texts of the item stay the same.
INSTANTIATE_TEST_SUITE_P(Table, ToolbarItems,
                         ::testing::Values(ItemCase{"loadfiles", "Load Files", "Load Files", 33, 20},
                                           ItemCase{"LOADFILES", "Load Files", "Load Files", 33, 20},
                                           ItemCase{"loadfolders", "Load Folders", "Load Folders", 23, 20},
                                           ItemCase{"ClearList", "Clear List", "Clear List", 23, 20},
                                           ItemCase{"standwithukraine", "#StandWIthUkraine",
                                                    "#StandWithUkraine", 23, 32}));

// Apart from case, the whole identifier must match. A missing letter, an empty text or a leading
// blank gives null and leaves myItems untouched.
TEST_F(ToolbarMain, OtherIdentifiersYieldNoItemAndRepeatsYieldNewItems)
{
    auto toolbar = newToolbar();
    for (const QString &other : {NSToolbarSpaceItemIdentifier, NSToolbarFlexibleSpaceItemIdentifier,
                                 QString("loadfile"), QString(""), QString(" loadfiles")}) {
        EXPECT_EQ(toolbar->Event_itemForItemIdentifier(other, true), nullptr) << other.toStdString();
    }
    EXPECT_TRUE(toolbar->myItems.empty());
    auto first = toolbar->Event_itemForItemIdentifier("loadfolders", false);
    auto second = toolbar->Event_itemForItemIdentifier("loadfolders", true);
    EXPECT_NE(first, second);
    EXPECT_NE(first->view, second->view);
    // The factory does not reuse items, so two calls store two items and two views. The second
    // argument makes no difference to that.
    EXPECT_EQ(toolbar->myItems.size(), 4u);
}

TEST_F(ToolbarMain, PicturesFollowTheAppearanceAtBuildTime)
{
    // Pairs an identifier with the picture expected for each appearance. The last row names the
    // same picture twice, because it does not change with the appearance.
    struct Row {
        const char *identifier;
        std::shared_ptr<BundlePicture> (*dark)();
        std::shared_ptr<BundlePicture> (*light)();
    };
    const Row rows[] = {{"loadfiles", wloadfiles, bloadfiles},
                        {"loadfolders", wloadfolders, bloadfolders},
                        {"clearlist", wblank, bblank},
                        {"standwithukraine", ukraine, ukraine}};
    for (bool dark : {true, false}) {
        // The appearance has to be set before the item is made, since the picture is chosen at
        // that moment. It is restored at the end of each round, so the light round does not start
        // from the dark palette.
        Appearance appearance(dark);
        auto toolbar = newToolbar();
        for (const Row &row : rows) {
            auto item = toolbar->Event_itemForItemIdentifier(row.identifier, true);
            const auto expected = dark ? row.dark() : row.light();
            ASSERT_NE(expected, nullptr) << row.identifier;
            EXPECT_EQ(item->image->pixels(), expected->image())
                << row.identifier << (dark ? " dark" : " light");
        }
    }
    // The dark and light pictures differ, so the rows above tell them apart.
    EXPECT_NE(wloadfiles()->image(), bloadfiles()->image());
}

// Here nothing calls the factory directly: attaching and showing the toolbar must produce the
// items, again 4 x 2 = 8 entries.
TEST_F(ToolbarMain, ShownInAWindowWithItsItemsInOrder)
{
    QMainWindow window;
    window.resize(1200, 648);
    auto toolbar = newToolbar();
    NSWindow(&window).setToolbar(toolbar);
    window.show();
    QToolBar *view = NSWindow(&window).toolbarView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(toolbar->myItems.size(), 8u);
    QStringList texts;
    for (auto *button : view->findChildren<QToolButton *>()) {
        // Buttons without text are passed over, such as the extension button that Qt keeps inside
        // a QToolBar.
        if (!button->text().isEmpty()) {
            texts << button->text();
        }
    }
    EXPECT_EQ(texts, QStringList({"Load Files", "Load Folders", "Clear List", "#StandWIthUkraine"}));
    auto *flag = view->findChild<QToolButton *>("standwithukraine");
    auto *clear = view->findChild<QToolButton *>("clearlist");
    ASSERT_TRUE(flag && clear);
    // With a window 1200 wide there is plenty of room left over, so a gap of more than 200 can
    // come only from the stretching space.
    EXPECT_GT(flag->x() - (clear->x() + clear->width()), 200); // the flexible space pushes it right
}

TEST_F(BundlePictures, MissingPicturesAreRetriedAndLoadedOnesStay)
{
    // A loaded picture stays for the life of the process, so this runs in a fresh one, where speak
    // was never asked for: first with a bundle without it.
    if (!inChildRun()) {
        runCurrentTestInChild(QProcessEnvironment::systemEnvironment());
        return;
    }
    {
        QTemporaryDir empty;
        resources::setResourcesFolderOverride(empty.path());
        EXPECT_EQ(speak(), nullptr);
        EXPECT_EQ(speak(), nullptr);
        // Both failed calls count as loads, so a failure is not remembered and the next call tries
        // again.
        EXPECT_EQ(bundlepictures::loadCount("speak"), 2);
        // The override is moved back before the temporary folder is deleted at the end of this
        // block.
        resources::setResourcesFolderOverride(kBundleResources);
    }
    const auto first = speak();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(speak(), first);
    // The first successful call is the third load. The call after it returned the same object
    // without loading, so the count stays at 3.
    EXPECT_EQ(bundlepictures::loadCount("speak"), 3);

    for (auto accessor : {center32, Orvane256, wblank, wloadfiles, wloadfolders, bblank, bloadfiles,
                          bloadfolders, share, speak, thepin, ukraine}) {
        auto picture = accessor();
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->isNull());
    }
    // The picture measures 512 by 512 pixels, whatever the number in the accessor's name suggests.
    EXPECT_EQ(Orvane256()->image().size(), QSize(512, 512));
}

} // namespace
