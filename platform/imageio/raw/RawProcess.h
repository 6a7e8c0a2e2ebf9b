#pragma once

#include "platform/imageio/ImageDecoding.h"
#include "platform/imageio/guards/RegularFile.h"
#include "platform/imageio/raw/RawExtract.h"

// The application's side of the raw helper program.
namespace imagedecoding::raw::helper
{

enum class Mode { Full, Thumbnail, Orientation };

struct Request {
    Mode mode = Mode::Full;
    int maxPixelSize = 0;
    bool fromImageIfAbsent = false;
};

// Runs the helper on file (handed over as its standard input). The picture, or for Orientation
// the orientation value in *orientation with no picture. Ends in an error when the helper is
// missing, fails, or overruns timeLimitMs(); an overrun is remembered for that file's content
// so that it is refused at once the next time.
Result run(const RegularFile &file, const Request &request, int *orientation = nullptr);

// Whether a run on this file's present content overran the time limit before.
bool overranBefore(const RegularFile &file);

} // namespace imagedecoding::raw::helper

namespace imagedecoding::raw
{

// The limits LibRaw works under, from limits().
extract::Limits extractLimits();
// The picture of what LibRaw made: a preview JPEG decoded (checked, and scaled while decoding) or
// the bitmap copied, fitted into maxPixelSize (no limit when 0).
Result pictureOf(const extract::Output &output, int maxPixelSize);

} // namespace imagedecoding::raw
