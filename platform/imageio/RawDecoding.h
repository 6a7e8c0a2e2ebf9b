#pragma once

#include "platform/imageio/ImageDecoding.h"

// The camera raw types through LibRaw, which recognises a raw file by its content. Pictures are
// handed out unturned (LibRaw's own flip is switched off), like every other decoder's.
namespace imagedecoding::raw {

Result decodeFull(const QString &path);
// The embedded preview when there is one, otherwise (when fromImageIfAbsent) a half-size decode.
Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent);

} // namespace imagedecoding::raw

namespace imagedecoding::raw {

// The turn that LibRaw's own tools (half_mt among them) apply to a raw file's output, as an
// orientation value: 1 (none), 3, 6 or 8; 1 when the file cannot be read.
int converterOrientation(const QString &path);

} // namespace imagedecoding::raw
