/*
 * Rates how well two colours stand apart and finds a fill on which a text colour reads. luminance
 * linearises the channels, contrast compares two luminances, and readableFill tests mixes of the
 * fill against the text until one passes.
 */
#include "platform/framework/Colours.h"

#include <algorithm>
#include <cmath>

namespace colours
{

namespace
{

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero, and taking the lighter colour first makes the
    // argument order irrelevant: white and black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableFill(const QColor &fill, const QColor &text, double ratio)
{
    if (contrast(fill, text) >= ratio) {
        return fill;
    }
    // Light text wants a darker fill, dark text a lighter one; black and white end the walk.
    const QColor end = luminance(text) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mix(fill, end, step / 20.0);
        if (contrast(candidate, text) >= ratio) {
            return candidate;
        }
    }
    // Reached when even pure black or white misses the ratio. The default 4.5 is always met
    // before: a text luminance of 0.18 gives 0.23 / 0.05 = 4.6 on black and 1.05 / 0.23, about
    // 4.57, on white.
    return end;
}

QColor mix(const QColor &a, const QColor &b, double amount)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const double t = std::clamp(amount, 0.0, 1.0);
    return QColor::fromRgbF(
        float(x.redF() + (y.redF() - x.redF()) * t), float(x.greenF() + (y.greenF() - x.greenF()) * t),
        float(x.blueF() + (y.blueF() - x.blueF()) * t), float(x.alphaF() + (y.alphaF() - x.alphaF()) * t));
}

} // namespace colours
