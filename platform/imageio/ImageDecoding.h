#pragma once

#include "platform/imageio/guards/RegularFile.h"

#include <QImage>
#include <QString>

#include <cstdint>

// Decoding of the pictures behind an image source: the full-size image and a thumbnail of
// image 0, for JPEG, PNG, TIFF (Qt's readers), HEIC (libheif) and the camera raw types (LibRaw).
// Every decoder runs under the limits below, so a hostile file ends in an error, never in an
// exhausted or frozen machine: only regular files are read, container structures are checked
// against the file's size before a library sees them, and LibRaw runs in a helper program with a
// time limit (RawDecoding.h).
namespace imagedecoding
{

// What a file holds, judged by its first bytes (and, for TIFF-shaped raw files, by its name).
enum class Kind { Unknown, Jpeg, Png, Tiff, Heic, Raw, OtherQt };

struct Limits {
    std::int64_t maxPixels = 150'000'000;  // the largest camera sensors
    std::int64_t maxFileBytes = 1LL << 30; // 1 GiB
    int maxAllocationMB = 640;             // Qt's and LibRaw's ceiling for one picture
};
const Limits &limits();

Kind sniff(const QString &path);
// The same for a file already opened, whose name is given apart: the name tells raw from TIFF.
Kind sniff(const RegularFile &file, const QString &name);

// Whether the file's name ends as a camera raw file's does (.dng, .nef, ...), in any case. Most raw
// types are TIFF-shaped, so their name is what tells them from a TIFF.
bool hasRawEnding(const QString &path);

// The result of a decode: a picture, or the reason there is none.
struct Result {
    QImage image;
    QString error;
    explicit operator bool() const { return !image.isNull(); }
    static Result failure(const QString &why) { return {QImage(), why}; }
};

// The full-size picture of image 0, as stored (never turned by its orientation).
Result decodeFull(const QString &path);

// A picture of image 0 whose longer side is at most maxPixelSize (no limit when 0 or less):
// the thumbnail stored in the file when there is one, otherwise, when fromImageIfAbsent, one made
// from the image with the cheapest decode that serves (scaled JPEG decoding, a HEIC's
// thumbnail item, LibRaw's embedded preview or half-size decode). Never turned.
Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent);

// A JPEG held in memory (a raw file's embedded preview), checked and limited as a JPEG file is,
// decoded to about maxPixelSize (no limit when 0 or less) and fitted into it.
Result decodeJpegBytes(const QByteArray &bytes, int maxPixelSize);

// Whether the file is a regular file whose container holds together: no declared length or
// offset runs past its end. What fails this is damaged, and no library is handed it.
bool structureHolds(const QString &path);
// The same for a file already opened and sniffed as kind.
bool structureHolds(const RegularFile &file, Kind kind);

// Whether LibRaw's own tools (the half_mt converter) may be given this file. They run LibRaw's
// parsers, which can loop for ever, so only a regular file whose container holds together, and on
// which the raw decoder has not already run out of time, is handed to them.
bool fitForRawTools(const QString &path);

// Scales a picture down so that its longer side is at most maxPixelSize; never enlarges.
QImage fitInto(const QImage &image, int maxPixelSize);

// The size that fits (w x h) into maxPixelSize, keeping the proportions; unchanged when it fits.
QSize fittedSize(QSize size, int maxPixelSize);

} // namespace imagedecoding
