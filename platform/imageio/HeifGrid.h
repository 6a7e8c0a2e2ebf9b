#pragma once

#include "platform/imageio/guards/RegularFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A HEIF primary image that is a grid of HEVC tiles, as phones store their photos. libheif decodes
// such a grid by keeping every decoded tile, the assembled picture and its RGB conversion at once,
// and converts the whole picture on one thread. Here the grid is read from the file's own boxes
// and its tiles are shared out over several threads, each with one HEVC decoder for all its tiles,
// and turned into RGB straight into their place in the final picture: libheif's pixels, in little
// more memory than the picture itself. A tile of another depth or chroma layout, or in a matrix
// other than BT.601 or BT.709, goes through libheif on its own.
//
// Only grids whose every part is understood take this route; for anything else (other codecs,
// alpha, cropped grids, tiles with turns of their own, damaged boxes) read() says no and the whole
// image goes to libheif as before. As libheif does, each tile is turned into RGB by its own colour
// boxes; the grid's are not read.
namespace imagedecoding::heif
{

// Turns a line of R, G, B, A bytes into QImage's RGB32 (0xffRRGGBB words) where it lies; the alpha
// channel is dropped, as a photo is shown opaque.
void toOpaqueRgb32(std::uint32_t *line, int width);

} // namespace imagedecoding::heif

namespace imagedecoding::heif::grid
{

struct Extent {
    std::uint64_t offset = 0; // in the file
    std::uint64_t length = 0;
};

// A property box of an item, whole (header included), and whether the item requires it.
struct Property {
    QByteArray box;
    bool essential = false;
};

struct Tile {
    std::vector<Extent> extents;     // where its coded picture lies, in order
    std::vector<Property> properties; // its configuration, extent, colour and what else it carries
};

// The grid's transformation boxes, in the order they apply.
struct Turn {
    enum Kind { Rotate, Mirror } kind;
    int value; // Rotate: quarter turns counter-clockwise; Mirror: 0 about the vertical axis, 1 the horizontal
};

struct Layout {
    int rows = 0;
    int columns = 0;
    int width = 0;  // of the assembled picture
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<Tile> tiles;               // row by row
    std::vector<Turn> turns;               // the grid's irot and imir boxes
};

// The primary image's grid, when the file's primary image is a grid this route decodes.
std::optional<Layout> read(const RegularFile &file);

// The tiles decoded on `threads` threads into one opaque picture (QImage's RGB32), turned by the
// grid's boxes when applyTurns. A null picture with the reason in error when a tile cannot be
// decoded.
QImage decode(const RegularFile &file, const Layout &layout, bool applyTurns, int threads, QString &error);

} // namespace imagedecoding::heif::grid
