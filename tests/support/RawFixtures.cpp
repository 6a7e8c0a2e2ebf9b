/*
 * Assembles a little-endian TIFF structure in memory, byte by byte. The helpers at the top turn
 * values into directory entries; makeDng fills two lists of them, works out where each block will
 * land, patches those offsets in, and then writes everything in one forward pass. Because the
 * offsets are computed before any byte is written, the size calculation and the writer must follow
 * the same padding and inlining rules. writeDng puts the result into a file.
 */
#include "RawFixtures.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace rawfixtures {

namespace {

// TIFF field type codes, written to the file as they are, so the numbers must not change.
enum Type : std::uint16_t { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SRational = 10 };

// One directory entry before it is written. count is the number of values, not bytes, and data
// must hold exactly count times typeSize(type) bytes: three Shorts mean count 3 and 6 bytes.
struct Entry
{
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    QByteArray data; // the value bytes, little-endian
};

// A rational is a pair of 32-bit numbers, hence 8 bytes. Byte and Ascii take the default of 1.
int typeSize(std::uint16_t type)
{
    switch (type) {
    case Short:
        return 2;
    case Long:
        return 4;
    case Rational:
    case SRational:
        return 8;
    default:
        return 1;
    }
}

// The byte order is fixed whatever the host uses, matching the "II" mark in the header: 42 is
// stored as 2A 00.
void put16(QByteArray &out, std::uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

Entry shorts(std::uint16_t tag, std::vector<std::uint16_t> values)
{
    Entry e{tag, Short, std::uint32_t(values.size()), {}};
    for (auto v : values) {
        put16(e.data, v);
    }
    return e;
}

Entry longs(std::uint16_t tag, std::uint32_t value)
{
    Entry e{tag, Long, 1, {}};
    put32(e.data, value);
    return e;
}

Entry bytes(std::uint16_t tag, std::vector<std::uint8_t> values)
{
    Entry e{tag, Byte, std::uint32_t(values.size()), {}};
    for (auto v : values) {
        e.data.append(char(v));
    }
    return e;
}

// The terminating NUL belongs to the value and is counted, so "Orvane" has count 7.
Entry ascii(std::uint16_t tag, const char *text)
{
    QByteArray data(text);
    data.append('\0');
    return Entry{tag, Ascii, std::uint32_t(data.size()), data};
}

// Serves both rational types, since casting a negative number to unsigned keeps its bit pattern.
Entry rationals(std::uint16_t tag, std::uint16_t type, std::vector<std::pair<std::int32_t, std::int32_t>> values)
{
    Entry e{tag, type, std::uint32_t(values.size()), {}};
    for (auto [num, den] : values) {
        put32(e.data, std::uint32_t(num));
        put32(e.data, std::uint32_t(den));
    }
    return e;
}

} // namespace

QByteArray makeDng(const DngOptions &options)
{
    // Sizes are rounded down to even and kept at 2 or more, so that the 2 by 2 mosaic is always
    // complete: 65 becomes 64, and 1 becomes 2.
    const int w = std::max(2, options.width & ~1);
    const int h = std::max(2, options.height & ~1);
    QByteArray pixels;
    pixels.reserve(w * h * 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each pixel carries one colour: red where row and column are both even, blue where
            // both are odd, green elsewhere. Bright red sites on the left and bright blue ones on
            // the right give the two halves their colours.
            const bool red = (y % 2 == 0) && (x % 2 == 0);
            const bool blue = (y % 2 == 1) && (x % 2 == 1);
            const bool left = x < w / 2;
            std::uint16_t v = 300; // green sites stay dim
            if (red) {
                v = left ? 4000 : 200;
            } else if (blue) {
                v = left ? 200 : 4000;
            }
            put16(pixels, v);
        }
    }

