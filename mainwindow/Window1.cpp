/*
 * Keeps track of the one live main window and finds its controls and menu entries by name. The
 * constructor stores the window in a shared slot and then builds it; instance() reads that slot
 * and makes a new window when it is empty or its window is closing. The accessors cache nothing:
 * each call searches again, by a string that has to equal the name the control or menu entry was
 * given.
 */
#include "mainwindow/Window1.h"

#include "app/MainMenuBar.h"
#include "platform/framework/Menu.h"
#include "platform/framework/controls/GroupBox.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/mapkit/MapControl.h"

#include <QPointer>

namespace
{

// The live main window; set as soon as its construction starts, so that the accessor returns
// the window while it is being built.
QPointer<Window1> &liveMainWindow()
{
    // A QPointer turns null by itself once its object is destroyed, so the slot cannot keep
    // pointing at a deleted window.
    static QPointer<Window1> window;
    return window;
}

} // namespace

Window1 *Window1::instance()
{
    // A closing window still exists, so the null test alone would hand it out. If A is closing,
    // this makes B, and B's constructor overwrites the slot that held A.
    if (!liveMainWindow() || liveMainWindow()->closing()) {
        // The window owns itself: closing it ends the object.
        new Window1();
    }
    // The result of new is not kept because the constructor has already put the new window in the
    // slot, which is read afresh here.
    return liveMainWindow();
}

Window1::Window1()
{
    // Has to come before build(): code run from there that calls instance() would otherwise find
    // no window and start constructing another.
    liveMainWindow() = this;
    build();
}

Window1::~Window1()
{
    // A window that was replaced while closing must not clear its successor: when A ends after B
    // has taken the slot, the slot holds B and stays as it is. For the live window the slot is
    // cleared here, since the QPointer itself would go null only later, in the QObject destructor.
    if (liveMainWindow() == this) {
        liveMainWindow() = nullptr;
    }
}

void Window1::Layout()
{
    setMenuBar(MainMenuBar::instance());
    setSize(1200, 648);
    // Equal to the opening size, so the window can be enlarged but not taken below 1200 by 648.
    setMinimumSize(1200, 648);
    setMaximumSize(32000, 32000);
    setTitle(QStringLiteral("Orvane"));
    setResizable(true);
    setFullScreen(false);
    setCentredOnScreen(true);
    setVisible(true);
}

// The order of the two halves matters wherever a control in the second has its parent in the
// first, since a parent is passed as a pointer and so must already exist.
void Window1::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

// ---- Control accessors: each finds its control by name -------------------------------------

