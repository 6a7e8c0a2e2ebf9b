/*
 * Opens the position on show in the map service, using the labels' current text.
 */
#include "mainwindow/Window1.h"
#include "map/details.h"
#include "platform/mapkit/MapService.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/services/ShowURL.h"

void Window1::openmapbtn_Action(PushButton *)
{
    const QString latitude = gpslatitude()->Text();
    const QString longitude = gpslongitude()->Text();
    // Both coordinates are required; the place may be blank and then leaves q empty.
    if (text::isBlank(latitude) || text::isBlank(longitude)) {
        return;
    }
    const QUrl link =
        details::mapsLink(mapServiceAddress(), latitude, longitude, gpsplace()->Text());
    // The encoded link is pure ASCII, so Latin-1 loses nothing.
    ShowURL(QString::fromLatin1(link.toEncoded()));
}

void Window1::openmapbtn_Open(PushButton *) {}
