#include "mainwindow/Window1.h"
#include "metadata/coordinate.h"
#include "metadata/exiftool.h"

#include "platform/framework/Errors.h"
#include "platform/framework/Shell.h"
#include "platform/framework/Text.h"
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"

namespace
{

// One coordinate as coordinate text, or empty text when the value or its reference is missing or
// the value lies beyond limit.
QString coordinateText(const std::shared_ptr<Dictionary> &gps, const QString &valueKey, const QString &refKey,
                       const QString &negativeRef, double limit)
{
    QString result;
    try {
        if (!gps) {
            throw NilObjectException("No GPS properties");
        }
        double degrees = text::val(gps->text(valueKey));
        // The reference gives the sign: "33.5" with "S" becomes -33.5. Blanks around the reference
        // are trimmed first, so " S" counts as well.
        if (text::equals(text::trim(gps->text(refKey)), negativeRef)) {
            degrees = -degrees;
        }
        // The limit holds for both signs, so the test can follow the negation: 91 with "S" is -91,
        // beyond 90, and ends as empty text.
        if (!coordinate::isOnTheGlobe(degrees, limit)) {
            throw NilObjectException("No coordinate");
        }
        result = coordinate::text(degrees);
    } catch (...) {
        result.clear();
    }
    return result;
}

} // namespace

std::shared_ptr<filecoord> Window1::getgpsinfofromfile(const QString &path)
{
    auto record = std::make_shared<filecoord>();

    const FolderItem photo(path);
    const auto source = CGImageSource::createWithFile(photo);
    const auto properties = source ? source->copyPropertiesAtIndex(0) : nullptr;

    // Stands outside the try blocks, so a missing resources folder makes the whole read throw,
    // even for a photo without keywords.
    const FolderItem tool = exiftool::program();
    const QString commandStart = exiftool::commandStart(tool);

    if (!properties) {
        throw NilObjectException("The file cannot be read as an image: " + path.toStdString());
    }
    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    const auto exif = properties->lookupDictionary(kCGImagePropertyExifDictionary);

    record->latitude = coordinateText(gps, kCGImagePropertyGPSLatitude, kCGImagePropertyGPSLatitudeRef,
                                      QStringLiteral("S"), coordinate::kLatitudeLimit);
    record->longitude = coordinateText(gps, kCGImagePropertyGPSLongitude, kCGImagePropertyGPSLongitudeRef,
                                       QStringLiteral("W"), coordinate::kLongitudeLimit);

    try {
        if (!exif) {
            throw NilObjectException("No Exif properties");
        }
        record->notes = exif->text(kCGImagePropertyExifUserComment);
    } catch (...) {
        record->notes.clear();
    }

    // Keywords are optional: without the program, or when the run throws, the rest of the record
    // is still returned.
    try {
        if (tool.exists()) {
            record->keywords = exiftool::run(commandStart, photo, QStringLiteral(" -keywords -s -s -s"));
        }
    } catch (...) {
        record->keywords.clear();
    }
    return record;
}
