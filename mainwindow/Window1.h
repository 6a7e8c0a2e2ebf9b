/*
 * Gathers the photo list, metadata, map and window events in one class, whose methods work
 * together through its public fields and through controls looked up by name. Handlers of a
 * control's events receive that control as their first argument. The static helpers take a file
 * path or text instead and need no window.
 */
#pragma once

// The main window: its fields in their documented order, its 37 control accessors and every
// method, grouped by the folder that defines them.

#include "metadata/filecoord.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/Window.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// Forward declarations are enough for types used here only through pointers, references or
// shared_ptr, and they spare every includer those headers. FolderItem is held by value, so its
// header has to be included.
class Label;
class PushButton;
class SegmentedControl;
class ImageWell;
class TextArea;
class GroupBox;
class ListBox;
class MapControl;
class Graphics;
class Picture;
class WorkingBitmap;
class DragItem;
class MenuItem;
class MKMapView;
class MKPointAnnotation;
class MKAnnotationView;
class CLGeocoder;
class clgeocodercomplete;
class clreversegeocodercomplete;
class NSSharingServicePicker;
class NSToolbarMain;
// sqldatetodate returns a Date by value. Declaring that works with an incomplete type, but code
// that calls it has to include platform/framework/Date.h.
class Date;

// All fields are public, so code outside the class can change them too; search the whole program
// before giving one a new meaning.
class Window1 : public Window
{
public:
    // The global accessor: the live main window, created on first use.
    static Window1 *instance();
    // Constructing a window directly also makes it the live one that instance() returns. Create it
    // with new, as instance() does, because the window deletes itself when closed.
    Window1();
    // Window1's own fields are destroyed before the Window base, which owns the controls. Anything
    // that runs during the base's teardown must therefore not touch these fields.
    ~Window1() override;

    // ---- Fields, in their documented order -------------------------------------------------
    MKMapView *mapview = nullptr;
    FolderItem thefolder;
    FolderItem folderselect;
    FolderItem stuffinside;
    std::shared_ptr<clgeocodercomplete> cgeo;
    std::shared_ptr<CLGeocoder> getcoord;
    // The constructor has no initialiser list and goes straight on to build(), so the defaults
    // written on these fields are what code run during building sees.
    bool canaddpin = false;
    // Holds a share of each annotation: emptying the vector releases only the window's share, and
    // a pin held elsewhere lives on.
    std::vector<std::shared_ptr<MKPointAnnotation>> Pins;
    double latdelta = 0.0013371;
    std::shared_ptr<clreversegeocodercomplete> creversegeo;
    double longdelta = 0.0027588;
    // Starts at -1, which is no row in a list counted from 0, so check it before using it as an
    // index. It is 64 bits wide like the row of getgpsinfo and Dopreviewrow, while the PhotoList
    // handlers get an int; passing it on as an int narrows it.
    std::int64_t currentrow = -1;
    bool isclicked = false;
    bool btntrigger = false;
    std::shared_ptr<NSSharingServicePicker> picker;
    std::vector<QVariant> shares;
    std::shared_ptr<NSToolbarMain> Maintoolbar;
    bool candoreverse = false;

    // ---- mainwindow/: layout, controls, window events --------------------------------------
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();

    // The pointers returned here are borrowed, as the window owns its controls: do not delete
    // them, and do not keep them beyond the window's life. Adding a control means adding an
    // accessor whose key is the name used at its creation.
    GroupBox *GroupBox1();
    Label *Label15();
    PushButton *centermap();
    MapControl *map();
    SegmentedControl *maptype();
    PushButton *openmapbtn();
    ImageWell *imagepreview();
    GroupBox *GroupBox2();
    Label *Label9();
    TextArea *picnote();
    Label *Label10();
    TextArea *pickeywords();
    GroupBox *GroupBox3();
    Label *DateTakenOn();
    Label *Label7();
    Label *Label12();
    Label *Label8();
    Label *gpslongitude();
    Label *Label4();
    Label *gpslatitude();
    Label *Label3();
    GroupBox *GroupBox4();
    Label *gpscountry();
    Label *Label6();
    Label *gpsaddress();
    Label *lavel4();
    Label *gpsplace();
    Label *Label5();
    GroupBox *GroupBox6();
    ListBox *PhotoList();
    Label *Label2();
    Label *numberofphotos();
    PushButton *BevelButton2();
    PushButton *btnSpeak();
    Label *thefilename();
    PushButton *btnshare();
    SegmentedControl *nactype();

