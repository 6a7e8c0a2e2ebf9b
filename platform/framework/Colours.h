#pragma once

#include <QColor>

// Readability of text on a background, as the WCAG contrast ratio counts it.
namespace colours
{

// The relative luminance of a colour, 0 for black to 1 for white.
double luminance(const QColor &colour);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b);

// The least contrast at which ordinary text reads.
constexpr double kReadable = 4.5;

// The fill itself when text reads on it, otherwise the fill made darker (for light text) or
// lighter (for dark text), keeping its hue, until the text reads.
QColor readableFill(const QColor &fill, const QColor &text, double ratio = kReadable);

// A mix of two colours: 0 gives a, 1 gives b.
QColor mix(const QColor &a, const QColor &b, double amount);

} // namespace colours
