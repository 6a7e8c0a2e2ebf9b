/*
 * Walks the outer structure of PNG, JPEG, TIFF and box-based files to find lengths that run past
 * the end of the file, and estimates the memory a decode will need. Each format check reads small
 * pieces through a Source and returns a Layout holding an error or whatever size and cost it could
 * learn. checkPlausible then weighs that cost, for the size about to be decoded, against the size
 * of the file. The checks do not decode pixels, and offsets are kept in 64 bits so that sums of
 * 32-bit fields do not wrap.
 */
#include "platform/imageio/guards/ContainerChecks.h"

#include <QtEndian>

#include <algorithm>

namespace imagedecoding::checks
{

namespace
{

const QString kPastTheEnd = QStringLiteral("The file is damaged: it declares more data than it holds");

// The caller must have made sure that four bytes exist from at on; nothing is checked here.
std::uint32_t be32(const QByteArray &b, int at)
{
    return qFromBigEndian<std::uint32_t>(b.constData() + at);
}
std::uint16_t be16(const QByteArray &b, int at)
{
    return qFromBigEndian<std::uint16_t>(b.constData() + at);
}

Layout failure(const QString &why)
{
    Layout layout;
    layout.error = why;
    return layout;
}

// TIFF reads in the file's own byte order.
struct TiffReader {
    const Source &source;
    bool little = true;
    // A short read gives 0 and clears ok, and no read sets it again. A caller can therefore make a
    // run of reads and test ok once at the end.
    std::uint32_t u16(std::int64_t at, bool *ok) const
    {
        const QByteArray b = source.readAt(at, 2);
        *ok = *ok && b.size() == 2;
        return b.size() == 2 ? (little ? qFromLittleEndian<std::uint16_t>(b.constData())
                                       : qFromBigEndian<std::uint16_t>(b.constData()))
                             : 0;
    }
    std::uint32_t u32(std::int64_t at, bool *ok) const
    {
        const QByteArray b = source.readAt(at, 4);
        *ok = *ok && b.size() == 4;
        return b.size() == 4 ? (little ? qFromLittleEndian<std::uint32_t>(b.constData())
                                       : qFromBigEndian<std::uint32_t>(b.constData()))
                             : 0;
    }
};

int tiffTypeSize(std::uint32_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // BYTE ASCII SBYTE UNDEFINED
    case 3:
    case 8:
        return 2; // SHORT SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
        return 4; // LONG SLONG FLOAT IFD
    case 5:
    case 10:
    case 12:
        return 8; // RATIONAL SRATIONAL DOUBLE
    default:
        // An unknown type has size 0, so checkTiff sees no bytes to bounds-check and skips the
        // entry's value instead of rejecting the file.
        return 0;
    }
}

// Encoders write about ten scans for a progressive JPEG; a few hundred is already absurd.
constexpr int kMaxScans = 256;

// The scans of a JPEG from the first scan header at `at` on: the markers between the entropy-coded
// segments are found by their 0xFF byte that is neither stuffing (0xFF00) nor a restart marker.
int countScans(const Source &source, std::int64_t at)
{
    const std::int64_t end = source.size();
    int scans = 0;
    bool inScan = false;
    constexpr int kWindow = 1 << 16;
    // Counting stops at 257, which is enough to show that the limit is exceeded and keeps a file
    // full of tiny scans from being walked to its end.
    while (at < end && scans <= kMaxScans) {
        if (!inScan) {
            const QByteArray marker = source.readAt(at, 4);
            if (marker.size() < 2 || std::uint8_t(marker[0]) != 0xFF) {
                break;
            }
            const std::uint8_t code = std::uint8_t(marker[1]);
            if (code == 0xFF) {
                ++at; // fill byte
                continue;
            }
            if (code == 0xD9 || marker.size() < 4) {
                break;
            }
            const std::int64_t length = (std::uint8_t(marker[2]) << 8) | std::uint8_t(marker[3]);
            if (code == 0xDA) {
                ++scans;
                inScan = true;
            }
            // The length counts its own two bytes but not the two marker bytes. After a scan
            // header this lands on the first entropy-coded byte.
            at += 2 + length;
            continue;
        }
        const QByteArray window = source.readAt(at, kWindow);
        if (window.size() < 2) {
            break;
        }
        qsizetype i = 0;
        // Stops one short of the window's end because each test needs a pair. With no marker in
        // 65536 bytes, at moves on by 65535, so a 0xFF in the last byte is read again together
        // with its successor.
        for (; i + 1 < window.size(); ++i) {
            if (std::uint8_t(window[i]) == 0xFF) {
                const std::uint8_t next = std::uint8_t(window[i + 1]);
                // In the bytes 12 FF 00 FF D3 FF C4 the stuffing at index 1 and the restart marker
                // at index 3 are passed over, and the search stops at index 5. A following 0xFF is
                // passed over too, since the last one of a run is the one that carries the code.
                if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) {
                    break;
                }
            }
        }
        at += i;
        if (i + 1 < window.size()) {
            inScan = false;
        }
    }
    return scans;
}

} // namespace

