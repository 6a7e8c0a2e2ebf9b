/*
 * Builds small JPEG, PNG, TIFF and ISO-BMFF byte strings whose headers claim more than the bytes
 * bear out, or whose structure costs a reader much work. The PNG and TIFF makers assemble their
 * fields from the big-endian and little-endian helpers and share zlibZeros() for compressed
 * pixels. The JPEG makers let Qt encode a real 16 x 16 picture and then patch, cut or repeat its
 * segments. Everything is returned in memory, and no state is kept between calls.
 */
#include "tests/support/DecoderFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace decoderfixtures
{

namespace
{

std::uint32_t crc32(const QByteArray &data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) {
            // The bracket is all ones when the lowest bit is set and 0 otherwise, so the
            // polynomial is mixed in without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray be32(std::uint32_t value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// Deflate writes its bits least significant first; Huffman codes go in most significant first.
class BitWriter
{
  public:
    void bits(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            put((value >> i) & 1u);
        }
    }
    void code(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            put((value >> i) & 1u);
        }
    }
    QByteArray finish()
    {
        // A byte begun but not filled still has to go out; its unused high bits are 0.
        if (m_used) {
            m_out += char(m_byte);
        }
        return m_out;
    }

  private:
    void put(std::uint32_t bit)
    {
        // The first bit put lands in bit 0. Thus code(0x30, 8) puts 0, 0, 1, 1, 0, 0, 0, 0 and
        // yields the byte 0x0C.
        m_byte |= std::uint8_t(bit << m_used);
        if (++m_used == 8) {
            m_out += char(m_byte);
            m_byte = 0;
            m_used = 0;
        }
    }
    QByteArray m_out;
    std::uint8_t m_byte = 0;
    int m_used = 0;
};

QByteArray le16(std::uint16_t v)
{
    QByteArray out(2, '\0');
    qToLittleEndian(v, out.data());
    return out;
}
QByteArray le32(std::uint32_t v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

} // namespace

QByteArray jpegBytes(const QImage &image, int quality, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        return {};
    }
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &body)
{
    // The CRC covers the type and the body but not the length.
    const QByteArray typed = QByteArray(type, 4) + body;
    return be32(std::uint32_t(body.size())) + typed + be32(crc32(typed));
}

