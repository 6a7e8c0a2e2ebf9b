#pragma once

#include <QString>

#include <cmath>

// The coordinate text: how a latitude or a longitude is shown, whether it comes from the photo
// file or from the map.
namespace coordinate
{

// Decimal degrees rounded to at most six decimals, without trailing zeros, '.' as the decimal
// point, no grouping, "-" in front of a negative value and never "-0". A value that is not finite
// has no text (empty, as for a photo without a position).
QString text(double degrees);

// The bound on every coordinate a reader turns into coordinate text: a value that is not finite
// or lies off the globe (a damaged file's 91 degrees south, or a longitude of -18715) is no
// coordinate, and the photo has no such position, exactly as when the value is missing.
inline constexpr double kLatitudeLimit = 90.0;
inline constexpr double kLongitudeLimit = 180.0;

inline bool isOnTheGlobe(double degrees, double limit)
{
    return std::isfinite(degrees) && std::abs(degrees) <= limit;
}

} // namespace coordinate
