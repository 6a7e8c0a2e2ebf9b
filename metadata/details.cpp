// The detail panel for one row of the photo list: date, notes, keywords, coordinates and, when
// the photo carries them, its IPTC place fields; then the map is moved to the photo.
#include "mainwindow/Window1.h"
#include "metadata/exiftool.h"
#include "platform/corelocation/CLLocationCoordinate2D.h"
#include "platform/framework/Application.h"
#include "platform/framework/Date.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/mapkit/MKMapView.h"

namespace {

// One IPTC query; a warning in exiftool's answer counts as no value.
QString askExiftool(const QString &start, const FolderItem &photo, const QString &options)
{
    QString value = exiftool::run(start, photo, options);
    if (text::indexOf(value, QStringLiteral("Warning")) >= 0) {
        value.clear();
    }
    Application::SleepCurrentThread(100);
    return value;
}

} // namespace

void Window1::getgpsinfo(std::int64_t row)
{
    const QString path = PhotoList()->Cell(int(row), 2);
    const FolderItem photo(path);
    candoreverse = false;

    DateTakenOn()->setText(QString());
    gpsaddress()->setText(QString());
    gpscountry()->setText(QString());
    gpslatitude()->setText(QString());
    gpslongitude()->setText(QString());
    gpsplace()->setText(QString());

    const std::shared_ptr<filecoord> record = getgpsinfofromfile(path);
    if (!record) {
        throw NilObjectException("The photo could not be read");
    }
    // What shows under "Taken On" is when the file was created, not the EXIF date of capture.
    const Date created = photo.creationDate();
    DateTakenOn()->setText(created.longDate() + QStringLiteral(" ") + created.longTime());

    picnote()->setText(record->notes);
    pickeywords()->setText(record->keywords);

    const bool hasLongitude = !text::isBlank(record->longitude);
    const bool hasLatitude = !text::isBlank(record->latitude);
    gpslongitude()->setText(hasLongitude ? record->longitude : QString());
    gpslatitude()->setText(hasLatitude ? record->latitude : QString());
    if (!hasLongitude || !hasLatitude) {
        return;
    }

    const double latitude = text::val(record->latitude);
    const double longitude = text::val(record->longitude);
    canaddpin = true;

    QString country;
    QString place;
    QString address;
    const FolderItem program = exiftool::program();
    if (program.exists()) {
        const QString start = exiftool::commandStart(program);
        country = askExiftool(start, photo, QStringLiteral(" -XMP-iptcCore:CreatorCountry -s -s -s"));
        place = askExiftool(start, photo, QStringLiteral(" -XMP-iptcCore:Location -s -s -s"));
        address = askExiftool(start, photo, QStringLiteral(" -XMP-iptcCore:CreatorAddress -s -s -s"));
    }

    if (text::isBlank(country) || text::isBlank(address)) {
        candoreverse = true;
    } else {
        candoreverse = false;
        gpscountry()->setText(country);
        gpsplace()->setText(place);
        gpsaddress()->setText(address);
    }

    if (!mapview) {
        throw NilObjectException("The map view is not set");
    }
    mapview->setRegion(CLLocationCoordinate2DMake(latitude, longitude), false);
    zoomtoregion();
}
