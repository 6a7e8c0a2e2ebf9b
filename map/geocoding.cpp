#include "map/clgeocodercomplete.h"
#include "map/clreversegeocodercomplete.h"

#include "mainwindow/Window1.h"
#include "metadata/coordinate.h"
#include "platform/framework/controls/Label.h"
#include "platform/mapkit/MKMapView.h"

void Window1::getgpsinfocoord(double latitude, double longitude)
{
    // A position that is not on the globe is no position: the labels keep what the photo gave.
    if (!CLLocationCoordinate2DIsValid(CLLocationCoordinate2DMake(latitude, longitude))) {
        return;
    }
    // The coordinates show at once, also when the lookup then fails.
    gpslongitude()->setText(coordinate::text(longitude));
    gpslatitude()->setText(coordinate::text(latitude));
    const CLLocation location(latitude, longitude);
    getcoord->reverseGeocodeLocation(location, creversegeo);
}

QString clreversegeocodercomplete::composeaddress(const CLPlacemark &mark)
{
    // A part counts when it has any text at all; blanks are kept as they come.
    QString address;
    if (!mark.subLocality.isEmpty()) {
        address += mark.subLocality + QStringLiteral(", ");
    }
    if (!mark.subThoroughfare.isEmpty()) {
        address += mark.subThoroughfare + QStringLiteral(" ");
    }
    if (!mark.thoroughfare.isEmpty()) {
        address += mark.thoroughfare + QStringLiteral(", ");
    }
    const QString city = mark.addressDictionary.value(QStringLiteral("City")).toString();
    if (!city.isEmpty()) {
        address += city + QStringLiteral(", ");
    }
    if (!mark.administrativeArea.isEmpty()) {
        address += mark.administrativeArea + QStringLiteral(" ");
    }
    if (mark.postalCode.size() > 3) {
        address += mark.postalCode;
    }
    if (address.endsWith(QStringLiteral(", "))) {
        address.chop(2);
    }
    return address;
}

void clreversegeocodercomplete::Event_Completed(CLGeocoder *, const std::vector<CLPlacemark> &placemarks,
                                                const std::optional<CLError> &error, const QVariant &)
{
    // A failed lookup is silent: the labels keep what they show.
    if (error || placemarks.empty()) {
        return;
    }
    const CLPlacemark &mark = placemarks.front();
    Window1 *window = Window1::instance();
    window->gpscountry()->setText(mark.country);
    window->gpsplace()->setText(mark.name);
    window->gpsaddress()->setText(composeaddress(mark));
}

void clgeocodercomplete::Event_Completed(CLGeocoder *, const std::vector<CLPlacemark> &placemarks,
                                         const std::optional<CLError> &error, const QVariant &)
{
    if (error || placemarks.empty() || !placemarks.front().location) {
        return;
    }
    const CLLocationCoordinate2D at = placemarks.front().location->coordinate();
    Window1::instance()->mapview->setRegion(at, false);
}
