// Empty definitions of this folder's Window1 methods that are not written yet, so that the whole
// system links while it is being built. Each one is deleted here when its real definition lands.
#include "mainwindow/Window1.h"

void Window1::imagepreview_Open(ImageWell *)
{}

void Window1::picnote_Open(TextArea *)
{}

void Window1::pickeywords_Open(TextArea *)
{}

bool Window1::PhotoList_CellBackgroundPaint(ListBox *, Graphics &, int, int)
{ return false; }

void Window1::PhotoList_DropObject(ListBox *, DragItem &, int)
{}

bool Window1::PhotoList_KeyDown(ListBox *, const QString &)
{ return false; }

bool Window1::PhotoList_CellTextPaint(ListBox *, Graphics &, int, int, int, int)
{ return false; }

bool Window1::PhotoList_CellClick(ListBox *, int, int, int, int)
{ return false; }

void Window1::PhotoList_Change(ListBox *)
{}

void Window1::PhotoList_Open(ListBox *)
{}

void Window1::nactype_Pressed(SegmentedControl *, int)
{}

void Window1::nactype_Open(SegmentedControl *)
{}

std::shared_ptr<WorkingBitmap> Window1::loadpicturepreview(const QString &)
{ return {}; }

std::shared_ptr<Picture> Window1::loadpicturefast(const QString &)
{ return {}; }

bool Window1::ispicvalid(const QString &)
{ return false; }

std::shared_ptr<Picture> Window1::loadpicturefasts(const QString &)
{ return {}; }

void Window1::loadrecursive(const FolderItem &, bool)
{}

void Window1::Loadfolders()
{}

void Window1::loadfiles()
{}

void Window1::Dopreviewrow(std::int64_t)
{}

QString Window1::dorowcount()
{ return {}; }

void Window1::cleardetails(bool)
{}

void Window1::clearlist()
{}
