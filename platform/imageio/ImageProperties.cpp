#include "platform/imageio/ImageProperties.h"

#include "platform/imageio/ImageDecoding.h"

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <QFile>
#include <QFileInfo>

#include <QSize>

#include <cmath>
#include <optional>
#include <vector>

namespace imageproperties
{

namespace
{

// exiv2 reports damaged files on stderr by default, and HEIC and CR3 need the BMFF reader.
void setUpExiv2()
{
    static const bool done = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true);
        return true;
    }();
    (void)done;
}

QString asText(const Exiv2::Exifdatum &datum)
{
    QString value = QString::fromStdString(datum.toString());
    // ASCII values carry their terminating NULs in some writers' files.
    while (value.endsWith(QChar(0))) {
        value.chop(1);
    }
    return value;
}

// Degrees, minutes and seconds as three rationals, into unsigned decimal degrees.
std::optional<double> degrees(const Exiv2::Exifdatum &datum)
{
    const long count = datum.count();
    if (count < 1) {
        return std::nullopt;
    }
    double result = 0.0;
    double scale = 1.0;
    for (long i = 0; i < count && i < 3; ++i) {
        const Exiv2::Rational part = datum.toRational(i);
        if (part.second == 0) {
            if (part.first == 0) {
                scale /= 60.0;
                continue; // an unset minute or second
            }
            return std::nullopt;
        }
        result += std::abs(double(part.first) / double(part.second)) * scale;
        scale /= 60.0;
    }
    if (!std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

void copyText(const Exiv2::ExifData &exif, const char *key, Dictionary &into, const QString &name)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end() && it->count() > 0) {
        into.setValue(name, asText(*it));
    }
}

std::shared_ptr<Dictionary> gpsDictionary(const Exiv2::ExifData &exif)
{
    auto gps = std::make_shared<Dictionary>();
    const auto coordinate = [&](const char *valueKey, const char *refKey, const QString &name,
                                const QString &refName) {
        const auto it = exif.findKey(Exiv2::ExifKey(valueKey));
        if (it != exif.end()) {
            if (const auto value = degrees(*it)) {
                gps->setValue(name, *value);
            }
        }
        copyText(exif, refKey, *gps, refName);
    };
    coordinate("Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", kCGImagePropertyGPSLatitude,
               kCGImagePropertyGPSLatitudeRef);
    coordinate("Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", kCGImagePropertyGPSLongitude,
               kCGImagePropertyGPSLongitudeRef);
    const auto altitude = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitude"));
    if (altitude != exif.end() && altitude->count() > 0) {
        const Exiv2::Rational r = altitude->toRational(0);
        if (r.second != 0) {
            gps->setValue(kCGImagePropertyGPSAltitude, double(r.first) / double(r.second));
        }
    }
    bool any = false;
    for (auto it = exif.begin(); it != exif.end(); ++it) {
        if (it->groupName() == "GPSInfo") {
            any = true;
            break;
        }
    }
    return any ? gps : nullptr;
}

std::shared_ptr<Dictionary> exifDictionary(const Exiv2::ExifData &exif)
{
    auto dictionary = std::make_shared<Dictionary>();
    const auto comment = exif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
    if (comment != exif.end()) {
        if (const auto *value = dynamic_cast<const Exiv2::CommentValue *>(&comment->value())) {
            QString text = QString::fromStdString(value->comment());
            while (text.endsWith(QChar(0))) {
                text.chop(1);
            }
            dictionary->setValue(kCGImagePropertyExifUserComment, text);
        }
    }
    copyText(exif, "Exif.Photo.DateTimeOriginal", *dictionary, kCGImagePropertyExifDateTimeOriginal);
    copyText(exif, "Exif.Photo.DateTimeDigitized", *dictionary, kCGImagePropertyExifDateTimeDigitized);
    bool any = dictionary->count() > 0;
    for (auto it = exif.begin(); !any && it != exif.end(); ++it) {
        any = it->groupName() == "Photo";
    }
    return any ? dictionary : nullptr;
}

