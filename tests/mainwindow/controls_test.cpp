/*
 * Holds the built main window to its design, with a table of expected places, kinds, parents and
 * locks as the reference. Every test gets the one shared Window1 through window(), which first
 * puts it back to 1200 x 648, the size all designed rectangles refer to. The first tests compare
 * the window at that size with the table and with fixed properties and texts. The later suites
 * enlarge it, copy the rectangles they need, restore the size and only then compare, so a failed
 * expectation does not leave a resized window to the next test.
 */
#include "app/MainMenuBar.h"
#include "mainwindow/Window1.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/GroupBox.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/mapkit/MapControl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

namespace
{

// One designed row: name, kind, parent, rectangle in window coordinates and locks.
struct Designed {
    // Serves as the key for FindControl and as the test's name, so it has to be unique and made of
    // letters, digits and underscores.
    const char *name;
    // Compared with the class name in the control's Qt meta-object, so it must be spelled exactly
    // like the class.
    const char *kind;
    const char *parent; // "" for the window
    // Left, top, width and height. Children are given in window coordinates too, not relative to
    // their parent: Label15 at 310, 317 lies 8 right of and 1 below the corner of GroupBox1 at
    // 302, 316.
    QRect rect;
    // The locked edges in the order L, T, R, B, which is how locksText writes them; "BL" would
    // match nothing.
    const char *locks;
};

void PrintTo(const Designed &row, std::ostream *out)
{
    *out << row.name;
}

// The order of the rows counts: it is compared index by index with the window's controls, and each
// parent stands before its children. A new control needs a row here at its place of creation, a
// pair in the accessor list and a change of both counts of 37 below.
const Designed kTable[] = {
    {"GroupBox1", "GroupBox", "", {302, 316, 496, 301}, "LTRB"},
    {"Label15", "Label", "GroupBox1", {310, 317, 100, 20}, "LT"},
    {"centermap", "PushButton", "GroupBox1", {565, 589, 107, 22}, "RB"},
    {"map", "MapControl", "GroupBox1", {318, 336, 460, 243}, "LTRB"},
    {"maptype", "SegmentedControl", "GroupBox1", {318, 590, 236, 24}, "LB"},
    {"openmapbtn", "PushButton", "GroupBox1", {676, 589, 114, 22}, "RB"},
    {"imagepreview", "ImageWell", "", {302, 8, 496, 272}, "LTR"},
    {"GroupBox2", "GroupBox", "", {810, 8, 384, 290}, "TRB"},
    {"Label9", "Label", "GroupBox2", {822, 12, 305, 20}, "TRB"},
    {"picnote", "TextArea", "GroupBox2", {814, 32, 377, 189}, "LTRB"},
    {"Label10", "Label", "GroupBox2", {822, 223, 305, 20}, "RB"},
    {"pickeywords", "TextArea", "GroupBox2", {814, 244, 377, 49}, "LRB"},
    {"GroupBox3", "GroupBox", "", {810, 303, 384, 308}, "RB"},
    {"DateTakenOn", "Label", "GroupBox3", {935, 328, 252, 23}, "LT"},
    {"Label7", "Label", "GroupBox3", {820, 323, 73, 32}, "LT"},
    {"Label12", "Label", "GroupBox3", {820, 354, 320, 20}, "LT"},
    {"Label8", "Label", "GroupBox3", {815, 306, 129, 14}, "LT"},
    {"gpslongitude", "Label", "GroupBox3", {897, 396, 243, 20}, "LT"},
    {"Label4", "Label", "GroupBox3", {822, 396, 73, 20}, "LT"},
    {"gpslatitude", "Label", "GroupBox3", {897, 374, 236, 20}, "LT"},
    {"Label3", "Label", "GroupBox3", {822, 374, 73, 20}, "LT"},
    {"GroupBox4", "GroupBox", "GroupBox3", {810, 422, 384, 195}, "LTRB"},
    {"gpscountry", "Label", "GroupBox4", {820, 578, 290, 20}, "LT"},
    {"Label6", "Label", "GroupBox4", {822, 553, 73, 20}, "LT"},
    {"gpsaddress", "Label", "GroupBox4", {820, 492, 311, 60}, "LT"},
    {"lavel4", "Label", "GroupBox4", {822, 470, 73, 20}, "LT"},
    {"gpsplace", "Label", "GroupBox4", {820, 451, 311, 20}, "LT"},
    {"Label5", "Label", "GroupBox4", {822, 428, 73, 20}, "LT"},
    {"GroupBox6", "GroupBox", "", {8, 1, 292, 610}, "LTB"},
    {"PhotoList", "ListBox", "GroupBox6", {12, 11, 284, 574}, "LTRB"},
    {"Label2", "Label", "GroupBox6", {20, 589, 125, 20}, "RB"},
    {"numberofphotos", "Label", "GroupBox6", {157, 589, 136, 20}, "RB"},
    {"BevelButton2", "PushButton", "", {10, 620, 790, 22}, "LB"},
    {"btnSpeak", "PushButton", "", {810, 620, 129, 22}, "LB"},
    {"thefilename", "Label", "", {312, 281, 486, 36}, "LTR"},
    {"btnshare", "PushButton", "", {1114, 620, 80, 22}, "LB"},
    {"nactype", "SegmentedControl", "", {955, 620, 112, 24}, "LB"},
};

// Writes the locks in one fixed order so that they compare as plain text: left and bottom alone
// give "LB", no lock gives an empty string.
QString locksText(const EdgeLocks &locks)
{
    QString text;
    text += locks.left ? QStringLiteral("L") : QString();
    text += locks.top ? QStringLiteral("T") : QString();
    text += locks.right ? QStringLiteral("R") : QString();
    text += locks.bottom ? QStringLiteral("B") : QString();
    return text;
}

// Resets the size on every call because the window is shared by all tests in the process and the
// tests compare absolute rectangles.
Window1 *window()
{
    Window1 *w = Window1::instance();
    w->setSize(1200, 648);
    return w;
}

class DesignedControl : public ::testing::TestWithParam<Designed>
{
};

TEST_P(DesignedControl, StandsAtItsDesignedPlaceWithItsLocksAndParent)
{
    const Designed &row = GetParam();
    Window1 *w = window();
    Control *control = w->FindControl(QString::fromLatin1(row.name));
    // Fatal, as every check below goes through this pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), row.kind);
    EXPECT_EQ(control->rect(), row.rect);
    // rect() is where the control stands now, designedRect the place stored in the control. At the
    // designed size both must equal the row; checking both tells a wrong layout from a wrong
    // stored design.
    EXPECT_EQ(control->designedRect, row.rect);
    EXPECT_EQ(locksText(control->locks), QString::fromLatin1(row.locks));
    // A control directly in the window has no parent control; it maps to an empty string, which
    // matches the "" of the table.
    EXPECT_EQ(control->parentControl ? control->parentControl->name() : QString(),
              QString::fromLatin1(row.parent));
    EXPECT_TRUE(control->enabled());
    // isVisibleTo asks whether the control would show once the content widget does, so the window
    // need not be on screen for this test.
    EXPECT_TRUE(control->widget()->isVisibleTo(w->contentWidget()));
}

INSTANTIATE_TEST_SUITE_P(Window1, DesignedControl, ::testing::ValuesIn(kTable),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Window1Build, ControlsAreCreatedInTableOrderAndReachedThroughTheirAccessors)
{
    Window1 *w = window();
    // Fatal because the loop uses the table's index on the window's controls; with fewer controls
    // it would read past the end.
    ASSERT_EQ(w->controls().size(), std::size(kTable));
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        EXPECT_EQ(w->controls()[i]->name(), QString::fromLatin1(kTable[i].name)) << i;
    }
    const std::vector<std::pair<Control *, const char *>> accessors = {
        {w->GroupBox1(), "GroupBox1"},
        {w->Label15(), "Label15"},
        {w->centermap(), "centermap"},
        {w->map(), "map"},
        {w->maptype(), "maptype"},
        {w->openmapbtn(), "openmapbtn"},
        {w->imagepreview(), "imagepreview"},
        {w->GroupBox2(), "GroupBox2"},
        {w->Label9(), "Label9"},
        {w->picnote(), "picnote"},
        {w->Label10(), "Label10"},
        {w->pickeywords(), "pickeywords"},
        {w->GroupBox3(), "GroupBox3"},
        {w->DateTakenOn(), "DateTakenOn"},
        {w->Label7(), "Label7"},
        {w->Label12(), "Label12"},
        {w->Label8(), "Label8"},
        {w->gpslongitude(), "gpslongitude"},
        {w->Label4(), "Label4"},
        {w->gpslatitude(), "gpslatitude"},
        {w->Label3(), "Label3"},
        {w->GroupBox4(), "GroupBox4"},
        {w->gpscountry(), "gpscountry"},
        {w->Label6(), "Label6"},
        {w->gpsaddress(), "gpsaddress"},
        {w->lavel4(), "lavel4"},
        {w->gpsplace(), "gpsplace"},
        {w->Label5(), "Label5"},
        {w->GroupBox6(), "GroupBox6"},
        {w->PhotoList(), "PhotoList"},
        {w->Label2(), "Label2"},
        {w->numberofphotos(), "numberofphotos"},
        {w->BevelButton2(), "BevelButton2"},
        {w->btnSpeak(), "btnSpeak"},
        {w->thefilename(), "thefilename"},
        {w->btnshare(), "btnshare"},
        {w->nactype(), "nactype"},
    };
    // Ties the hand-written list to the full number of controls, so that an accessor left out here
    // is noticed.
    ASSERT_EQ(accessors.size(), 37u);
    for (const auto &[control, name] : accessors) {
        ASSERT_NE(control, nullptr) << name;
        // Comparing names catches an accessor that returns its neighbour's control, which a null
        // check would let through.
        EXPECT_EQ(control->name(), QString::fromLatin1(name));
    }
}

