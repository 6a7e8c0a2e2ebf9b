// The controls of the design table's rows 1 to 30, in table order.
#include "mainwindow/DesignedLabels.h"
#include "mainwindow/Window1.h"
#include "platform/framework/controls/GroupBox.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/mapkit/MapControl.h"

using namespace designed;

namespace
{

// Clearing the caption leaves the box untitled; headings such as "Map View" are labels of their
// own. Most callers drop the returned pointer and reach the box through its accessor, such as
// GroupBox1().
GroupBox *groupBox(Window &window, const char *name, Control *parent, int left, int top, int width,
                   int height, const char *lockLetters)
{
    GroupBox *box = add<GroupBox>(window, name);
    place(box, parent, left, top, width, height, lockLetters);
    box->setCaption(QString());
    return box;
}

// The caption is read as UTF-8, so text outside ASCII must be stored in that encoding.
PushButton *pushButton(Window &window, const char *name, Control *parent, int left, int top, int width,
                       int height, const char *lockLetters, const char *caption)
{
    PushButton *button = add<PushButton>(window, name);
    place(button, parent, left, top, width, height, lockLetters);
    button->setFont(sfPro(true));
    button->setCaption(QString::fromUtf8(caption));
    return button;
}

} // namespace

// Each box is created before the controls that pass it as their parent, so keep that order when
// moving rows. Positions inside a box count from the same origin as the box itself, not from its
// corner: GroupBox1 starts at 302, 316 and its heading at 310, 317, which is 8 to the right and 1
// down.
void Window1::_CreateControls0()
{
    // 1 to 6: the map group.
    groupBox(*this, "GroupBox1", nullptr, 302, 316, 496, 301, "LTRB");

    label(*this, "Label15", GroupBox1(), 310, 317, 100, 20, "LT", {"Map View", true});

    PushButton *centre =
        pushButton(*this, "centermap", GroupBox1(), 565, 589, 107, 22, "RB", "Centralize Map");
    centre->setTooltip(QStringLiteral("Centralize Map"));
    // The control pointer is captured by value, here and below, because the local variable is gone
    // by the time the event fires; a capture by reference would dangle.
    centre->Action = [this, centre] { centermap_Action(centre); };
    centre->Open = [this, centre] { centermap_Open(centre); };

    MapControl *mapControl = add<MapControl>(*this, "map");
    place(mapControl, GroupBox1(), 318, 336, 460, 243, "LTRB");
    // The window's handler ignores both states: at every change it reads the pin's coordinate
    // again and writes it to the latitude and longitude labels.
    mapControl->annotationViewDidChangeDragState =
        [this, mapControl](MKMapView *view, MKAnnotationView *annotation, int newState, int oldState) {
            map_annotationViewDidChangeDragState(mapControl, view, annotation, newState, oldState);
        };
    // This event completes a zoom request: zoomtoregion sets canaddpin, and the region change that
    // follows drops the pin and clears the flag. Without this connection no pin would appear.
    mapControl->regionDidChangeAnimated = [this, mapControl](MKMapView *view, bool animated) {
        map_regionDidChangeAnimated(mapControl, view, animated);
    };
    // The result has to be passed on to the map; the handler returns null, which leaves the map
    // with its default pin.
    mapControl->viewForAnnotation = [this, mapControl](MKMapView *view, MKPointAnnotation *annotation) {
        return map_viewForAnnotation(mapControl, view, annotation);
    };
    mapControl->MouseMove = [this, mapControl](int x, int y) { map_MouseMove(mapControl, x, y); };
    // map_Open stores the map view in mapview, which maptype_Pressed and zoomtoregion use without
    // a null check, so it has to run before them.
    mapControl->Open = [this, mapControl] { map_Open(mapControl); };

    SegmentedControl *types = add<SegmentedControl>(*this, "maptype");
    place(types, GroupBox1(), 318, 590, 236, 24, "LB");
    types->setSelectionStyle(0);
    types->setButtonStyle(0);
    // The order of the segments is a contract: maptype_Pressed hands the segment index straight to
    // setMapType, so Standard is 0, Satellite 1 and Hybrid 2. The true on the first one agrees
    // with the type 0 that map_Open sets.
    types->AddSegment(QStringLiteral("Standard"), 78, true);
    types->AddSegment(QStringLiteral("Satellite"), 78, false);
    types->AddSegment(QStringLiteral("Hybrid"), 78, false);
    // Runs after the segments are added, so that their widths count: 3 times 78 is 234, against
    // the 236 given to place.
    types->SizeToFit();
    types->Pressed = [this, types](int segmentIndex) { maptype_Pressed(types, segmentIndex); };
    types->Open = [this, types] { maptype_Open(types); };

    PushButton *openMaps =
        pushButton(*this, "openmapbtn", GroupBox1(), 676, 589, 114, 22, "RB", "Open in Maps");
    openMaps->Action = [this, openMaps] { openmapbtn_Action(openMaps); };
    openMaps->Open = [this, openMaps] { openmapbtn_Open(openMaps); };

    // 7: the preview.
    ImageWell *preview = add<ImageWell>(*this, "imagepreview");
    // The Share button takes its picture from this well and does nothing while the well is empty.
    // The bottom edge is at 8 + 272 = 280, just above the file name label at 281.
    place(preview, nullptr, 302, 8, 496, 272, "LTR");
    preview->setTooltip(QStringLiteral("Image Preview"));
    preview->Open = [this, preview] { imagepreview_Open(preview); };

    // 8 to 12: notes and keywords.
    groupBox(*this, "GroupBox2", nullptr, 810, 8, 384, 290, "TRB");
    label(*this, "Label9", GroupBox2(), 822, 12, 305, 20, "TRB", {"Photo's Notes", true});
    // Share and Speak read this text. Speak needs it: with a blank note it says nothing at all,
    // whatever the other fields hold.
    TextArea *notes = textArea(*this, "picnote", GroupBox2(), 814, 32, 377, 189, "LTRB");
    notes->Open = [this, notes] { picnote_Open(notes); };
    label(*this, "Label10", GroupBox2(), 822, 223, 305, 20, "RB", {"Photo's Keywords", true});
    TextArea *keywords = textArea(*this, "pickeywords", GroupBox2(), 814, 244, 377, 49, "LRB");
    keywords->Open = [this, keywords] { pickeywords_Open(keywords); };

    // 13 to 21: the photo information.
    groupBox(*this, "GroupBox3", nullptr, 810, 303, 384, 308, "RB");
    label(*this, "DateTakenOn", GroupBox3(), 935, 328, 252, 23, "LT", {"Taken On", false, true});
    label(*this, "Label7", GroupBox3(), 820, 323, 73, 32, "LT", {"Taken On", true});
    label(*this, "Label12", GroupBox3(), 820, 354, 320, 20, "LT", {"GPS Coordinates", true});
    label(*this, "Label8", GroupBox3(), 815, 306, 129, 14, "LT", {"Photo Information", true});
    // The starting "0" is text, not a blank. getgpsinfocoord later writes the position here and in
    // gpslatitude, and Open in Maps, Share and Speak read both labels back as text.
    label(*this, "gpslongitude", GroupBox3(), 897, 396, 243, 20, "LT", {"0", false, true});
    label(*this, "Label4", GroupBox3(), 822, 396, 73, 20, "LT", {"Longitude", true});
    label(*this, "gpslatitude", GroupBox3(), 897, 374, 236, 20, "LT", {"0", false, true});
    label(*this, "Label3", GroupBox3(), 822, 374, 73, 20, "LT", {"Latitude", true});

    // 22 to 28: the place, inside the photo information.
    GroupBox *place4 = groupBox(*this, "GroupBox4", GroupBox3(), 810, 422, 384, 195, "LTRB");
    // This box lies inside GroupBox3 with the same left edge and width, so it is made transparent
    // to let that box show through.
    place4->setTransparent(true);
    label(*this, "gpscountry", GroupBox4(), 820, 578, 290, 20, "LT", {"0", false, true});
    label(*this, "Label6", GroupBox4(), 822, 553, 73, 20, "LT", {"Country", true});
    // composeaddress can join up to six parts into this text, hence a height of 60 where the
    // neighbouring labels have 20.
    label(*this, "gpsaddress", GroupBox4(), 820, 492, 311, 60, "LT", {"0", false, true, true});
    label(*this, "lavel4", GroupBox4(), 822, 470, 73, 20, "LT", {"Address", true});
    label(*this, "gpsplace", GroupBox4(), 820, 451, 311, 20, "LT", {"0", false, true});
    label(*this, "Label5", GroupBox4(), 822, 428, 73, 20, "LT", {"Place", true});

    // 29 and 30: the photo list.
    groupBox(*this, "GroupBox6", nullptr, 8, 1, 292, 610, "LTB");
    ListBox *list = add<ListBox>(*this, "PhotoList");
    place(list, GroupBox6(), 12, 11, 284, 574, "LTRB");
    list->setColumnCount(7);
    // One width for each of the seven columns set above, so change both together. Only the first
    // column has any width; the other six, "00" included, are zero and hold their data out of
    // sight.
    list->setColumnWidths(QStringLiteral("300,0,0,00,00,0,0"));
    list->setDefaultRowHeight(110);
    list->setHasHeading(true);
    list->setFont(sfPro(true, 14));
    list->setTooltip(QStringLiteral("File Listing"));
    // This handler, KeyDown, CellTextPaint and CellClick return the window method's answer to the
    // list, so the return must stay in each lambda.
    list->CellBackgroundPaint = [this, list](Graphics &g, int row, int column) {
        return PhotoList_CellBackgroundPaint(list, g, row, column);
    };
    list->DropObject = [this, list](DragItem &item, int action) { PhotoList_DropObject(list, item, action); };
    list->KeyDown = [this, list](const QString &key) { return PhotoList_KeyDown(list, key); };
    list->CellTextPaint = [this, list](Graphics &g, int row, int column, int x, int y) {
        return PhotoList_CellTextPaint(list, g, row, column, x, y);
    };
    list->CellClick = [this, list](int row, int column, int x, int y) {
        return PhotoList_CellClick(list, row, column, x, y);
    };
    list->Change = [this, list] { PhotoList_Change(list); };
    list->Open = [this, list] { PhotoList_Open(list); };
}