std::optional<int> orientationOf(const Exiv2::ExifData &exif)
{
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() < 1) {
        return std::nullopt;
    }
    const long value = it->toLong(0);
    if (value < 1 || value > 8) {
        return std::nullopt;
    }
    return int(value);
}

std::shared_ptr<Dictionary> tiffDictionary(const Exiv2::ExifData &exif)
{
    auto dictionary = std::make_shared<Dictionary>();
    copyText(exif, "Exif.Image.ImageDescription", *dictionary, kCGImagePropertyTIFFImageDescription);
    copyText(exif, "Exif.Image.Artist", *dictionary, kCGImagePropertyTIFFArtist);
    copyText(exif, "Exif.Image.Copyright", *dictionary, kCGImagePropertyTIFFCopyright);
    copyText(exif, "Exif.Image.Make", *dictionary, kCGImagePropertyTIFFMake);
    copyText(exif, "Exif.Image.Model", *dictionary, kCGImagePropertyTIFFModel);
    copyText(exif, "Exif.Image.DateTime", *dictionary, kCGImagePropertyTIFFDateTime);
    if (const auto turn = orientationOf(exif)) {
        dictionary->setValue(kCGImagePropertyTIFFOrientation, *turn);
    }
    return dictionary->count() > 0 ? dictionary : nullptr;
}

// The Exif block of a HEIC's primary image through libheif, whose item locations hold where
// exiv2 0.27's own BMFF reader finds nothing (as in the files libheif itself writes).
bool readHeicExif(const QString &path, Exiv2::ExifData &exif, QSize &size)
{
    heif_context *context = heif_context_alloc();
    if (!context) {
        return false;
    }
    bool found = false;
    heif_image_handle *handle = nullptr;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) == 1) {
            const size_t length = heif_image_handle_get_metadata_size(handle, id);
            // A block is small; anything past a few megabytes is not an Exif block.
            if (length > 4 && length < (16u << 20)) {
                std::vector<Exiv2::byte> block(length);
                if (heif_image_handle_get_metadata(handle, id, block.data()).code == heif_error_Ok) {
                    // The block starts with the big-endian offset of the TIFF header after it.
                    const size_t offset = (size_t(block[0]) << 24) | (size_t(block[1]) << 16) |
                                          (size_t(block[2]) << 8) | size_t(block[3]);
                    if (offset < length - 4) {
                        Exiv2::ExifParser::decode(exif, block.data() + 4 + offset, long(length - 4 - offset));
                        found = true;
                    }
                }
            }
        }
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return found;
}

} // namespace

std::shared_ptr<Dictionary> readImage0(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0 || !info.isReadable()) {
        return nullptr;
    }
    setUpExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (image.get() == nullptr) {
            return nullptr;
        }
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        QSize size(image->pixelWidth(), image->pixelHeight());
        if (exif.empty() && imagedecoding::sniff(path) == imagedecoding::Kind::Heic) {
            readHeicExif(path, exif, size);
        }

        auto properties = std::make_shared<Dictionary>();
        if (size.width() > 0 && size.height() > 0) {
            properties->setValue(kCGImagePropertyPixelWidth, qint64(size.width()));
            properties->setValue(kCGImagePropertyPixelHeight, qint64(size.height()));
        }
        if (const auto turn = orientationOf(exif)) {
            properties->setValue(kCGImagePropertyOrientation, *turn);
        }
        if (auto gps = gpsDictionary(exif)) {
            properties->setDictionary(kCGImagePropertyGPSDictionary, std::move(gps));
        }
        if (auto photo = exifDictionary(exif)) {
            properties->setDictionary(kCGImagePropertyExifDictionary, std::move(photo));
        }
        if (auto tiff = tiffDictionary(exif)) {
            properties->setDictionary(kCGImagePropertyTIFFDictionary, std::move(tiff));
        }
        return properties;
    } catch (const Exiv2::AnyError &) {
        return nullptr;
    } catch (const std::exception &) {
        // exiv2 can also fail with the standard library's errors on hostile files.
        return nullptr;
    }
}

} // namespace imageproperties