TEST(Window1Build, TheAccessorReturnsOneWindowWithItsDesignedStateAndProperties)
{
    Window1 *w = window();
    // A second call has to give the same pointer; the count on the next line shows that it added
    // no second set of controls.
    EXPECT_EQ(Window1::instance(), w);
    EXPECT_EQ(w->controls().size(), 37u) << "the controls are built once";
    EXPECT_EQ(w->Title(), QStringLiteral("Orvane"));
    EXPECT_EQ(w->Width(), 1200);
    EXPECT_EQ(w->Height(), 648);
    EXPECT_EQ(w->minimumSize(), QSize(1200, 648));
    EXPECT_EQ(w->menuBar(), MainMenuBar::instance());
    EXPECT_EQ(w->FileMenu(), MainMenuBar::instance()->find(QStringLiteral("FileMenu")));
    for (MenuItem *item : {w->FileMenu(), w->mClearList(), w->mLoadFolders(), w->nLoadFiles(), w->FileQuit(),
                           w->FileCheckforUpdates(), w->AboutOrvane()}) {
        EXPECT_NE(item, nullptr);
    }
    // From here on the members are expected in their initial state, so tests that run earlier in
    // the same process must leave them alone.
    EXPECT_EQ(w->currentrow, -1);
    EXPECT_TRUE(w->Pins.empty());
    EXPECT_DOUBLE_EQ(w->latdelta, 0.0013371);
    EXPECT_DOUBLE_EQ(w->longdelta, 0.0027588);
    // One expectation for four flags: a single true flag makes the whole expression true and fails
    // it, without telling which one it was.
    EXPECT_FALSE(w->canaddpin || w->isclicked || w->btntrigger || w->candoreverse);
}

