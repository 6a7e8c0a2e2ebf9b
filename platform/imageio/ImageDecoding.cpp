/*
 * Turns the path of a photo into a decoded picture or an error text. A path is opened once, its
 * kind is judged from its first bytes, its container is checked, and only then is it passed on: to
 * Qt's readers here, to the heif functions, or to the raw helper. An error found while opening or
 * checking ends the call before any decoder runs. Steps after opening work on that same opened
 * file through its pinned path, not on the caller's path. The Qt decodes share one routine, which
 * applies the pixel and plausibility limits.
 */
#include "platform/imageio/ImageDecoding.h"

#include "platform/imageio/HeifDecoding.h"
#include "platform/imageio/guards/ContainerChecks.h"
#include "platform/imageio/guards/RegularFile.h"
#include "platform/imageio/raw/RawProcess.h"

#include <exiv2/exiv2.hpp>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <array>

namespace imagedecoding
{

// Compares the part after the last dot, lower-cased: "a.b.NEF" gives "nef" and matches, while a
// name without a dot gives an empty suffix and matches nothing.
bool hasRawEnding(const QString &path)
{
    static const std::array<const char *, 15> endings = {"cr2", "cr3", "nef", "nrw", "orf",
                                                         "sr2", "arw", "pef", "3fr", "mef",
                                                         "raf", "rw2", "srw", "dng", "mrw"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char *ending : endings) {
        if (suffix == QLatin1String(ending)) {
            return true;
        }
    }
    return false;
}

namespace
{

// Qt's allocation ceiling is process-wide; it is set once before the first Qt decode.
void applyQtLimit()
{
    // The initialiser of a local static runs on the first call only, and threads arriving
    // meanwhile wait for it, so the limit is in place when any caller returns.
    static const bool done = [] {
        QImageReader::setAllocationLimit(limits().maxAllocationMB);
        return true;
    }();
    (void)done;
}

// The photo opened for decoding: a regular file of a size the decoders take, and its kind.
struct Opened {
    RegularFile file;
    Kind kind = Kind::Unknown;
    // Empty when the file opened and its size is accepted; kind may still be Unknown then.
    QString error;
};

// The tests run from the surest to the weakest: signatures in the content, then the name, then
// Qt's own probing. The path serves only for its ending; bytes come from head or from the opened
// file.
Kind sniffHead(const QByteArray &head, const QString &path, const RegularFile &file)
{
    // The explicit length lets a signature contain NUL bytes, as "II*\0" does. A head too short
    // for the signature simply does not match.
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
    // An ISO-BMFF file starts with a four-byte box length, then "ftyp", then the major brand in
    // bytes 8 to 11. Only that brand is compared, and an unlisted one ends as Unknown without the
    // name or Qt being asked.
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
    // No signature matched, so here the name alone decides, and before Qt is asked.
    if (hasRawEnding(path)) {
        return Kind::Raw;
    }
    if (!QImageReader::imageFormat(file.pinnedPath()).isEmpty()) {
        return Kind::OtherQt;
    }
    return Kind::Unknown;
}

Opened openPhoto(const QString &path)
{
    Opened opened;
    opened.file = RegularFile::open(path, &opened.error);
    if (!opened.file.isOpen()) {
        return opened;
    }
    // The size is settled before anything is read; a file of exactly maxFileBytes is still
    // accepted.
    if (opened.file.size() == 0) {
        opened.error = QStringLiteral("The file is empty");
    } else if (opened.file.size() > limits().maxFileBytes) {
        opened.error = QStringLiteral("The file is too large");
    } else {
        // 32 bytes are enough for each signature test, the furthest of which ends at byte 12.
        opened.kind = sniffHead(opened.file.readAt(0, 32), path, opened.file);
    }
    return opened;
}

// Lets the structure checks read an opened file. It keeps a reference only, so the file must
// outlive it; the callers build it as a temporary for a single layoutOf call.
class FileSource : public checks::Source
{
  public:
    explicit FileSource(const RegularFile &file) : m_file(file) {}
    std::int64_t size() const override { return m_file.size(); }
    QByteArray readAt(std::int64_t offset, int length) const override
    {
        return m_file.readAt(offset, length);
    }

