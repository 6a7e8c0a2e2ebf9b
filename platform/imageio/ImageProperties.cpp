#include "platform/imageio/ImageProperties.h"

#include "platform/imageio/ImageDecoding.h"
#include "platform/imageio/raw/RawProcess.h"

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <QFile>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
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

// One rational of a GPS value. The GPS tags store unsigned 32-bit numerators and denominators,
// which exiv2's signed view of them would turn negative past 2^31.
std::optional<double> rationalAt(const Exiv2::Exifdatum &datum, long index, bool *unset = nullptr)
{
    double numerator = 0.0;
    double denominator = 0.0;
    if (const auto *value = dynamic_cast<const Exiv2::URationalValue *>(&datum.value())) {
        if (index < 0 || std::size_t(index) >= value->value_.size()) {
            return std::nullopt;
        }
        numerator = double(value->value_[std::size_t(index)].first);
        denominator = double(value->value_[std::size_t(index)].second);
    } else {
        const Exiv2::Rational part = datum.toRational(index);
        numerator = std::abs(double(part.first));
        denominator = std::abs(double(part.second));
    }
    if (unset) {
        *unset = numerator == 0.0 && denominator == 0.0;
    }
    if (denominator == 0.0) {
        return std::nullopt;
    }
    return numerator / denominator;
}

