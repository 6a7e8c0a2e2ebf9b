// Selecting a row shows its photo; "<" and ">" move the selection and show the photo themselves.
#include "mainwindow/Window1.h"
#include "platform/appkit/NSFont.h"
#include "platform/corelocation/CLGeocoder.h"
#include "platform/framework/controls/GroupBox.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/framework/WindowGuard.h"
#include "platform/framework/services/MessageBox.h"

namespace {

const QString kMovedOrDeleted = QStringLiteral("This Photo has been moved or deleted");
const QString kInaccessible = QStringLiteral("This Photo is inaccessible");

// The message box runs the event loop, and the window may be closed meanwhile: the row is
// removed only from a window that is still open.
void reportAndRemove(Window1 &w, ListBox *list, int row, const QString &message)
{
    const WindowGuard window(&w);
    MessageBox(message);
    if (window.stillOpen()) {
        list->RemoveRow(row);
    }
}

} // namespace

// The clearing both handlers start with; it leaves the keywords, the count, the preview and the
// map alone.
static void clearShownDetails(Window1 &w)
{
    w.DateTakenOn()->setText(QString());
    w.thefilename()->setText(QString());
    w.gpsaddress()->setText(QString());
    w.gpscountry()->setText(QString());
    w.gpslatitude()->setText(QString());
    w.gpslongitude()->setText(QString());
    w.gpsplace()->setText(QString());
    w.picnote()->setText(QString());
}

void Window1::PhotoList_Change(ListBox *list)
{
    if (getcoord && getcoord->isGeocoding()) {
        return;
    }
    clearShownDetails(*this);
    if (list->RowCount() == 0) {
        return;
    }
    if (btntrigger) {
        btntrigger = false;
        return;
    }
    const int row = list->ListIndex();
    currentrow = row;
    if (row == -1) {
        return;
    }
    if (!FolderItem(list->Cell(row, 2)).exists()) {
        reportAndRemove(*this, list, row, kMovedOrDeleted);
        return;
    }
    try {
        cleardetails(false);
        Dopreviewrow(row);
        thefilename()->setText(list->Cell(row, 1));
        removepins();
        GroupBox3()->setEnabled(false);
        getgpsinfo(row);
        GroupBox3()->setEnabled(true);
    } catch (...) {
        reportAndRemove(*this, list, row, kInaccessible);
    }
}

void Window1::nactype_Pressed(SegmentedControl *, int segmentIndex)
{
    if (getcoord && getcoord->isGeocoding()) {
        return;
    }
    clearShownDetails(*this);
    ListBox *list = PhotoList();
    if (list->RowCount() == 0) {
        return;
    }
    isclicked = false;
    btntrigger = true;
    if (segmentIndex == 0) {
        if (currentrow > 0) {
            currentrow -= 1;
        }
    } else if (segmentIndex == 1) {
        if (currentrow < list->RowCount() - 1) {
            currentrow += 1;
        }
    }
    // An index outside the rows (-1 with "<", or past the end after a removal) selects nothing
    // new, so the selection stays and the flag tells.
    if (currentrow >= 0 && currentrow < list->RowCount()) {
        list->setListIndex(int(currentrow));
    }
    if (btntrigger) {
        btntrigger = false;
        return;
    }
    const int row = list->ListIndex();
    if (row == -1) {
        return;
    }
    if (!FolderItem(list->Cell(row, 2)).exists()) {
        reportAndRemove(*this, list, row, kMovedOrDeleted);
        return;
    }
    try {
        cleardetails(true);
        Dopreviewrow(row);
        thefilename()->setText(list->Cell(row, 1));
        picnote()->setText(list->Cell(row, 5));
        removepins();
        GroupBox3()->setEnabled(false);
        getgpsinfo(row);
        GroupBox3()->setEnabled(true);
    } catch (...) {
        reportAndRemove(*this, list, row, kMovedOrDeleted);
    }
}

bool Window1::PhotoList_KeyDown(ListBox *, const QString &)
{
    isclicked = false;
    return false;
}

void Window1::nactype_Open(SegmentedControl *control)
{
    control->setSegmentFont(NSFont::fontWithName(QStringLiteral("SF Pro"), 12));
}