  private:
    const RegularFile &m_file;
};

// The structure check for what is handed to Qt or a library; an unchecked kind passes.
checks::Layout layoutOf(const checks::Source &source, Kind kind)
{
    switch (kind) {
    case Kind::Jpeg:
        return checks::checkJpeg(source);
    case Kind::Png:
        return checks::checkPng(source);
    case Kind::Tiff:
        return checks::checkTiff(source);
    case Kind::Heic:
        return checks::checkBmff(source);
    case Kind::Raw: {
        // Bytes 4 to 11 hold the box type and brand together. Other raw files, and heads shorter
        // than 12 bytes, get the default layout.
        const QByteArray head = source.readAt(0, 12);
        // CR3 is ISO-BMFF; LibRaw's parser of it trusts every box size.
        return head.mid(4, 8) == "ftypcrx " ? checks::checkBmff(source) : checks::Layout{};
    }
    case Kind::OtherQt:
    case Kind::Unknown:
        break;
    }
    return {};
}

// An empty text means the size is accepted. An invalid or empty size also passes, since there is
// nothing to measure yet.
QString checkPixels(QSize size)
{
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    // Widening before the multiplication keeps large sides from overflowing int: 100000 x 100000
    // is 10,000,000,000. With the default limit 15000 x 10000 just passes and 15001 x 10000 does
    // not.
    if (std::int64_t(size.width()) * size.height() > limits().maxPixels) {
        return QStringLiteral("The picture is too large (%1 x %2)").arg(size.width()).arg(size.height());
    }
    return {};
}

// Decodes with Qt, at scaled when that is given (JPEG scales while decoding), after checking
// that the picture fits both the pixel limit and what a file of fileBytes can plausibly hold.
Result readWithQt(QImageReader &reader, const checks::Layout &layout, std::int64_t fileBytes,
                  QSize scaled = {})
{
    applyQtLimit();
    // Keeps the picture as stored, as decodeFull and decodeThumbnail promise.
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (QString why = checkPixels(size); !why.isEmpty()) {
        return Result::failure(why);
    }
    // A default QSize is invalid, so leaving scaled out means a full-size decode, as does asking
    // for the picture's own size.
    const bool scaling = scaled.isValid() && scaled != size;
    // JPEG's scaled decoding goes down to an eighth of each side at most.
    const QSize decoded = scaling ? scaled.expandedTo(size / 8) : size;
    if (QString why = checks::checkPlausible(layout, decoded, fileBytes); !why.isEmpty()) {
        return Result::failure(why);
    }
    if (scaling) {
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return Result::failure(reader.errorString());
    }
    return {image, {}};
}

Result decodeFullQt(const Opened &opened, const checks::Layout &layout)
{
    // The reader gets the pinned path, so it reads the very file whose layout was checked.
    QImageReader reader(opened.file.pinnedPath());
    return readWithQt(reader, layout, opened.file.size());
}

// The Exif thumbnail of a JPEG or TIFF (a small JPEG, or uncompressed), read through exiv2.
QImage exifThumbnail(const RegularFile &file)
{
    // Each failure in here ends as a null image, which the caller takes as "no stored thumbnail"
    // and not as an error of the photo.
    try {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(file.pinnedPath()).constData()));
        if (image.get() == nullptr) {
            return {};
        }
        image->readMetadata();
        Exiv2::ExifThumbC thumb(image->exifData());
        Exiv2::DataBuf data = thumb.copy();
        // Covers a photo without a thumbnail, whose data is empty, and bounds the size so that the
        // int conversion below keeps its value.
        if (data.size_ <= 0 || data.size_ > 16 * 1024 * 1024) {
            return {};
        }
        // Copies the data out of exiv2's buffer. The QBuffer below reads from these bytes, so they
        // must outlive the reader.
        QByteArray bytes(reinterpret_cast<const char *>(data.pData_), int(data.size_));
        const checks::BytesSource source(bytes);
        // Only a JPEG thumbnail has a container to check; an uncompressed one goes on with the
        // default layout.
        const checks::Layout layout =
            bytes.startsWith("\xFF\xD8") ? checks::checkJpeg(source) : checks::Layout{};
        if (!layout.ok()) {
            return {};
        }
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        Result result = readWithQt(reader, layout, bytes.size());
        return result.image;
    } catch (const Exiv2::AnyError &) {
        return {};
    } catch (const std::exception &) {
        return {};
    }
}

Result decodeThumbnailQt(const Opened &opened, const checks::Layout &layout, int maxPixelSize,
                         bool fromImageIfAbsent)
{
    const Kind kind = opened.kind;
    // Only these two kinds are searched for a stored thumbnail. A PNG or OtherQt file therefore
    // fails below unless fromImageIfAbsent is set.
    if (kind == Kind::Jpeg || kind == Kind::Tiff) {
        QImage thumb = exifThumbnail(opened.file);
        if (!thumb.isNull()) {
            return {fitInto(thumb, maxPixelSize), {}};
        }
    }
    if (!fromImageIfAbsent) {
        return Result::failure(QStringLiteral("The file holds no thumbnail"));
    }
    QImageReader reader(opened.file.pinnedPath());
    if (kind == Kind::Jpeg) {
        // The JPEG reader scales while it decodes (DCT scaling), far cheaper than a full decode.
        Result result =
            readWithQt(reader, layout, opened.file.size(), fittedSize(reader.size(), maxPixelSize));
        if (result) {
            // Fits what the reader actually returned, so the limit does not rest on its having
            // scaled exactly.
            result.image = fitInto(result.image, maxPixelSize);
        }
        return result;
    }
    // The other kinds are decoded at full size, under the full-size limits, and scaled down
    // afterwards.
    Result result = readWithQt(reader, layout, opened.file.size());
    if (result) {
        result.image = fitInto(result.image, maxPixelSize);
    }
    return result;
}

} // namespace

