/*
 * Fills a filecoord by one of two routes, chosen by whether the image properties of the photo can
 * be read. With properties, the values come from their Exif, GPS and TIFF dictionaries and
 * exiftool adds the keywords; without them, exiftool is asked for position, notes and keywords,
 * one run per query. Inside both routes a failed value is caught close to where it is read, so
 * that it empties fields instead of ending the read.
 */
#include "mainwindow/Window1.h"
#include "metadata/coordinate.h"
#include "metadata/exiftool.h"

#include "platform/framework/Date.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Text.h"
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"

#include <QThread>

#include <climits>
#include <cmath>
#include <optional>

namespace
{

// Blocks the calling thread; 0.1 becomes 100 milliseconds, and a fraction of a millisecond is
// dropped.
void pauseSeconds(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000.0));
}

// A piece of the date text as a whole number, truncated toward zero.
int wholeNumber(const QString &piece)
{
    const double value = std::trunc(text::val(piece));
    // Converting a double outside the range of int is undefined behaviour, so such values become 0
    // before the cast. The negated form also catches NaN, for which both comparisons are false.
    if (!(value > double(INT_MIN) && value < double(INT_MAX))) {
        return 0;
    }
    return static_cast<int>(value);
}

// Turns a missing dictionary into an exception, so that the callers' catch blocks handle it like a
// failed lookup and no null pointer is dereferenced.
std::shared_ptr<Dictionary> required(const std::shared_ptr<Dictionary> &dictionary)
{
    if (!dictionary) {
        throw NilObjectException("No such properties");
    }
    return dictionary;
}

void exiftoolRoute(filecoord &record, const FolderItem &photo)
{
    const FolderItem tool = exiftool::program();
    const QString start = exiftool::commandStart(tool);
    if (!tool.exists()) {
        return;
    }
    // With a limit, the answer is a coordinate: kept only when it reads as one on the globe.
    const auto query = [&](QString &field, const QString &options, bool pauseFirst, bool onlyWhenNotBlank,
                           std::optional<double> limit) {
        // Each query has its own try, so a failing run clears only its own field and the later
        // queries still go ahead.
        try {
            if (pauseFirst) {
                pauseSeconds(0.1);
            }
            const QString answer = exiftool::run(start, photo, options);
            // An answer beyond the limit, such as 91 for a latitude, clears the field; one within
            // it must still pass the blank test below, because a blank text may read as the number
            // 0.
            if (limit && !coordinate::isOnTheGlobe(text::val(answer), *limit)) {
                field.clear();
            } else if (!onlyWhenNotBlank || !text::isBlank(answer)) {
                // The answer is stored as printed, not passed through coordinate::text. With the
                // format asked for below, 12.5 degrees reads "+12.500000".
                field = answer;
            }
        } catch (...) {
            field.clear();
        }
    };
    query(record.latitude, QStringLiteral("  -api CoordFormat='%+.6f' -exif:GPSLatitude -s -s -s"), false,
          true, coordinate::kLatitudeLimit);
    query(record.longitude, QStringLiteral("  -api CoordFormat='%+.6f' -exif:GPSLongitude -s -s -s"), true,
          true, coordinate::kLongitudeLimit);
    query(record.notes, QStringLiteral("  -usercomment -s -s -s"), true, true, std::nullopt);
    query(record.notes, QStringLiteral("  -usercomment -s -s -s"), true, true, std::nullopt);
    // Keywords are stored even when the answer is blank, unlike the queries above.
    query(record.keywords, QStringLiteral(" -keywords -s -s -s"), false, false, std::nullopt);
}