QByteArray pngHead(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType)
{
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += char(bitDepth);
    ihdr += char(colourType);
    ihdr += QByteArray(3, '\0'); // deflate, adaptive filtering, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

QByteArray zlibZeros(std::uint64_t count)
{
    BitWriter w;
    w.bits(1, 1); // the last block
    w.bits(1, 2); // fixed Huffman codes
    std::uint64_t left = count;
    if (left > 0) {
        w.code(0x30, 8); // the literal 0
        --left;
    }
    // A match at distance 1 repeats the byte before it, so one literal must already be out. For a
    // count of 600 that is 1 literal, two matches (516 bytes) and 83 more literals.
    for (; left >= 258; left -= 258) {
        w.code(0xC5, 8); // length 258 (code 285)
        w.code(0, 5);    // distance 1
    }
    for (; left > 0; --left) {
        w.code(0x30, 8);
    }
    w.code(0, 7); // end of block
    // These are the two halves of the Adler-32 checksum. Zero bytes leave a at 1, and b grows by a
    // for each byte, so b is the count modulo 65521.
    const std::uint32_t a = 1;
    const std::uint32_t b = std::uint32_t(count % 65521u);
    return QByteArray("\x78\x9c", 2) + w.finish() + be32((b << 16) | a);
}

QByteArray pngWithOverlongChunk(const char *type, std::uint32_t declared)
{
    QByteArray bytes = pngHead(16, 16, 8, 2);
    // The file ends inside this chunk: neither its CRC nor an IEND follows.
    bytes += be32(declared);
    bytes += QByteArray(type, 4);
    bytes += QByteArray("Comment\0abc", 11);
    return bytes;
}

QByteArray pngDeflateBomb(std::uint32_t width, std::uint32_t height)
{
    // Each PNG row starts with a filter byte, hence 1 + width; 0 there means no filter. The
    // product is taken in 64 bits so that large sizes do not wrap.
    const std::uint64_t raw = std::uint64_t(height) * (1 + width);
    return pngHead(width, height, 8, 0) + pngChunk("IDAT", zlibZeros(raw)) + pngChunk("IEND", {});
}

QByteArray tiff(const TiffSpec &spec)
{
    const QByteArray strip =
        spec.deflated ? zlibZeros(std::uint64_t(spec.width) * spec.height) : QByteArray();
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    const int entries = 9;
    // 8 bytes of header, 2 for the entry count, 12 per entry and 4 for the next directory's
    // offset: 122 in all, where the strip starts by default.
    const std::uint32_t directoryEnd = 8 + 2 + entries * 12 + 4;
    const std::uint32_t stripBytes = spec.deflated
                                         ? std::uint32_t(strip.size())
                                         : (spec.stripBytes ? spec.stripBytes : spec.width * spec.height);
    const std::uint32_t offset = spec.stripOffset ? spec.stripOffset : directoryEnd;
    // TIFF wants the entries in ascending order of tag.
    const Entry table[entries] = {
        {256, 4, spec.width}, {257, 4, spec.height}, {258, 3, 8}, {259, 3, spec.deflated ? 8u : 1u},
        {262, 3, 1},          {273, 4, offset},      {277, 3, 1}, {278, 4, spec.height},
        {279, 4, stripBytes},
    };
    QByteArray out("II*\0", 4);
    out += le32(8);
    out += le16(entries);
    for (const Entry &e : table) {
        out += le16(e.tag) + le16(e.type) + le32(1);
        // A 16-bit value sits at the front of the 4-byte value field, and the rest is padding.
        out += e.type == 3 ? le16(std::uint16_t(e.value)) + le16(0) : le32(e.value);
    }
    out += le32(0);
    if (spec.deflated) {
        return out + strip;
    }
    // The zeros follow the directory whatever stripOffset says. A large claimed strip needs a
    // `present` of its own, as 0 writes out the full claim.
    const std::uint32_t present = spec.present ? spec.present : stripBytes;
    return out + QByteArray(int(present), '\0');
}

QByteArray jpegHeaderOnly(std::uint16_t width, std::uint16_t height, bool progressive)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes = jpegBytes(image, -1, progressive);
    // Give the frame header the claimed size and cut the file after the first scan header.
    int sos = -1;
    // Starts behind the 2-byte SOI. A segment's length counts its own two bytes but not the two of
    // the marker, so the next segment is 2 + length further on.
    for (int i = 2; i + 4 < bytes.size();) {
        const auto marker = std::uint8_t(bytes[i + 1]);
        const int length = (std::uint8_t(bytes[i + 2]) << 8) | std::uint8_t(bytes[i + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            // After marker (2), length (2) and precision (1) come the height and then the width.
            qToBigEndian(height, bytes.data() + i + 5);
            qToBigEndian(width, bytes.data() + i + 7);
        }
        if (marker == 0xDA) {
            sos = i + 2 + length;
            break;
        }
        i += 2 + length;
    }
    return bytes.left(sos);
}

QByteArray progressiveJpegWithRepeatedScan(int repeats)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray bytes = jpegBytes(image, -1, true);
    // The last scan runs from its SOS marker to the EOI at the very end.
    const int lastScan = int(bytes.lastIndexOf(QByteArray("\xFF\xDA", 2)));
    const QByteArray scan = bytes.mid(lastScan, bytes.size() - 2 - lastScan);
    QByteArray out = bytes.left(bytes.size() - 2);
    for (int i = 0; i < repeats; ++i) {
        out += scan;
    }
    return out + QByteArray("\xFF\xD9", 2);
}

QByteArray crxFtyp()
{
    return be32(24) + "ftyp" + "crx " + be32(1) + "crx " + "isom";
}

QByteArray zeroLargeSizeBox(const char *type)
{
    return be32(1) + QByteArray(type, 4) + QByteArray(8, '\0');
}

QByteArray crxEndlessLoop()
{
    // 24 + 16 bytes are in use here, so 27 zeros fill up to 67.
    QByteArray bytes = crxFtyp() + zeroLargeSizeBox("free");
    return bytes + QByteArray(67 - bytes.size(), '\0');
}

QByteArray crxNestedEndlessLoop()
{
    QByteArray bytes = crxFtyp();
    // The moov box spans the 43 bytes left after ftyp: its 8-byte header, the 16-byte box and 19
    // zeros.
    bytes += be32(67 - 24) + "moov" + zeroLargeSizeBox("uuid");
    return bytes + QByteArray(67 - bytes.size(), '\0');
}

} // namespace decoderfixtures
