#pragma once

#include "platform/corelocation/CLLocationCoordinate2D.h"

// The extent of a region in degrees of latitude and of longitude.
struct MKCoordinateSpan {
    double latitudeDelta = 0.0;
    double longitudeDelta = 0.0;
};

// A centre and the span around it.
struct MKCoordinateRegion {
    CLLocationCoordinate2D center;
    MKCoordinateSpan span;
};

inline MKCoordinateSpan MKCoordinateSpanMake(double latitudeDelta, double longitudeDelta)
{
    return MKCoordinateSpan{latitudeDelta, longitudeDelta};
}

inline MKCoordinateRegion MKCoordinateRegionMake(const CLLocationCoordinate2D &center,
                                                 const MKCoordinateSpan &span)
{
    return MKCoordinateRegion{center, span};
}