GroupBox *Window1::GroupBox1()
{
    // The template argument decides the type the caller receives, so here and in the accessors
    // below it has to agree with the type the control was created as.
    return control<GroupBox>(QStringLiteral("GroupBox1"));
}
Label *Window1::Label15()
{
    return control<Label>(QStringLiteral("Label15"));
}
PushButton *Window1::centermap()
{
    return control<PushButton>(QStringLiteral("centermap"));
}
MapControl *Window1::map()
{
    return control<MapControl>(QStringLiteral("map"));
}
SegmentedControl *Window1::maptype()
{
    return control<SegmentedControl>(QStringLiteral("maptype"));
}
PushButton *Window1::openmapbtn()
{
    return control<PushButton>(QStringLiteral("openmapbtn"));
}
ImageWell *Window1::imagepreview()
{
    return control<ImageWell>(QStringLiteral("imagepreview"));
}
GroupBox *Window1::GroupBox2()
{
    return control<GroupBox>(QStringLiteral("GroupBox2"));
}
Label *Window1::Label9()
{
    return control<Label>(QStringLiteral("Label9"));
}
TextArea *Window1::picnote()
{
    return control<TextArea>(QStringLiteral("picnote"));
}
Label *Window1::Label10()
{
    return control<Label>(QStringLiteral("Label10"));
}
TextArea *Window1::pickeywords()
{
    return control<TextArea>(QStringLiteral("pickeywords"));
}
GroupBox *Window1::GroupBox3()
{
    return control<GroupBox>(QStringLiteral("GroupBox3"));
}
Label *Window1::DateTakenOn()
{
    return control<Label>(QStringLiteral("DateTakenOn"));
}
Label *Window1::Label7()
{
    return control<Label>(QStringLiteral("Label7"));
}
Label *Window1::Label12()
{
    return control<Label>(QStringLiteral("Label12"));
}
Label *Window1::Label8()
{
    return control<Label>(QStringLiteral("Label8"));
}
Label *Window1::gpslongitude()
{
    return control<Label>(QStringLiteral("gpslongitude"));
}
Label *Window1::Label4()
{
    return control<Label>(QStringLiteral("Label4"));
}
Label *Window1::gpslatitude()
{
    return control<Label>(QStringLiteral("gpslatitude"));
}
Label *Window1::Label3()
{
    return control<Label>(QStringLiteral("Label3"));
}
GroupBox *Window1::GroupBox4()
{
    return control<GroupBox>(QStringLiteral("GroupBox4"));
}
Label *Window1::gpscountry()
{
    return control<Label>(QStringLiteral("gpscountry"));
}
Label *Window1::Label6()
{
    return control<Label>(QStringLiteral("Label6"));
}
Label *Window1::gpsaddress()
{
    return control<Label>(QStringLiteral("gpsaddress"));
}
Label *Window1::lavel4()
{
    // The lookup goes by exact text, so this spelling can change only together with the name given
    // to the control.
    return control<Label>(QStringLiteral("lavel4"));
}
Label *Window1::gpsplace()
{
    return control<Label>(QStringLiteral("gpsplace"));
}
Label *Window1::Label5()
{
    return control<Label>(QStringLiteral("Label5"));
}
GroupBox *Window1::GroupBox6()
{
    return control<GroupBox>(QStringLiteral("GroupBox6"));
}
ListBox *Window1::PhotoList()
{
    return control<ListBox>(QStringLiteral("PhotoList"));
}
Label *Window1::Label2()
{
    return control<Label>(QStringLiteral("Label2"));
}
Label *Window1::numberofphotos()
{
    return control<Label>(QStringLiteral("numberofphotos"));
}
PushButton *Window1::BevelButton2()
{
    // The control is a PushButton whatever its name suggests; the type follows the class, not the
    // key.
    return control<PushButton>(QStringLiteral("BevelButton2"));
}
PushButton *Window1::btnSpeak()
{
    return control<PushButton>(QStringLiteral("btnSpeak"));
}
Label *Window1::thefilename()
{
    return control<Label>(QStringLiteral("thefilename"));
}
PushButton *Window1::btnshare()
{
    return control<PushButton>(QStringLiteral("btnshare"));
}
SegmentedControl *Window1::nactype()
{
    return control<SegmentedControl>(QStringLiteral("nactype"));
}

// ---- Menu-item accessors: each looks its entry up by name in the window's menu bar ---------

namespace
{

MenuItem *menuEntry(MenuBar *bar, const char *name)
{
    // Without a menu bar the answer is null, so callers of the menu-item accessors have to test
    // the pointer before using it.
    return bar ? bar->find(QString::fromLatin1(name)) : nullptr;
}

} // namespace

MenuItem *Window1::FileMenu()
{
    return menuEntry(menuBar(), "FileMenu");
}
MenuItem *Window1::mClearList()
{
    return menuEntry(menuBar(), "mClearList");
}
MenuItem *Window1::mLoadFolders()
{
    return menuEntry(menuBar(), "mLoadFolders");
}
MenuItem *Window1::nLoadFiles()
{
    return menuEntry(menuBar(), "nLoadFiles");
}
MenuItem *Window1::FileQuit()
{
    return menuEntry(menuBar(), "FileQuit");
}
MenuItem *Window1::FileCheckforUpdates()
{
    return menuEntry(menuBar(), "FileCheckforUpdates");
}
MenuItem *Window1::AboutOrvane()
{
    return menuEntry(menuBar(), "AboutOrvane");
}