void imageioRoute(filecoord &record, const FolderItem &photo, const Dictionary &properties)
{
    const auto exif = properties.lookupDictionary(kCGImagePropertyExifDictionary);
    const auto gps = properties.lookupDictionary(kCGImagePropertyGPSDictionary);
    const auto tiff = properties.lookupDictionary(kCGImagePropertyTIFFDictionary);

    QString date;
    try {
        // If the conversion throws after the text was read, date still holds the stored text, and
        // that goes into the record. Without an Exif dictionary it stays empty.
        date = required(exif)->text(kCGImagePropertyExifDateTimeDigitized);
        if (!text::isBlank(date)) {
            const Date taken = Window1::sqldatetodate(date);
            date = taken.longDate() + QStringLiteral(" ") + taken.longTime();
        } else {
            date.clear();
        }
    } catch (...) {
    }
    record.datetaken = date;

    try {
        const auto position = required(gps);
        const QString longitude = position->text(kCGImagePropertyGPSLongitude);
        const QString latitude = position->text(kCGImagePropertyGPSLatitude);
        const QString longitudeRef = position->text(kCGImagePropertyGPSLongitudeRef);
        const QString latitudeRef = position->text(kCGImagePropertyGPSLatitudeRef);
        // The references are compared as stored, blanks included.
        const QString longitudePrefix =
            text::equals(longitudeRef, QStringLiteral("W")) ? QStringLiteral("-") : QString();
        const QString latitudePrefix =
            text::equals(latitudeRef, QStringLiteral("S")) ? QStringLiteral("-") : QString();
        // A coordinate off the globe is no coordinate, like a blank one.
        const double latitudeDegrees = text::val(latitude);
        const double longitudeDegrees = text::val(longitude);
        // Latitude and longitude stand or fall together: if either is blank or off the globe, both
        // are cleared. The test looks at the stored numbers, before the prefix for west or south
        // is put in front; 12.5 with "S" is written with "-" before it.
        if (!text::isBlank(longitude) && !text::isBlank(latitude) &&
            coordinate::isOnTheGlobe(latitudeDegrees, coordinate::kLatitudeLimit) &&
            coordinate::isOnTheGlobe(longitudeDegrees, coordinate::kLongitudeLimit)) {
            record.latitude = latitudePrefix + text::fromDouble(latitudeDegrees);
            record.longitude = longitudePrefix + text::fromDouble(longitudeDegrees);
        } else {
            record.latitude.clear();
            record.longitude.clear();
        }

        // The inner try blocks keep a missing TIFF or Exif dictionary away from the outer catch,
        // which would also clear the position already found.
        try {
            record.notes = required(tiff)->text(kCGImagePropertyTIFFImageDescription);
        } catch (...) {
            record.notes.clear();
        }
        // The TIFF description comes first; the Exif user comment is used only when that is blank
        // or could not be read.
        if (text::isBlank(record.notes)) {
            try {
                record.notes = required(exif)->text(kCGImagePropertyExifUserComment);
            } catch (...) {
                record.notes.clear();
            }
        }
        try {
            record.artist = required(tiff)->text(kCGImagePropertyTIFFArtist);
        } catch (...) {
            record.artist.clear();
        }
        try {
            record.copyright = required(tiff)->text(kCGImagePropertyTIFFCopyright);
        } catch (...) {
            record.copyright.clear();
        }
        try {
            const FolderItem tool = exiftool::program();
            if (tool.exists()) {
                record.keywords =
                    exiftool::run(exiftool::commandStart(tool), photo, QStringLiteral(" -keywords -s -s -s"));
            }
        } catch (...) {
            record.keywords.clear();
        }
    } catch (...) {
        // Reached when the GPS dictionary is missing or reading the position throws. The date was
        // stored before this block and is kept.
        record.latitude.clear();
        record.longitude.clear();
        record.notes.clear();
        record.keywords.clear();
    }
}

} // namespace

// Cuts the text at fixed positions and skips the separators without checking them. "2015:07:04
// 16:05:09" gives year 2015, month 7, day 4 and 16:05:09, and dashes in place of the colons would
// read the same.
Date Window1::sqldatetodate(const QString &value)
{
    Date date;
    date.setYear(wholeNumber(text::mid(value, 0, 4)));
    date.setMonth(wholeNumber(text::mid(value, 5, 2)));
    date.setDay(wholeNumber(text::mid(value, 8, 2)));
    date.setHour(wholeNumber(text::mid(value, 11, 2)));
    date.setMinute(wholeNumber(text::mid(value, 14, 2)));
    date.setSecond(wholeNumber(text::mid(value, 17, 2)));
    return date;
}

std::shared_ptr<filecoord> Window1::getgpsinfofromfile1(const QString &path)
{
    auto record = std::make_shared<filecoord>();
    const FolderItem photo(path);
    const auto source = CGImageSource::createWithFile(photo);
    if (!source) {
        throw NilObjectException("No image source for an empty path");
    }
    // No source at all is an error for the caller, but a source without properties is not: such a
    // file may still be readable by exiftool.
    const auto properties = source->copyPropertiesAtIndex(0);
    if (!properties) {
        // A file exiftool may not be handed gives an empty record, without the queries' pauses.
        if (exiftool::canRead(photo)) {
            exiftoolRoute(*record, photo);
        }
    } else {
        imageioRoute(*record, photo, *properties);
    }
    return record;
}