    // These can return null, namely when the window has no menu bar.
    MenuItem *FileMenu();
    MenuItem *mClearList();
    MenuItem *mLoadFolders();
    MenuItem *nLoadFiles();
    MenuItem *FileQuit();
    MenuItem *FileCheckforUpdates();
    MenuItem *AboutOrvane();

    void Event_Resized();
    void Event_Activate();
    void Event_Open();
    void BevelButton2_Action(PushButton *button);
    void BevelButton2_Open(PushButton *button);

    // ---- metadata/ -------------------------------------------------------------------------
    // These use no window state, so they are static and callable without a window.
    static QString getcmdfile(const QString &path);
    static void startengine();
    // The return type allows an empty pointer, so test the result before reading coordinates from
    // it.
    static std::shared_ptr<filecoord> getgpsinfofromfile(const QString &path);
    static std::shared_ptr<filecoord> getgpsinfofromfile1(const QString &path);
    // Has to return a usable Date for whatever text it gets, blank or malformed included: the fuzz
    // target passes raw input and then calls longDate and longTime on the result without a test.
    static Date sqldatetodate(const QString &text);
    static QString getnotes(const QString &path);
    static QString getorientation(const QString &path);
    // Unlike the readers above it takes a row rather than a path and is not static, so it needs a
    // window.
    void getgpsinfo(std::int64_t row);

    // ---- photolist/ ------------------------------------------------------------------------
    void imagepreview_Open(ImageWell *well);
    void picnote_Open(TextArea *area);
    void pickeywords_Open(TextArea *area);
    bool PhotoList_CellBackgroundPaint(ListBox *list, Graphics &g, int row, int column);
    void PhotoList_DropObject(ListBox *list, DragItem &obj, int action);
    bool PhotoList_KeyDown(ListBox *list, const QString &key);
    bool PhotoList_CellTextPaint(ListBox *list, Graphics &g, int row, int column, int x, int y);
    bool PhotoList_CellClick(ListBox *list, int row, int column, int x, int y);
    void PhotoList_Change(ListBox *list);
    void PhotoList_Open(ListBox *list);
    void nactype_Pressed(SegmentedControl *control, int segmentIndex);
    void nactype_Open(SegmentedControl *control);

    // The picture makers take the photo's POSIX path; the two that use no window state are static.
    std::shared_ptr<WorkingBitmap> loadpicturepreview(const QString &path);
    static std::shared_ptr<Picture> loadpicturefast(const QString &path);
    static bool ispicvalid(const QString &path);
    // One letter away from loadpicturefast, but an instance method, so the static helpers cannot
    // call it without a window.
    std::shared_ptr<Picture> loadpicturefasts(const QString &path);
    void loadrecursive(const FolderItem &folder, bool recursive);
    void Loadfolders();
    void loadfiles();
    void Dopreviewrow(std::int64_t row);
    QString dorowcount();
    void cleardetails(bool clearcoords);
    void clearlist();

    // ---- map/ ------------------------------------------------------------------------------
    void centermap_Action(PushButton *button);
    void centermap_Open(PushButton *button);
    // The new state comes before the old one. Both are plain ints, so swapping them would still
    // compile.
    void map_annotationViewDidChangeDragState(MapControl *control, MKMapView *mapView,
                                              MKAnnotationView *view, int newState, int oldState);
    void map_regionDidChangeAnimated(MapControl *control, MKMapView *mapView, bool animated);
    MKAnnotationView *map_viewForAnnotation(MapControl *control, MKMapView *mapView,
                                            MKPointAnnotation *annotation);
    void map_MouseMove(MapControl *control, int x, int y);
    void map_Open(MapControl *control);
    void maptype_Pressed(SegmentedControl *control, int segmentIndex);
    void maptype_Open(SegmentedControl *control);
    void openmapbtn_Action(PushButton *button);
    void openmapbtn_Open(PushButton *button);
    void btnSpeak_Action(PushButton *button);
    void btnSpeak_Open(PushButton *button);
    void btnshare_Action(PushButton *button);
    void btnshare_Open(PushButton *button);

    void zoomtoregion();
    void removepins();
    // Latitude comes first. Both are doubles, so a swap goes unnoticed by the compiler: 48.858222,
    // 2.2945 turned round is a point near the equator.
    void getgpsinfocoord(double latitude, double longitude);
    void centerthemap();
    void referencemapkitwin();
};
