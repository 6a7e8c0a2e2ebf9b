#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

// The sizes and positions of the photo list's pictures.
namespace photolist {

// The size a decoded W x H picture is scaled to before it is turned. With orientation 1 a landscape
// picture is `large` wide and a portrait one `small` high; any other orientation swaps the two.
// The other side is the truncation of that side divided by the ratio of the sides in single
// precision, and never drops below 1 pixel.
QSize thumbnailSize(int width, int height, int orientation, int large = 240, int small = 180);

enum class Turn { None, HalfTurn, Clockwise, CounterClockwise };
// 3 half turn, 6 a quarter clockwise, 8 a quarter counter-clockwise; nothing for any other value.
Turn turnFor(int orientation);

// Where a row's thumbnail is drawn in its cell, for a list LW wide: half its size, centred over
// the name line.
QRectF thumbnailRect(int listWidth, int thumbWidth, int thumbHeight);

// Where a row's name is drawn, from its measured width tw.
struct NamePlacement
{
    int x;
    int baseline;
    int wrapWidth;
    bool condensed;
};
NamePlacement namePlacement(int listWidth, int textWidth);

} // namespace photolist
