#pragma once

#include "platform/imageio/ImageDecoding.h"

// HEIC through libheif. A HEIC can say how it is to be turned twice over: in its transformation
// boxes (irot/imir) and in its Exif orientation, which the system turns by. The rule that keeps a
// picture from being turned twice: when the Exif orientation asks for a turn (3, 6 or 8), the
// picture is handed out as coded and the system turns it; otherwise the boxes are applied here.
namespace imagedecoding::heif {

// Full-size pictures come out as QImage's RGB32: a phone's grid of tiles decoded tile by tile
// straight into it (HeifGrid.h), any other image in libheif's own buffer.
Result decodeFull(const QString &path);
Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent);

// How many threads the tiles of one picture are decoded on: one a core, at most 16.
int decodingThreads();

// The Exif orientation (1 to 8) stored in a HEIC, or 0 when it has none.
int exifOrientation(const QString &path);

} // namespace imagedecoding::heif
