// The photo list's open handler, its count and the two ways of emptying the display.
#include "mainwindow/Window1.h"
#include "photolist/FileTypes1.h"
#include "platform/framework/Picture.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/TextArea.h"

void Window1::PhotoList_Open(ListBox *list)
{
    // Column 2 holds the path that painting and preview read; it gets no header here.
    list->setHeaderAt(0, QStringLiteral("Preview"));
    list->setHeaderAt(1, QStringLiteral("File Name"));
    list->AcceptFileDrop(FileTypes1::All());
    list->Invalidate();
}

// A snapshot of the rows at the time of the call, so the label has to be set again after rows come
// or go.
QString Window1::dorowcount()
{
    return QString::number(PhotoList()->RowCount());
}

// Passing false leaves the latitude and longitude texts standing while the other details are
// emptied.
void Window1::cleardetails(bool clearcoords)
{
    DateTakenOn()->setText(QString());
    thefilename()->setText(QString());
    gpsaddress()->setText(QString());
    gpscountry()->setText(QString());
    if (clearcoords) {
        gpslatitude()->setText(QString());
        gpslongitude()->setText(QString());
    }
    gpsplace()->setText(QString());
    picnote()->setText(QString());
}

void Window1::clearlist()
{
    PhotoList()->RemoveAllRows();
    cleardetails(true);
    // Has to follow RemoveAllRows, or the label would show the old count.
    numberofphotos()->setText(dorowcount());
    imagepreview()->setImage(nullptr);
    removepins();
    currentrow = -1;
}