QByteArray BytesSource::readAt(std::int64_t offset, int length) const
{
    // Reads outside the data give an empty array and reads across the end a shortened one: 4 bytes
    // at offset 8 of 10 return 2. Callers have to compare the size they got with the size they
    // asked for.
    if (offset < 0 || length <= 0 || offset >= m_bytes.size()) {
        return {};
    }
    return m_bytes.mid(qsizetype(offset), length);
}

Layout checkPng(const Source &source)
{
    const std::int64_t end = source.size();
    // The chunks begin after the eight signature bytes, which are not examined here.
    std::int64_t at = 8;
    Layout layout;
    bool first = true;
    while (at < end) {
        const QByteArray head = source.readAt(at, 8);
        if (head.size() < 8) {
            return failure(kPastTheEnd);
        }
        const std::uint32_t length = be32(head, 0);
        // The format caps a chunk at 2^31 - 1 bytes; with its length, type and CRC it must fit.
        if (length > 0x7FFFFFFFu || at + 12 + std::int64_t(length) > end) {
            return failure(kPastTheEnd);
        }
        const QByteArray type = head.mid(4, 4);
        if (first) {
            if (type != "IHDR" || length != 13) {
                return failure(QStringLiteral("The file is damaged: it does not start with a PNG header"));
            }
            const QByteArray ihdr = source.readAt(at + 8, 13);
            if (ihdr.size() < 13) {
                return failure(kPastTheEnd);
            }
            // The fields are unsigned 32-bit values; without the cap, one above 2^31 - 1 would
            // turn into a negative size.
            layout.size = QSize(int(std::min<std::uint32_t>(be32(ihdr, 0), 0x7FFFFFFF)),
                                int(std::min<std::uint32_t>(be32(ihdr, 4), 0x7FFFFFFF)));
            // Byte 8 of the header is the bit depth. 16-bit samples are costed as four channels of
            // two bytes, all else as four of one.
            layout.bytesPerPixel = std::uint8_t(ihdr[8]) == 16 ? 8 : 4;
            first = false;
        }
        // Length, type and CRC take four bytes each, so the header chunk at 8 with its 13 data
        // bytes puts the next one at 33.
        at += 12 + std::int64_t(length);
        // Bytes after the end chunk are ignored. A file whose last chunk ends exactly at the end
        // of the file passes without one.
        if (type == "IEND") {
            break;
        }
    }
    if (first) {
        return failure(QStringLiteral("The file is damaged: it holds no PNG header"));
    }
    return layout;
}

