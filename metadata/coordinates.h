#pragma once

#include <QString>

#include <cmath>

// The bound on every coordinate a reader turns into coordinate text: a value that is not finite
// or lies off the globe (a damaged file's 91 degrees south, or a longitude of -18715) is no
// coordinate, and the photo has no such position, exactly as when the value is missing.
namespace coordinates
{

inline constexpr double kLatitudeLimit = 90.0;
inline constexpr double kLongitudeLimit = 180.0;

inline bool isOnTheGlobe(double degrees, double limit)
{
    return std::isfinite(degrees) && std::abs(degrees) <= limit;
}

} // namespace coordinates
