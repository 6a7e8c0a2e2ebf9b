/*
 * Describes the toolbar's buttons in a table and builds the items on request. Constructor sets the
 * display options and the order of the identifiers; Event_itemForItemIdentifier then finds the row
 * for an identifier, makes its button and item, and keeps both in myItems. The buttons'
 * Event_Action methods call Window1 or open a web page, so the toolbar holds no list logic itself.
 */
#include "app/NSToolbarMain.h"

#include "app/BundlePictures.h"
#include "mainwindow/Window1.h"
#include "platform/appkit/Appearance.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/ShowURL.h"

#include <functional>

namespace
{

// One row per button. The button and its pictures are given as functions, so filling the table
// creates no widget and reads no picture; both happen when an item is built.
struct ToolbarButton {
    const char *identifier;
    std::function<std::shared_ptr<NSButton>()> make;
    const char *label;
    const char *paletteLabel;
    std::function<std::shared_ptr<BundlePicture>()> dark;
    std::function<std::shared_ptr<BundlePicture>()> light;
    // Used for width and height alike: 20 gives an image of 20 by 20.
    double imageSide;
};

// Constructor is called while the concrete type is still known, so each class applies its own
// frame; make_shared alone does not run it.
template <typename Button> std::shared_ptr<NSButton> makeButton()
{
    auto button = std::make_shared<Button>();
    button->Constructor();
    return button;
}

// The four buttons, in the order the factory compares their identifiers.
const ToolbarButton kButtons[] = {
    {"loadfiles", makeButton<NSToolbarLoadFiles>, "Load Files", "Load Files", wloadfiles, bloadfiles, 20},
    {"loadfolders", makeButton<NSToolbarLoadFolders>, "Load Folders", "Load Folders", wloadfolders,
     bloadfolders, 20},
    {"clearlist", makeButton<NSToolbarClearList>, "Clear List", "Clear List", wblank, bblank, 20},
    {"standwithukraine", makeButton<NSToolbarUkraine>, "#StandWIthUkraine", "#StandWithUkraine", ukraine,
     ukraine, 32},
};

// The width of 52 and the bezel are common to the buttons; only the height is the caller's choice.
void frameButton(NSButton &button, double height)
{
    button.setFrame(QRectF(0, 0, 52, height));
    button.setBezelStyle(NSButton::NSBezelStyleTexturedRounded);
}

} // namespace

void NSToolbarMain::Constructor()
{
    initWithIdentifier(QStringLiteral("my_application_mainToolbar"));
    allowsUserCustomization = false;
    displayMode = NSToolbarDisplayModeIconAndLabel;
    sizeMode = NSToolbarSizeModeRegular;
    const QStringList identifiers = {
        QStringLiteral("loadfiles"),          QStringLiteral("loadfolders"),
        NSToolbarSpaceItemIdentifier,         QStringLiteral("clearlist"),
        NSToolbarFlexibleSpaceItemIdentifier, QStringLiteral("standwithukraine")};
    // Both lists receive the same identifiers in the same order, so the allowed set equals the
    // default set.
    for (const QString &identifier : identifiers) {
        AllowEdit.append(identifier);
        ItemIdentifiers.append(identifier);
    }
}

// Each call for a known identifier builds a new item and a new button. The second argument,
// whether the item is about to be inserted, makes no difference.
std::shared_ptr<NSToolbarItem> NSToolbarMain::Event_itemForItemIdentifier(const QString &identifier, bool)
{
    const ToolbarButton *match = nullptr;
    for (const ToolbarButton &button : kButtons) {
        // Case is ignored, so "LoadFiles" finds the "loadfiles" row; the first match wins.
        if (identifier.compare(QLatin1String(button.identifier), Qt::CaseInsensitive) == 0) {
            match = &button;
            break;
        }
    }
    if (!match) {
        return nullptr; // the space items come from the toolbar itself
    }
    std::shared_ptr<NSButton> view = match->make();
    auto item = std::make_shared<NSToolbarItem>(identifier);
    item->label = QString::fromUtf8(match->label);
    item->paletteLabel = QString::fromUtf8(match->paletteLabel);
    item->view = view;
    // The appearance is read at this moment to choose between the two pictures. The last row names
    // the same accessor twice, so it looks alike in both.
    const std::shared_ptr<BundlePicture> picture = IsDarkMode() ? match->dark() : match->light();
    // An accessor may return none. An empty image then takes its place, so item->image is never
    // null for the calls below and the item keeps its label.
    item->image = std::make_shared<NSImage>(picture ? picture->image() : QImage());
    item->image->setSize(QSizeF(match->imageSide, match->imageSide));
    // A template image would be redrawn in the system's tint; false keeps the picture's own
    // colours.
    item->image->setIsTemplate(false);
    item->toolTip = item->paletteLabel;
    myItems.push_back(item);
    myItems.push_back(view);
    return item;
}

// Does nothing while BtEditor is null; otherwise only segment 0 is switched.
void NSToolbarMain::BtEditorAddEnabled(bool value)
{
    if (BtEditor) {
        BtEditor->setEnabled(value, 0);
    }
}

// Returned by reference, so a change made by the caller alters this toolbar's own list. The
// default list below works the same way.
QStringList &NSToolbarMain::Event_toolbarAllowedItemIdentifiers()
{
    return AllowEdit;
}

QStringList &NSToolbarMain::Event_toolbarDefaultItemIdentifiers()
{
    return ItemIdentifiers;
}

void NSToolbarLoadFiles::Constructor()
{
    frameButton(*this, 33);
}

void NSToolbarLoadFolders::Constructor()
{
    frameButton(*this, 23);
}

void NSToolbarClearList::Constructor()
{
    frameButton(*this, 23);
}

void NSToolbarUkraine::Constructor()
{
    frameButton(*this, 23);
}

// Makes the same call as the File menu's nLoadFiles handler, so a change in Window1 reaches both
// routes. The next two buttons mirror their menu items likewise.
void NSToolbarLoadFiles::Event_Action()
{
    Window1::instance()->loadfiles();
}

void NSToolbarLoadFolders::Event_Action()
{
    Window1::instance()->Loadfolders();
}

void NSToolbarClearList::Event_Action()
{
    Window1::instance()->clearlist();
}

QString standwithukraineurl()
{
    return QStringLiteral("https://war.ukraine.ua/news/stand-with-ukraine/");
}

void NSToolbarUkraine::Event_Action()
{
    ShowURL(standwithukraineurl());
}

void NSToolbarMain::doflags()
{
    MessageBox(QStringLiteral("I am Flag"));
}
