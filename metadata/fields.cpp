/*
 * Reads single values, the user comment and the orientation, from the properties of a photo's
 * first image. Each call opens the file anew, and a missing value ends in a default instead of an
 * exception.
 */
#include "mainwindow/Window1.h"

#include "platform/framework/Errors.h"
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"

QString Window1::getnotes(const QString &path)
{
    const FolderItem photo(path);
    // The try spans the opening of the file too, so an unreadable image, a missing Exif dictionary
    // and a failed lookup all end as empty notes.
    try {
        const auto source = CGImageSource::createWithFile(photo);
        const auto properties = source ? source->copyPropertiesAtIndex(0) : nullptr;
        if (!properties) {
            throw NilObjectException("No properties");
        }
        const auto exif = properties->lookupDictionary(kCGImagePropertyExifDictionary);
        if (!exif) {
            throw NilObjectException("No Exif properties");
        }
        return exif->text(kCGImagePropertyExifUserComment);
    } catch (...) {
        return {};
    }
}

QString Window1::getorientation(const QString &path)
{
    const FolderItem photo(path);
    const auto source = CGImageSource::createWithFile(photo);
    const auto properties = source ? source->copyPropertiesAtIndex(0) : nullptr;

    QString orientation;
    try {
        if (!properties) {
            throw NilObjectException("No properties");
        }
        orientation = properties->text(kCGImagePropertyOrientation);
    } catch (...) {
        // "1" matches neither test below, so a photo whose orientation cannot be read gives "no".
        orientation = QStringLiteral("1");
    }
    if (orientation.compare(QLatin1String("6"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("rotate270");
    }
    if (orientation.compare(QLatin1String("8"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("rotate90");
    }
    return QStringLiteral("no");
}