// Degrees, minutes and seconds as three rationals, into unsigned decimal degrees. A 0/0 minute or
// second is one that was never set and counts as 0; degrees of 0/0 are no value at all, as in the
// blank GPS block a camera writes without a fix.
std::optional<double> degrees(const Exiv2::Exifdatum &datum)
{
    const long count = datum.count();
    if (count < 1) {
        return std::nullopt;
    }
    double result = 0.0;
    double scale = 1.0;
    for (long i = 0; i < count && i < 3; ++i) {
        bool unset = false;
        const std::optional<double> part = rationalAt(datum, i, &unset);
        if (!part) {
            if (unset && i > 0) {
                scale /= 60.0;
                continue;
            }
            return std::nullopt;
        }
        result += *part * scale;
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
        if (const auto metres = rationalAt(*altitude, 0)) {
            gps->setValue(kCGImagePropertyGPSAltitude, *metres);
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

using imagedecoding::RegularFile;

// The name through which a library opens the file: the descriptor's, which stays this very file
// whatever the path names meanwhile.
std::string libraryPath(const RegularFile &file)
{
    return QFile::encodeName(file.pinnedPath()).toStdString();
}

// The CRC-32 of PNG chunks (ISO 3309, as zlib computes it).
quint32 crc32(const char *data, std::size_t size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c = table[(c ^ quint8(data[i])) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// Whether every chunk of a PNG that can carry Exif (eXIf, and the text chunks that hold it as a
// "Raw profile") has the checksum it should. exiv2 does not look at the checksums, and the data of
// a chunk whose checksum fails is damaged, so its Exif is not to be believed.
bool pngMetadataIntact(const RegularFile &file)
{
    static const std::array<QByteArray, 4> carriers = {QByteArray("eXIf"), QByteArray("zTXt"),
                                                       QByteArray("tEXt"), QByteArray("iTXt")};
    qint64 at = 8;
    while (at + 12 <= file.size()) {
        const QByteArray header = file.readAt(at, 8);
        if (header.size() < 8) {
            return false;
        }
        const quint32 length = (quint32(quint8(header[0])) << 24) | (quint32(quint8(header[1])) << 16) |
                               (quint32(quint8(header[2])) << 8) | quint32(quint8(header[3]));
        const QByteArray type = header.mid(4, 4);
        if (type == "IEND") {
            break;
        }
        if (std::find(carriers.begin(), carriers.end(), type) != carriers.end()) {
            // Metadata chunks are small; one past a few megabytes is no metadata exiv2 takes either.
            if (length > (16u << 20)) {
                return false;
            }
            const QByteArray body = file.readAt(at + 4, qint64(length) + 8);
            if (body.size() != qsizetype(length) + 8) {
                return false;
            }
            const quint32 crc = crc32(body.constData(), std::size_t(length) + 4);
            const quint32 stored =
                (quint32(quint8(body[length + 4])) << 24) | (quint32(quint8(body[length + 5])) << 16) |
                (quint32(quint8(body[length + 6])) << 8) | quint32(quint8(body[length + 7]));
            if (crc != stored) {
                return false;
            }
        }
        at += 12 + qint64(length);
    }
    return true;
}

struct HeifContextFree {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HeifHandleRelease {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
using HeifContext = std::unique_ptr<heif_context, HeifContextFree>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifHandleRelease>;

// The Exif block and the size of a HEIC's primary image through libheif, whose item locations
// hold where exiv2 0.27's own BMFF reader finds nothing (as in the files libheif itself writes).
// A block that exiv2 cannot parse leaves exif empty. False when libheif cannot open the file.
bool readHeic(const RegularFile &file, Exiv2::ExifData &exif, QSize &size)
{
    // The context holds the file open: it and the handle are released on every way out.
    HeifContext context(heif_context_alloc());
    if (!context || heif_context_read_from_file(context.get(), libraryPath(file).c_str(), nullptr).code !=
                        heif_error_Ok) {
        return false;
    }
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok || !primary) {
        return false;
    }
    const HeifHandle handle(primary);
    size = QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &id, 1) != 1) {
        return true;
    }
    const size_t length = heif_image_handle_get_metadata_size(handle.get(), id);
    // A block is small; anything past a few megabytes is not an Exif block.
    if (length <= 4 || length >= (16u << 20)) {
        return true;
    }
    std::vector<Exiv2::byte> block(length);
    if (heif_image_handle_get_metadata(handle.get(), id, block.data()).code != heif_error_Ok) {
        return true;
    }
    // The block starts with the big-endian offset of the TIFF header after it.
    const size_t offset =
        (size_t(block[0]) << 24) | (size_t(block[1]) << 16) | (size_t(block[2]) << 8) | size_t(block[3]);
    if (offset >= length - 4) {
        return true;
    }
    try {
        Exiv2::ExifParser::decode(exif, block.data() + 4 + offset, long(length - 4 - offset));
    } catch (const Exiv2::AnyError &) {
        exif.clear();
    } catch (const std::exception &) {
        exif.clear();
    }
    return true;
}

// The size of the picture as its decoder sees it from the headers alone, or none when no decoder
// takes the file: whether the file is an image at all when its metadata could not be read.
std::optional<QSize> pictureSize(const RegularFile &file, imagedecoding::Kind kind)
{
    using imagedecoding::Kind;
    // A damaged container is handed to no library, as the decoders hand it to none.
    if (!imagedecoding::structureHolds(file, kind)) {
        return std::nullopt;
    }
    switch (kind) {
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Tiff:
    case Kind::OtherQt: {
        QImageReader reader(file.pinnedPath());
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (reader.canRead() && size.isValid() && !size.isEmpty()) {
            return size;
        }
        return std::nullopt;
    }
    case Kind::Raw: {
        // LibRaw's parsers can loop for ever on a damaged file, so it only ever runs in the helper
        // program, under its time limit; LibRaw reading the file's flip is proof enough that it
        // takes the file, and its size then stays unknown. (The helper refuses at once a file it
        // ran out of time on before.)
        int orientation = 0;
        (void)imagedecoding::raw::helper::run(file, {imagedecoding::raw::helper::Mode::Orientation, 0, false},
                                              &orientation);
        if (orientation == 0) {
            return std::nullopt;
        }
        return QSize();
    }
    case Kind::Heic: // libheif tells while the Exif block is read
    case Kind::Unknown:
        break;
    }
    return std::nullopt;
}

void addMetadata(Dictionary &properties, const Exiv2::ExifData &exif)
{
    if (const auto turn = orientationOf(exif)) {
        properties.setValue(kCGImagePropertyOrientation, *turn);
    }
    if (auto gps = gpsDictionary(exif)) {
        properties.setDictionary(kCGImagePropertyGPSDictionary, std::move(gps));
    }
    if (auto photo = exifDictionary(exif)) {
        properties.setDictionary(kCGImagePropertyExifDictionary, std::move(photo));
    }
    if (auto tiff = tiffDictionary(exif)) {
        properties.setDictionary(kCGImagePropertyTIFFDictionary, std::move(tiff));
    }
}

} // namespace

std::shared_ptr<Dictionary> readImage0(const QString &path)
{
    // Only a regular file is read (a FIFO blocks its reader for ever, a device never ends), and an
    // empty one holds no image.
    const RegularFile file = RegularFile::open(path);
    if (!file.isOpen() || file.size() == 0) {
        return nullptr;
    }
    setUpExiv2();
    // The kind is only needed when exiv2 found nothing, so most photos are not sniffed.
    std::optional<imagedecoding::Kind> sniffed;
    const auto kind = [&] {
        if (!sniffed) {
            sniffed = imagedecoding::sniff(file, path);
        }
        return *sniffed;
    };

    Exiv2::ExifData exif;
    QSize size;
    bool metadataRead = false;
    try {
        auto image = Exiv2::ImageFactory::open(libraryPath(file));
        if (image.get() != nullptr) {
            image->readMetadata();
            exif = image->exifData();
            size = QSize(image->pixelWidth(), image->pixelHeight());
            metadataRead = true;
        }
    } catch (const Exiv2::AnyError &) {
        exif.clear();
    } catch (const std::exception &) {
        // exiv2 can also fail with the standard library's errors on hostile files.
        exif.clear();
    }
    if (!exif.empty() && file.readAt(0, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8) &&
        !pngMetadataIntact(file)) {
        exif.clear();
    }
    if (exif.empty() && kind() == imagedecoding::Kind::Heic) {
        metadataRead = readHeic(file, exif, size) || metadataRead;
    }
    // Damaged metadata does not make a file whose picture decodes any less of a photo: its
    // unreadable metadata is simply absent.
    if (!metadataRead) {
        const std::optional<QSize> probed = pictureSize(file, kind());
        if (!probed) {
            return nullptr;
        }
        size = *probed;
    }

    const auto withSize = [&size] {
        auto properties = std::make_shared<Dictionary>();
        if (size.width() > 0 && size.height() > 0) {
            properties->setValue(kCGImagePropertyPixelWidth, qint64(size.width()));
            properties->setValue(kCGImagePropertyPixelHeight, qint64(size.height()));
        }
        return properties;
    };
    auto properties = withSize();
    try {
        addMetadata(*properties, exif);
    } catch (const Exiv2::AnyError &) {
        // Values that exiv2 parsed but cannot convert: the photo keeps its size only.
        properties = withSize();
    } catch (const std::exception &) {
        properties = withSize();
    }
    return properties;
}

} // namespace imageproperties
