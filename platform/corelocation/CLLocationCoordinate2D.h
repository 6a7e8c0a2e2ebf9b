#pragma once

// A position in decimal degrees, north and east positive.
struct CLLocationCoordinate2D {
    double latitude = 0.0;
    double longitude = 0.0;

    bool operator==(const CLLocationCoordinate2D &) const = default;
};

inline CLLocationCoordinate2D CLLocationCoordinate2DMake(double latitude, double longitude)
{
    return CLLocationCoordinate2D{latitude, longitude};
}

// Whether the coordinate lies on the globe (latitude within ±90, longitude within ±180).
bool CLLocationCoordinate2DIsValid(const CLLocationCoordinate2D &coordinate);

// Great-circle distance in metres on a sphere of the mean earth radius.
double CLDistanceBetween(const CLLocationCoordinate2D &a, const CLLocationCoordinate2D &b);
