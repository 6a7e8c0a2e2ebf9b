#pragma once

#include "platform/imageio/RegularFile.h"
#include "platform/imageio/ImageDecoding.h"

// The two ends of the raw helper program: the application side, which runs it on one opened file
// with a deadline, and the program's own main.
namespace imagedecoding::raw::helper {

enum class Mode { Full, Thumbnail, Orientation };

struct Request
{
    Mode mode = Mode::Full;
    int maxPixelSize = 0;
    bool fromImageIfAbsent = false;
};

// Runs the helper on file (handed over as its standard input). The picture, or for Orientation
// the orientation value in *orientation with no picture. Ends in an error when the helper is
// missing, fails, or overruns timeLimitMs(); an overrun is remembered for that file's content
// so that it is refused at once the next time.
Result run(const RegularFile &file, const Request &request, int *orientation = nullptr);

// The helper program's main: decodes its standard input and writes the answer to its standard
// output.
int serve(int argc, char **argv);

} // namespace imagedecoding::raw::helper
