#pragma once

#include "platform/corelocation/CLLocationCoordinate2D.h"

// A location on the globe: a coordinate, and the distance to another location.
class CLLocation
{
  public:
    CLLocation() = default;
    CLLocation(double latitude, double longitude) : m_coordinate{latitude, longitude} {}
    explicit CLLocation(const CLLocationCoordinate2D &coordinate) : m_coordinate(coordinate) {}

    const CLLocationCoordinate2D &coordinate() const { return m_coordinate; }
    // Metres to the other location along the great circle.
    double distanceFromLocation(const CLLocation &other) const
    {
        return CLDistanceBetween(m_coordinate, other.m_coordinate);
    }

  private:
    CLLocationCoordinate2D m_coordinate;
};
