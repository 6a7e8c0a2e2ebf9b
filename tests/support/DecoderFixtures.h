#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

// Hostile files for the decoders, written byte by byte: small files that claim far more than they
// hold, and a camera-raw header that sends LibRaw's parser into an endless loop.
namespace decoderfixtures
{

// The image encoded as a JPEG at the quality (0 to 100; -1 for the encoder's own default), with
// progressive scans when asked. Empty when it cannot be encoded.
QByteArray jpegBytes(const QImage &image, int quality, bool progressive = false);

// One PNG chunk with its length and CRC.
QByteArray pngChunk(const char *type, const QByteArray &body);
// The PNG signature followed by an IHDR chunk.
QByteArray pngHead(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType);

// A zlib stream that inflates to `count` zero bytes, written with fixed Huffman codes and the
// longest matches deflate has (258 bytes in 13 bits), so 100 MB of zeros fit in about 630 KB.
QByteArray zlibZeros(std::uint64_t count);

// A PNG whose ancillary chunk `type` declares `declared` bytes of data but the file ends after
// a few of them: 52 bytes for a tEXt chunk.
QByteArray pngWithOverlongChunk(const char *type, std::uint32_t declared);
// A PNG of width x height 8-bit grey pixels, all black, whose IDAT holds them deflated.
QByteArray pngDeflateBomb(std::uint32_t width, std::uint32_t height);

// A little-endian TIFF of width x height 8-bit grey pixels in one strip. With `deflated` the strip
// is Deflate-compressed zeros; otherwise the strip claims `stripBytes` bytes at `stripOffset`
// (both may lie past the end of the file), followed by `present` bytes of zeros.
struct TiffSpec {
    std::uint32_t width = 64;
    std::uint32_t height = 48;
    bool deflated = false;
    std::uint32_t stripBytes = 0;  // 0: width * height
    std::uint32_t stripOffset = 0; // 0: right after the directory
    std::uint32_t present = 0;     // 0: the whole strip
};
QByteArray tiff(const TiffSpec &spec);

// A baseline JPEG header (SOI, DQT, SOF0, DHT, SOS) for width x height, cut off after the scan
// header: the decoder makes the whole picture out of nothing.
QByteArray jpegHeaderOnly(std::uint16_t width, std::uint16_t height, bool progressive = false);

// A 16 x 16 progressive JPEG whose last scan is repeated `repeats` more times: every scan is a pass
// over the whole picture, so scans that cost a few bytes each can keep a decoder busy for long.
QByteArray progressiveJpegWithRepeatedScan(int repeats);

// The 24-byte ISO-BMFF `ftyp` box a Canon CR3 starts with: major brand "crx ", minor version 1,
// compatible brands "crx " and "isom".
QByteArray crxFtyp();
// A 16-byte box header of the four-character `type` whose size field is 1, which means that a
// 64-bit size follows, and that 64-bit size as 0.
QByteArray zeroLargeSizeBox(const char *type);

// 67 bytes: an ISO-BMFF `ftyp` box of brand "crx " followed by a box whose 64-bit size is 0. Its
// CR3 parser loops for ever on it.
QByteArray crxEndlessLoop();
// The same loop one level down: a `moov` box of sound size holding a box whose 64-bit size is 0.
QByteArray crxNestedEndlessLoop();

} // namespace decoderfixtures