TEST(Window1Build, TheUserCannotShrinkTheWindowBelowItsDesignedSize)
{
    Window1 *w = window();
    // Resizes the Qt window directly, past setSize, so it is Qt's minimum size that has to hold:
    // 600 x 300 asked for must still end at 1200 x 648 or more.
    w->qtWindow()->resize(600, 300);
    QCoreApplication::processEvents();
    EXPECT_GE(w->Width(), 1200);
    EXPECT_GE(w->Height(), 648);
    w->setSize(1200, 648);
}

TEST(Window1Build, SegmentsListAndTextsFollowTheDesign)
{
    Window1 *w = window();
    SegmentedControl *types = w->maptype();
    ASSERT_EQ(types->SegmentCount(), 3);
    EXPECT_EQ(types->segment(0).Title, QStringLiteral("Standard"));
    EXPECT_EQ(types->segment(2).Title, QStringLiteral("Hybrid"));
    EXPECT_EQ(types->SelectedSegmentIndex(), 0);
    SegmentedControl *previousNext = w->nactype();
    ASSERT_EQ(previousNext->SegmentCount(), 2);
    EXPECT_EQ(previousNext->segment(0).Title, QStringLiteral("<"));
    EXPECT_EQ(previousNext->segment(1).Title, QStringLiteral(">"));
    // No segment is selected at the start, unlike the map type above, which starts on its first
    // one.
    EXPECT_EQ(previousNext->SelectedSegmentIndex(), -1);

    ListBox *list = w->PhotoList();
    EXPECT_EQ(list->ColumnCount(), 7);
    // Wider than the list itself, which the table gives as 284. The column therefore fills the
    // list, and the switched-off scroll bar below keeps the 16 surplus pixels from being scrolled
    // to.
    EXPECT_EQ(list->ColumnWidth(0), 300);
    EXPECT_EQ(list->DefaultRowHeight(), 110);
    EXPECT_TRUE(list->HasHeading());
    EXPECT_EQ(list->view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(list->font().bold());
    // Sizes are checked in pixels, as they do not vary with the screen's resolution the way points
    // do.
    EXPECT_EQ(list->font().pixelSize(), 14);
    EXPECT_EQ(list->tooltip(), QStringLiteral("File Listing"));

    EXPECT_TRUE(w->picnote()->ReadOnly());
    EXPECT_TRUE(w->pickeywords()->textEdit()->tabChangesFocus());
    EXPECT_EQ(w->picnote()->textEdit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w->centermap()->Caption(), QStringLiteral("Centralize Map"));
    EXPECT_EQ(w->centermap()->tooltip(), QStringLiteral("Centralize Map"));
    EXPECT_TRUE(w->btnshare()->Bold());
    EXPECT_EQ(w->imagepreview()->tooltip(), QStringLiteral("Image Preview"));
    EXPECT_TRUE(w->GroupBox4()->Transparent());
    EXPECT_EQ(w->numberofphotos()->alignment(), Label::Alignment::Right);
    EXPECT_TRUE(w->thefilename()->Multiline() && w->thefilename()->Selectable());
    EXPECT_EQ(w->thefilename()->font().pixelSize(), 12);
    EXPECT_TRUE(w->gpsaddress()->Multiline());
    EXPECT_TRUE(w->Label8()->Bold());
    EXPECT_FALSE(w->gpsplace()->Bold());
}

// Where the locks put a control when the content grows by 100 x 50.
struct Grown {
    const char *name;
    // Expected place in window coordinates at 1300 x 698.
    QRect rect;
};

void PrintTo(const Grown &row, std::ostream *out)
{
    *out << row.name;
}

class GrowingWindow : public ::testing::TestWithParam<Grown>
{
};

// Locks work against the parent, not the window. centermap is locked right and bottom in a group
// that grows by 100 x 50, so it moves from 565, 589 to 665, 639 and keeps its size. picnote is
// locked on all sides, but its group only moves right by 100 and grows 50 taller: it goes from 814
// to 914, stays 377 wide and becomes 239 high instead of 189.
TEST_P(GrowingWindow, MovesAndWidensControlsByTheirLocks)
{
    Window1 *w = window();
    w->setSize(1300, 698);
    // Copied before the size is restored, as the control moves back with the window.
    const QRect now = w->FindControl(QString::fromLatin1(GetParam().name))->rect();
    w->setSize(1200, 648);
    EXPECT_EQ(now, GetParam().rect);
}

// The rows mix controls of the window, groups and children of groups. GroupBox4 shows the nested
// case: it has all four locks, yet keeps its size because GroupBox3 around it only moves.
INSTANTIATE_TEST_SUITE_P(
    Window1, GrowingWindow,
    ::testing::Values(Grown{"BevelButton2", {10, 670, 790, 22}}, Grown{"btnSpeak", {810, 670, 129, 22}},
                      Grown{"btnshare", {1114, 670, 80, 22}}, Grown{"nactype", {955, 670, 112, 24}},
                      Grown{"GroupBox1", {302, 316, 596, 351}}, Grown{"map", {318, 336, 560, 293}},
                      Grown{"centermap", {665, 639, 107, 22}}, Grown{"maptype", {318, 640, 236, 24}},
                      Grown{"openmapbtn", {776, 639, 114, 22}}, Grown{"imagepreview", {302, 8, 596, 272}},
                      Grown{"thefilename", {312, 281, 586, 36}}, Grown{"GroupBox2", {910, 8, 384, 340}},
                      Grown{"picnote", {914, 32, 377, 239}}, Grown{"GroupBox3", {910, 353, 384, 308}},
                      Grown{"GroupBox4", {910, 472, 384, 195}}, Grown{"gpsplace", {920, 501, 311, 20}},
                      Grown{"GroupBox6", {8, 1, 292, 660}}, Grown{"PhotoList", {12, 11, 284, 624}},
                      Grown{"numberofphotos", {157, 639, 136, 20}}),
    [](const auto &info) { return std::string(info.param.name); });

// "Open in Maps" shares the bottom row of the map group with the map type and "Centralize Map".
struct GrownSize {
    const char *description;
    QSize size;
};

void PrintTo(const GrownSize &row, std::ostream *out)
{
    *out << row.description;
}

class MapButtonRow : public ::testing::TestWithParam<GrownSize>
{
};

// Both buttons are locked right and bottom and so travel together, while the map type stays at the
// left and the map stretches. At the designed size the map ends at 336 + 243 = 579 and the row
// starts at 589. All rectangles are taken in the same layout before the window shrinks back.
TEST_P(MapButtonRow, OpenInMapsStaysOnItsRowOffTheMap)
{
    Window1 *w = window();
    w->setSize(GetParam().size.width(), GetParam().size.height());
    const QRect open = w->openmapbtn()->rect();
    const QRect map = w->map()->rect();
    const QRect centre = w->centermap()->rect();
    const QRect types = w->maptype()->rect();
    const QRect group = w->GroupBox1()->rect();
    w->setSize(1200, 648);
    EXPECT_FALSE(open.intersects(map)) << "covers the map";
    EXPECT_FALSE(open.intersects(centre)) << "covers Centralize Map";
    EXPECT_FALSE(open.intersects(types)) << "covers the map type";
    EXPECT_EQ(open.top(), centre.top()) << "left its row";
    // Adds left and width because QRect::right() lies one pixel short of that sum. Designed: 676 -
    // (565 + 107) = 4.
    EXPECT_EQ(open.left() - (centre.left() + centre.width()), 4) << "keeps its designed gap";
    EXPECT_TRUE(group.contains(open));
}

// Growth in width alone, in height alone and in both, since each direction moves the row by a
// different lock. No size is below the window's minimum.
INSTANTIATE_TEST_SUITE_P(Window1, MapButtonRow,
                         ::testing::Values(GrownSize{"designed_1200x648", {1200, 648}},
                                           GrownSize{"grown_1600x1000", {1600, 1000}},
                                           GrownSize{"wider_only_1600x648", {1600, 648}},
                                           GrownSize{"a_little_wider_1300x648", {1300, 648}},
                                           GrownSize{"taller_only_1200x1000", {1200, 1000}}),
                         [](const auto &info) { return std::string(info.param.description); });

} // namespace
