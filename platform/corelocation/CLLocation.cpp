/*
 * Checks coordinates and measures distances between them with the haversine formula.
 */
#include "platform/corelocation/CLLocation.h"

#include <cmath>
#include <numbers>

bool CLLocationCoordinate2DIsValid(const CLLocationCoordinate2D &c)
{
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::abs(c.latitude) <= 90.0 &&
           std::abs(c.longitude) <= 180.0;
}

double CLDistanceBetween(const CLLocationCoordinate2D &a, const CLLocationCoordinate2D &b)
{
    constexpr double earthRadius = 6371008.8;
    constexpr double rad = std::numbers::pi / 180.0;
    const double dlat = (b.latitude - a.latitude) * rad;
    const double dlon = (b.longitude - a.longitude) * rad;
    // The squared sines make the date line harmless: from 179.5 to -179.5 dlon is -359 degrees,
    // which gives the same h as 1 degree.
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) + std::cos(a.latitude * rad) *
                                                                   std::cos(b.latitude * rad) *
                                                                   std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can lift the root just above 1 for opposite points, where asin would return NaN.
    return 2.0 * earthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}
