/*
 * Works out thumbnail sizes, turns and cell positions by plain arithmetic, with no state and no
 * drawing. Fractions are truncated towards zero.
 */
#include "photolist/pictures/PictureSizes.h"

#include <algorithm>
#include <cmath>

namespace photolist {

QSize thumbnailSize(int width, int height, int orientation, int large, int small)
{
    const bool portrait = height >= width;
    // Upright pictures get the large side across and the small side up; turned ones the reverse.
    const int side = (orientation == 1) != portrait ? large : small;
    const double longer = portrait ? height : width;
    const double shorter = std::max(1, portrait ? width : height);
    const float ratio = float(longer / shorter);
    const int other = std::max(1, int(std::trunc(double(side) / double(ratio))));
    return portrait ? QSize(other, side) : QSize(side, other);
}

Turn turnFor(int orientation)
{
    switch (orientation) {
    case 3:
        return Turn::HalfTurn;
    case 6:
        return Turn::Clockwise;
    case 8:
        return Turn::CounterClockwise;
    default:
        return Turn::None;
    }
}

QRectF thumbnailRect(int listWidth, int thumbWidth, int thumbHeight)
{
    const double halfW = thumbWidth * 0.5;
    const double halfH = thumbHeight * 0.5;
    const int left = int(std::trunc((listWidth - 2 - std::trunc(halfW)) * 0.5));
    // Centres within 80 pixels: a thumbnail 160 high gives 0, one 180 high gives -5.
    const int top = int(std::trunc((80 - std::trunc(halfH)) * 0.5));
    return {double(left), double(top), halfW, halfH};
}

NamePlacement namePlacement(int listWidth, int textWidth)
{
    // A name one pixel too wide gives -0.5, truncated to 0, and still counts as fitting.
    const int tx = int(std::trunc((listWidth - 2 - textWidth) * 0.5));
    if (tx >= 0) {
        return {tx, 98, listWidth - 2, false};
    }
    return {6, 98, listWidth - 16, true};
}

} // namespace photolist