Layout checkJpeg(const Source &source)
{
    const std::int64_t end = source.size();
    std::int64_t at = 2; // after SOI
    Layout layout;
    int frameComponents = 0;
    bool progressive = false;
    // Each pass moves forward by at least two bytes or returns, and a read past the end comes back
    // short, so the loop ends on any input.
    while (true) {
        QByteArray marker = source.readAt(at, 2);
        while (marker.size() == 2 && std::uint8_t(marker[0]) == 0xFF && std::uint8_t(marker[1]) == 0xFF) {
            marker = source.readAt(++at, 2); // fill bytes
        }
        if (marker.size() < 2 || std::uint8_t(marker[0]) != 0xFF) {
            return failure(QStringLiteral("The file is damaged: a JPEG marker is missing"));
        }
        const std::uint8_t code = std::uint8_t(marker[1]);
        if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            at += 2; // markers without a length
            continue;
        }
        if (code == 0xD9) {
            return failure(QStringLiteral("The file is damaged: the JPEG ends before its picture"));
        }
        const QByteArray lengthBytes = source.readAt(at + 2, 2);
        if (lengthBytes.size() < 2) {
            return failure(kPastTheEnd);
        }
        const std::uint16_t length = be16(lengthBytes, 0);
        // The length includes its own two bytes, so a smaller value is impossible and would leave
        // at inside the segment.
        if (length < 2 || at + 2 + length > end) {
            return failure(kPastTheEnd);
        }
        // The frame headers share their range with three other segments: C4 holds Huffman tables,
        // C8 is reserved and CC holds arithmetic coding conditions.
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            const QByteArray sof = source.readAt(at + 4, 6);
            // Two length bytes, one of precision, two each for height and width and one for the
            // component count make 8. Height comes before width, hence the swapped offsets below.
            if (length < 8 || sof.size() < 6) {
                return failure(kPastTheEnd);
            }
            layout.size = QSize(be16(sof, 3), be16(sof, 1));
            frameComponents = std::uint8_t(sof[5]);
            progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
            if (layout.size.isEmpty()) {
                // A height given later (DNL) cannot be checked beforehand.
                return failure(QStringLiteral("The JPEG does not state its size"));
            }
        }
        if (code == 0xDA) {
            if (!layout.size.isValid() || frameComponents == 0) {
                return failure(QStringLiteral("The file is damaged: the JPEG has no frame header"));
            }
            const QByteArray scan = source.readAt(at + 4, 1);
            // A scan that names fewer components than the frame means that more scans must follow.
            const int scanComponents = scan.isEmpty() ? 0 : std::uint8_t(scan[0]);
            // A progressive or multi-scan JPEG is decoded through a buffer of every coefficient of
            // the picture (two bytes each), whatever size it is scaled to.
            if (progressive || scanComponents < frameComponents) {
                // At 4000 x 3000 with three components this is 72 million bytes, on top of the
                // decoded picture.
                layout.workBytes = 2LL * layout.size.width() * layout.size.height() * frameComponents;
                // Each scan walks that whole buffer, and a scan can cost only a few bytes of file.
                if (countScans(source, at) > kMaxScans) {
                    return failure(QStringLiteral("The JPEG has too many scans"));
                }
            }
            return layout;
        }
        at += 2 + length;
    }
}

Layout checkTiff(const Source &source)
{
    const std::int64_t end = source.size();
    const QByteArray head = source.readAt(0, 8);
    if (head.size() < 8) {
        return failure(kPastTheEnd);
    }
    // Anything but II is read as big-endian; the byte order mark is not otherwise checked.
    TiffReader r{source, head.startsWith("II")};
    bool ok = true;
    const std::uint32_t magic = r.u16(2, &ok);
    if (magic == 43) {
        return {}; // BigTIFF: left to the plausibility check on its stated size
    }
    const std::int64_t ifd = r.u32(4, &ok);
    const std::uint32_t count = r.u16(ifd, &ok);
    // The directory may not overlap the 8-byte header, and it needs its count, 12 bytes an entry
    // and the 4-byte link to the next one. Ten entries at offset 8 need a file of at least 134
    // bytes.
    if (!ok || ifd < 8 || ifd + 2 + std::int64_t(count) * 12 + 4 > end) {
        return failure(kPastTheEnd);
    }
    Layout layout;
    std::int64_t width = 0, height = 0;
    int bits = 8;
    struct Array {
        std::uint32_t type = 0, count = 0;
        std::int64_t at = 0; // where the values lie
    } offsets[2], counts[2]; // [0] strips, [1] tiles
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int64_t entry = ifd + 2 + std::int64_t(i) * 12;
        const std::uint32_t tag = r.u16(entry, &ok);
        const std::uint32_t type = r.u16(entry + 2, &ok);
        const std::uint32_t n = r.u32(entry + 4, &ok);
        const int unit = tiffTypeSize(type);
        const std::int64_t bytes = std::int64_t(unit) * n;
        // Values of up to four bytes sit in the entry itself, larger ones at an offset stored
        // there: two SHORTs are inline, three take six bytes and lie elsewhere.
        std::int64_t valueAt = entry + 8;
        if (bytes > 4) {
            valueAt = r.u32(entry + 8, &ok);
            if (valueAt + bytes > end) {
                return failure(kPastTheEnd);
            }
        }
        // Reads the first value only, which for bits per sample stands for all channels. Types
        // that are neither two nor four bytes wide give 0.
        auto first = [&] { return unit == 2 ? r.u16(valueAt, &ok) : unit == 4 ? r.u32(valueAt, &ok) : 0u; };
        switch (tag) {
        case 256:
            width = first();
            break;
        case 257:
            height = first();
            break;
        case 258:
            bits = int(first());
            break;
        case 273:
            offsets[0] = {type, n, valueAt};
            break;
        case 279:
            counts[0] = {type, n, valueAt};
            break;
        case 324:
            offsets[1] = {type, n, valueAt};
            break;
        case 325:
            counts[1] = {type, n, valueAt};
            break;
        default:
            break;
        }
    }
    if (!ok) {
        return failure(kPastTheEnd);
    }
    // Every strip or tile must lie inside the file.
    for (int k = 0; k < 2; ++k) {
        const Array &o = offsets[k];
        const Array &c = counts[k];
        // Offsets and lengths are only meaningful in pairs, so unmatched entries of the longer
        // array are not looked at.
        const std::uint32_t pieces = std::min(o.count, c.count);
        const int ou = tiffTypeSize(o.type), cu = tiffTypeSize(c.type);
        if (pieces == 0 || (ou != 2 && ou != 4) || (cu != 2 && cu != 4)) {
            continue;
        }
        const QByteArray ov = source.readAt(o.at, int(std::int64_t(pieces) * ou));
        const QByteArray cv = source.readAt(c.at, int(std::int64_t(pieces) * cu));
        for (std::uint32_t p = 0; p < pieces; ++p) {
            // Widening to 64 bits keeps the sum below honest: offset 4294967000 plus length 1000
            // would wrap to 704 in 32 bits and seem to fit.
            auto value = [&](const QByteArray &b, int u) -> std::int64_t {
                const char *at = b.constData() + std::size_t(p) * u;
                if (u == 2) {
                    return r.little ? qFromLittleEndian<std::uint16_t>(at)
                                    : qFromBigEndian<std::uint16_t>(at);
                }
                return r.little ? qFromLittleEndian<std::uint32_t>(at) : qFromBigEndian<std::uint32_t>(at);
            };
            if (value(ov, ou) + value(cv, cu) > end) {
                return failure(kPastTheEnd);
            }
        }
    }
    layout.size = QSize(int(std::min<std::int64_t>(width, 0x7FFFFFFF)),
                        int(std::min<std::int64_t>(height, 0x7FFFFFFF)));
    layout.bytesPerPixel = bits > 8 ? 8 : 4;
    return layout;
}

