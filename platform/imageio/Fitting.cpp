// The limits and the size arithmetic that every decoder shares.
#include "platform/imageio/ImageDecoding.h"

#include <cmath>

namespace imagedecoding
{

const Limits &limits()
{
    static const Limits theLimits;
    return theLimits;
}

// Brings the longer side down to the limit and rounds the other: 4000 x 3000 with 1000 gives 1000
// x 750. A limit of zero or less means none, and nothing is enlarged.
QSize fittedSize(QSize size, int maxPixelSize)
{
    if (maxPixelSize <= 0 || !size.isValid() || std::max(size.width(), size.height()) <= maxPixelSize) {
        return size;
    }
    if (size.width() >= size.height()) {
        // At least 1: 5000 x 1 with 100 would round to a height of 0.
        const int h = std::max(1, int(std::lround(double(size.height()) * maxPixelSize / size.width())));
        return {maxPixelSize, h};
    }
    const int w = std::max(1, int(std::lround(double(size.width()) * maxPixelSize / size.height())));
    return {w, maxPixelSize};
}

QImage fitInto(const QImage &image, int maxPixelSize)
{
    const QSize target = fittedSize(image.size(), maxPixelSize);
    if (image.isNull() || target == image.size()) {
        return image;
    }
    // The target already carries the ratio.
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace imagedecoding
