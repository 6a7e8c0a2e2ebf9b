#include "platform/imageio/ImageDecoding.h"

#include "platform/imageio/HeifDecoding.h"
#include "platform/imageio/RawDecoding.h"

#include <exiv2/exiv2.hpp>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <array>

namespace imagedecoding {

const Limits &limits()
{
    static const Limits theLimits;
    return theLimits;
}

namespace {

bool hasRawEnding(const QString &path)
{
    static const std::array<const char *, 15> endings = {"cr2", "cr3", "nef", "nrw", "orf", "sr2", "arw",
                                                          "pef", "3fr", "mef", "raf", "rw2", "srw", "dng",
                                                          "mrw"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char *ending : endings) {
        if (suffix == QLatin1String(ending)) {
            return true;
        }
    }
    return false;
}

// Qt's allocation ceiling is process-wide; it is set once before the first Qt decode.
void applyQtLimit()
{
    static const bool done = [] {
        QImageReader::setAllocationLimit(limits().maxAllocationMB);
        return true;
    }();
    (void)done;
}

QString checkFile(const QString &path)
{
    QFileInfo info(path);
    if (!info.exists()) {
        return QStringLiteral("The file does not exist");
    }
    if (!info.isFile()) {
        return QStringLiteral("Not a file");
    }
    if (info.size() == 0) {
        return QStringLiteral("The file is empty");
    }
    if (info.size() > limits().maxFileBytes) {
        return QStringLiteral("The file is too large");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("The file cannot be read");
    }
    return {};
}

QString checkPixels(QSize size)
{
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    if (std::int64_t(size.width()) * size.height() > limits().maxPixels) {
        return QStringLiteral("The picture is too large (%1 x %2)").arg(size.width()).arg(size.height());
    }
    return {};
}

Result readWithQt(QImageReader &reader, QSize scaled = {})
{
    applyQtLimit();
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (QString why = checkPixels(size); !why.isEmpty()) {
        return Result::failure(why);
    }
    if (scaled.isValid() && scaled != size) {
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return Result::failure(reader.errorString());
    }
    return {image, {}};
}

Result decodeFullQt(const QString &path)
{
    QImageReader reader(path);
    return readWithQt(reader);
}

// The Exif thumbnail of a JPEG or TIFF (a small JPEG, or uncompressed), read through exiv2.
QImage exifThumbnail(const QString &path)
{
    try {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        if (image.get() == nullptr) {
            return {};
        }
        image->readMetadata();
        Exiv2::ExifThumbC thumb(image->exifData());
        Exiv2::DataBuf data = thumb.copy();
        if (data.size_ <= 0 || data.size_ > 16 * 1024 * 1024) {
            return {};
        }
        QByteArray bytes(reinterpret_cast<const char *>(data.pData_), int(data.size_));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        Result result = readWithQt(reader);
        return result.image;
    } catch (const Exiv2::AnyError &) {
        return {};
    } catch (const std::exception &) {
        return {};
    }
}

Result decodeThumbnailQt(const QString &path, Kind kind, int maxPixelSize, bool fromImageIfAbsent)
{
    if (kind == Kind::Jpeg || kind == Kind::Tiff) {
        QImage thumb = exifThumbnail(path);
        if (!thumb.isNull()) {
            return {fitInto(thumb, maxPixelSize), {}};
        }
    }
    if (!fromImageIfAbsent) {
        return Result::failure(QStringLiteral("The file holds no thumbnail"));
    }
    QImageReader reader(path);
    if (kind == Kind::Jpeg) {
        // The JPEG reader scales while it decodes (DCT scaling), far cheaper than a full decode.
        Result result = readWithQt(reader, fittedSize(reader.size(), maxPixelSize));
        if (result) {
            result.image = fitInto(result.image, maxPixelSize);
        }
        return result;
    }
    Result result = readWithQt(reader);
    if (result) {
        result.image = fitInto(result.image, maxPixelSize);
    }
    return result;
}

} // namespace

Kind sniff(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Kind::Unknown;
    }
    const QByteArray head = file.read(32);
    auto at = [&](int offset, const char *magic, int length) {
        return head.size() >= offset + length && head.mid(offset, length) == QByteArray(magic, length);
    };
    if (at(0, "\xFF\xD8\xFF", 3)) {
        return Kind::Jpeg;
    }
    if (at(0, "\x89PNG", 4)) {
        return Kind::Png;
    }
    if (at(0, "IIRO", 4) || at(0, "IIRS", 4) || at(0, "MMOR", 4) || at(0, "IIU\0", 4) ||
        at(0, "FUJIFILM", 8) || at(0, "\0MRM", 4)) {
        return Kind::Raw;
    }
    if (at(0, "II*\0", 4) || at(0, "MM\0*", 4)) {
        // Most raw types are TIFF-shaped; Qt's TIFF reader claims them and then fails.
        return hasRawEnding(path) ? Kind::Raw : Kind::Tiff;
    }
    if (at(4, "ftyp", 4)) {
        const QByteArray brand = head.mid(8, 4);
        if (brand == "crx ") {
            return Kind::Raw;
        }
        static const std::array<const char *, 8> heifBrands = {"heic", "heix", "heim", "heis",
                                                               "hevc", "hevx", "mif1", "msf1"};
        for (const char *heifBrand : heifBrands) {
            if (brand == heifBrand) {
                return Kind::Heic;
            }
        }
        return Kind::Unknown;
    }
    if (hasRawEnding(path)) {
        return Kind::Raw;
    }
    file.close();
    if (!QImageReader::imageFormat(path).isEmpty()) {
        return Kind::OtherQt;
    }
    return Kind::Unknown;
}

QSize fittedSize(QSize size, int maxPixelSize)
{
    if (maxPixelSize <= 0 || !size.isValid() || std::max(size.width(), size.height()) <= maxPixelSize) {
        return size;
    }
    if (size.width() >= size.height()) {
        const int h = std::max(1, int(std::lround(double(size.height()) * maxPixelSize / size.width())));
        return {maxPixelSize, h};
    }
    const int w = std::max(1, int(std::lround(double(size.width()) * maxPixelSize / size.height())));
    return {w, maxPixelSize};
}

QImage fitInto(const QImage &image, int maxPixelSize)
{
    const QSize target = fittedSize(image.size(), maxPixelSize);
    if (image.isNull() || target == image.size()) {
        return image;
    }
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Result decodeFull(const QString &path)
{
    if (QString why = checkFile(path); !why.isEmpty()) {
        return Result::failure(why);
    }
    switch (sniff(path)) {
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Tiff:
    case Kind::OtherQt:
        return decodeFullQt(path);
    case Kind::Heic:
        return heif::decodeFull(path);
    case Kind::Raw:
        return raw::decodeFull(path);
    case Kind::Unknown:
        break;
    }
    return Result::failure(QStringLiteral("The file is not a picture"));
}

Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent)
{
    if (QString why = checkFile(path); !why.isEmpty()) {
        return Result::failure(why);
    }
    switch (const Kind kind = sniff(path)) {
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Tiff:
    case Kind::OtherQt:
        return decodeThumbnailQt(path, kind, maxPixelSize, fromImageIfAbsent);
    case Kind::Heic:
        return heif::decodeThumbnail(path, maxPixelSize, fromImageIfAbsent);
    case Kind::Raw:
        return raw::decodeThumbnail(path, maxPixelSize, fromImageIfAbsent);
    case Kind::Unknown:
        break;
    }
    return Result::failure(QStringLiteral("The file is not a picture"));
}

} // namespace imagedecoding