// Follows the top-level boxes only and does not look inside them. The layout returned on success
// carries no picture size.
Layout checkBmff(const Source &source)
{
    const std::int64_t end = source.size();
    std::int64_t at = 0;
    while (at < end) {
        const QByteArray head = source.readAt(at, 16);
        if (head.size() < 8) {
            return failure(kPastTheEnd);
        }
        std::int64_t size = be32(head, 0);
        std::int64_t header = 8;
        // A size of 1 announces a 64-bit size after the type, which makes the box header 16 bytes
        // long.
        if (size == 1) {
            if (head.size() < 16) {
                return failure(kPastTheEnd);
            }
            const std::uint64_t large = (std::uint64_t(be32(head, 8)) << 32) | be32(head, 12);
            // An oversized value becomes one more than the file holds, so the test below rejects
            // it without a signed overflow in the sum.
            size = large > std::uint64_t(end) ? end + 1 : std::int64_t(large);
            header = 16;
        } else if (size == 0) {
            size = end - at; // the last box runs to the end of the file
        }
        // The lower bound also guarantees progress, because each accepted box moves at by at least
        // 8.
        if (size < header || at + size > end) {
            return failure(kPastTheEnd);
        }
        at += size;
    }
    return {};
}

std::int64_t plausibleBytes(std::int64_t fileBytes)
{
    // A file under a megabyte may ask for no more than 96 MB: enough for a flat 24-megapixel
    // photo (a snowfield, a night sky), and far below what a tiny decompression bomb declares.
    // Beyond that, 512 times the file covers the most strongly compressed honest photos (a 1.7 MB
    // JPEG of 12000 x 12000), and the decoders' overall limits still hold.
    constexpr std::int64_t megabyte = 1LL << 20;
    return fileBytes < megabyte ? 96 * megabyte : 512 * fileBytes;
}

// Returns an empty text when there is no objection. At four bytes a pixel and no work buffer, a
// 500 kB file may hold 6000 x 4000, which is 96000000 bytes against a limit of 100663296, but not
// 10000 x 10000, which needs 400000000.
QString checkPlausible(const Layout &layout, QSize decodedSize, std::int64_t fileBytes)
{
    // Without a known size there is nothing to weigh, so the picture is let through here.
    if (!decodedSize.isValid()) {
        return {};
    }
    const std::int64_t picture =
        std::int64_t(decodedSize.width()) * decodedSize.height() * layout.bytesPerPixel;
    if (picture + layout.workBytes > plausibleBytes(fileBytes)) {
        return QStringLiteral("The picture (%1 x %2) is far larger than its file can hold")
            .arg(decodedSize.width())
            .arg(decodedSize.height());
    }
    return {};
}

} // namespace imagedecoding::checks
