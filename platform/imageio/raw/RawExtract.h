#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What LibRaw makes of a raw file, before anything is turned into a picture: an embedded preview
// (JPEG bytes) or an 8-bit RGB bitmap. Uses LibRaw and the standard library only, so the helper
// program that runs it starts quickly.
namespace imagedecoding::raw::extract
{

struct Limits {
    std::int64_t maxPixels = 0;
    unsigned maxRawMemoryMB = 0;
};

struct Output {
    enum Kind : std::int32_t { None = 0, Jpeg = 1, Bitmap = 2 };
    Kind kind = None;
    std::vector<unsigned char> data; // JPEG bytes, or width x height RGB triples
    std::int32_t width = 0, height = 0;
    std::string error;
};

enum class Mode { Full, Thumbnail, HalfSize };

// Full: the developed picture. Thumbnail: the embedded preview, or when there is none and
// fromImageIfAbsent, the half-size decode. HalfSize: the half-size decode.
Output run(const char *path, Mode mode, bool fromImageIfAbsent, const Limits &limits);
// The same for a raw file held in memory (for fuzz targets); data must outlive the call.
Output runOnBytes(const void *data, std::size_t size, Mode mode, bool fromImageIfAbsent,
                  const Limits &limits);

// The raw file's flip as an orientation value (1, 3, 6 or 8); 0 when the file cannot be read.
int flipOrientation(const char *path, const Limits &limits);

} // namespace imagedecoding::raw::extract

// The helper program's answer on its standard output: this header, then the error text or the
// data of the output.
namespace imagedecoding::raw::wire
{

struct Header {
    char magic[4] = {'O', 'R', 'V', 'R'};
    std::int32_t kind = 0; // extract::Output::Kind
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t orientation = 0;
    std::int32_t textLength = 0;
    std::int64_t dataLength = 0;
};
constexpr int kMaxText = 4096;

} // namespace imagedecoding::raw::wire