    const std::uint32_t stripBytes = std::uint32_t(pixels.size());
    // TIFF requires entries in ascending tag order, so a new one has to go in at its sorted place.
    // An orientation outside 1 to 8 is clamped, so 0 is written as 1.
    std::vector<Entry> entries = {
        longs(254, 0),
        longs(256, std::uint32_t(w)),
        longs(257, std::uint32_t(h)),
        shorts(258, {16}),
        shorts(259, {1}),
        shorts(262, {32803}),
        ascii(271, "Orvane"),
        ascii(272, "Fixture"),
        longs(273, 0), // strip offset, patched below
        shorts(274, {std::uint16_t(std::clamp(options.orientation, 1, 8))}),
        shorts(277, {1}),
        longs(278, std::uint32_t(h)),
        longs(279, stripBytes),
        shorts(284, {1}),
        shorts(33421, {2, 2}),
        bytes(33422, {0, 1, 1, 2}),
        bytes(50706, {1, 4, 0, 0}),
        bytes(50707, {1, 1, 0, 0}),
        ascii(50708, "Orvane Fixture"),
        longs(50714, 0),
        longs(50717, 4095),
        rationals(50721, SRational, {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}}),
        rationals(50728, Rational, {{1, 1}, {1, 1}, {1, 1}}),
        shorts(50778, {21}),
    };

    // The preview, when there is one, is a second IFD that LibRaw takes for the thumbnail.
    std::vector<Entry> preview;
    QSize previewSize;
    if (!options.previewJpeg.isEmpty()) {
        // The size is read from the JPEG itself. Bytes that Qt cannot decode give 0 by 0, yet they
        // are still embedded.
        previewSize = QImage::fromData(options.previewJpeg).size();
        preview = {
            longs(254, 1),
            longs(256, std::uint32_t(previewSize.width())),
            longs(257, std::uint32_t(previewSize.height())),
            shorts(258, {8, 8, 8}),
            shorts(259, {7}),
            shorts(262, {6}),
            longs(273, 0), // patched below
            shorts(277, {3}),
            longs(278, std::uint32_t(previewSize.height())),
            longs(279, std::uint32_t(options.previewJpeg.size())),
        };
    }

    // Layout: header, IFD0 and its out-of-line values, the preview IFD and its values, the strip,
    // then the preview's JPEG.
    auto ifdBytes = [](const std::vector<Entry> &ifd) {
        // An IFD takes 2 bytes for its entry count, 12 per entry and 4 for the next IFD's offset.
        // Values longer than 4 bytes are added, rounded up to even. The preview's 10 entries with
        // one 6-byte value make 2 + 120 + 4 + 6 = 132.
        std::uint32_t size = 2 + 12 * std::uint32_t(ifd.size()) + 4;
        for (const Entry &e : ifd) {
            if (e.data.size() > 4) {
                size += std::uint32_t(e.data.size() + (e.data.size() & 1));
            }
        }
        return size;
    };
    // IFD0 follows the 8-byte header. With the default options it takes 422 bytes, so the strip
    // starts at 430; a preview IFD of 132 bytes moves it to 562, and the JPEG then follows 6144
    // pixel bytes later, at 6706.
    const std::uint32_t ifd0Offset = 8;
    const std::uint32_t ifd1Offset = ifd0Offset + ifdBytes(entries);
    const std::uint32_t stripOffset = ifd1Offset + (preview.empty() ? 0 : ifdBytes(preview));
    const std::uint32_t previewOffset = stripOffset + stripBytes;
    // Replaces a 4-byte value with another of 4 bytes, so the sizes already computed stay valid.
    // On an empty list it does nothing, which covers the case without a preview.
    auto patch = [](std::vector<Entry> &ifd, std::uint16_t tag, std::uint32_t value) {
        for (Entry &e : ifd) {
            if (e.tag == tag) {
                e.data.clear();
                put32(e.data, value);
            }
        }
    };
    patch(entries, 273, stripOffset);
    patch(preview, 273, previewOffset);

    QByteArray out("II", 2);
    put16(out, 42);
    put32(out, ifd0Offset);
    // offset must be where out currently ends, because the positions of the out-of-line values are
    // derived from it. A next of 0 ends the chain of IFDs.
    auto writeIfd = [&out](const std::vector<Entry> &ifd, std::uint32_t offset, std::uint32_t next) {
        std::uint32_t dataOffset = offset + 2 + 12 * std::uint32_t(ifd.size()) + 4;
        put16(out, std::uint16_t(ifd.size()));
        QByteArray data;
        for (const Entry &e : ifd) {
            put16(out, e.tag);
            put16(out, e.type);
            put32(out, e.count);
            Q_ASSERT(e.data.size() == int(e.count) * typeSize(e.type));
            // Short values sit in the entry itself, left-aligned and zero-filled: the Short 6
            // becomes 06 00 00 00. Longer ones leave their offset here instead.
            if (e.data.size() <= 4) {
                QByteArray inline4 = e.data;
                inline4.append(QByteArray(4 - inline4.size(), '\0'));
                out.append(inline4);
            } else {
                put32(out, dataOffset + std::uint32_t(data.size()));
                data.append(e.data);
                // Keeps the next value on an even offset; ifdBytes rounds in the same way.
                if (data.size() & 1) {
                    data.append('\0');
                }
            }
        }
        put32(out, next);
        out.append(data);
    };
    writeIfd(entries, ifd0Offset, preview.empty() ? 0 : ifd1Offset);
    if (!preview.empty()) {
        writeIfd(preview, ifd1Offset, 0);
    }
    // Catches any disagreement between ifdBytes and writeIfd, which would make the strip offset
    // point at the wrong bytes.
    Q_ASSERT(std::uint32_t(out.size()) == stripOffset);
    out.append(pixels);
    out.append(options.previewJpeg);
    return out;
}

bool writeDng(const QString &path, const DngOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray dng = makeDng(options);
    return file.write(dng) == dng.size();
}

} // namespace rawfixtures