Kind sniff(const QString &path)
{
    // The temporary file lives until the whole call has returned; a path that does not open gives
    // Unknown.
    return sniff(RegularFile::open(path), path);
}

Kind sniff(const RegularFile &file, const QString &name)
{
    return file.isOpen() ? sniffHead(file.readAt(0, 32), name, file) : Kind::Unknown;
}

namespace
{

// The photo opened and its structure checked, ready for a decoder; error says why it is not.
struct Checked {
    Opened opened;
    checks::Layout layout;
    QString error;
};

Checked openChecked(const QString &path)
{
    // A file that failed to open or has a refused size returns early, so layoutOf never reads from
    // it.
    Checked checked{openPhoto(path), {}, {}};
    if (!checked.opened.error.isEmpty()) {
        checked.error = checked.opened.error;
        return checked;
    }
    checked.layout = layoutOf(FileSource(checked.opened.file), checked.opened.kind);
    if (!checked.layout.ok()) {
        checked.error = checked.layout.error;
    }
    return checked;
}

} // namespace

bool structureHolds(const QString &path)
{
    return openChecked(path).error.isEmpty();
}

bool structureHolds(const RegularFile &file, Kind kind)
{
    // Repeats the size rules of openPhoto, because this file was opened by the caller and has not
    // passed through there.
    return file.isOpen() && file.size() > 0 && file.size() <= limits().maxFileBytes &&
           layoutOf(FileSource(file), kind).ok();
}

Result decodeJpegBytes(const QByteArray &jpeg, int maxPixelSize)
{
    // QBuffer needs a non-const array. The copy shares its data with the argument until one of
    // them is written to.
    QByteArray bytes = jpeg;
    const checks::BytesSource source(bytes);
    const checks::Layout layout = checks::checkJpeg(source);
    if (!layout.ok()) {
        return Result::failure(layout.error);
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    Result result = readWithQt(reader, layout, bytes.size(), fittedSize(reader.size(), maxPixelSize));
    if (result) {
        result.image = fitInto(result.image, maxPixelSize);
    }
    return result;
}

bool fitForRawTools(const QString &path)
{
    const Checked checked = openChecked(path);
    // The raw helper's record of earlier overruns is consulted only once the file has opened and
    // passed its check.
    return checked.error.isEmpty() && !raw::helper::overranBefore(checked.opened.file);
}

Result decodeFull(const QString &path)
{
    const Checked checked = openChecked(path);
    if (!checked.error.isEmpty()) {
        return Result::failure(checked.error);
    }
    const Opened &opened = checked.opened;
    const checks::Layout &layout = checked.layout;
    switch (opened.kind) {
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Tiff:
    case Kind::OtherQt:
        return decodeFullQt(opened, layout);
    case Kind::Heic:
        return heif::decodeFull(opened.file.pinnedPath());
    case Kind::Raw:
        // A full decode has no size to fit, hence the 0. The helper is given the opened file
        // itself, where heif gets its pinned path.
        return raw::helper::run(opened.file, {raw::helper::Mode::Full, 0, false});
    case Kind::Unknown:
        break;
    }
    // Reached by the Unknown kind, which openChecked lets through without an error.
    return Result::failure(QStringLiteral("The file is not a picture"));
}

Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent)
{
    const Checked checked = openChecked(path);
    if (!checked.error.isEmpty()) {
        return Result::failure(checked.error);
    }
    const Opened &opened = checked.opened;
    const checks::Layout &layout = checked.layout;
    switch (opened.kind) {
    case Kind::Jpeg:
    case Kind::Png:
    case Kind::Tiff:
    case Kind::OtherQt:
        return decodeThumbnailQt(opened, layout, maxPixelSize, fromImageIfAbsent);
    case Kind::Heic:
        // Both this and the raw helper take over the size limit and the choice of falling back to
        // the image, so no fitting is done here.
        return heif::decodeThumbnail(opened.file.pinnedPath(), maxPixelSize, fromImageIfAbsent);
    case Kind::Raw:
        return raw::helper::run(opened.file, {raw::helper::Mode::Thumbnail, maxPixelSize, fromImageIfAbsent});
    case Kind::Unknown:
        break;
    }
    return Result::failure(QStringLiteral("The file is not a picture"));
}

} // namespace imagedecoding
