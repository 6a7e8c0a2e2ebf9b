/*
 * Converts between coordinates, map points on the unit square and screen pixels. MapProjection
 * holds the Mercator formula and its inverse; Viewport scales map points by worldPixels and
 * offsets them so that its centre lands mid-picture. fitting, normalise and zoomAround change a
 * viewport and end by bringing centre and zoom back into range.
 */
#include "platform/mapkit/MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double pi = std::numbers::pi;
}

QPointF MapProjection::toMapPoint(const CLLocationCoordinate2D &c)
{
    // Without the clamp the logarithm below would run off towards infinity near the poles; with it
    // y stays within 0 to 1. Longitude is not wrapped, so 190 degrees gives an x just above 1.
    const double lat = std::clamp(c.latitude, -maxLatitude, maxLatitude) * pi / 180.0;
    const double x = (c.longitude + 180.0) / 360.0;
    const double y = 0.5 - std::log(std::tan(pi / 4.0 + lat / 2.0)) / (2.0 * pi);
    return QPointF(x, y);
}

CLLocationCoordinate2D MapProjection::toCoordinate(const QPointF &p)
{
    const double lon = p.x() * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(pi * (1.0 - 2.0 * p.y()))) * 180.0 / pi;
    return CLLocationCoordinate2D{lat, lon};
}

double Viewport::worldPixels() const
{
    return MapProjection::tileSize * std::exp2(zoom);
}

QPointF Viewport::toScreen(const QPointF &mapPoint) const
{
    const double w = worldPixels();
    return QPointF((mapPoint.x() - center.x()) * w + size.width() / 2.0,
                   (mapPoint.y() - center.y()) * w + size.height() / 2.0);
}

QPointF Viewport::toMapPoint(const QPointF &screen) const
{
    const double w = worldPixels();
    return QPointF(center.x() + (screen.x() - size.width() / 2.0) / w,
                   center.y() + (screen.y() - size.height() / 2.0) / w);
}

MKCoordinateRegion Viewport::region() const
{
    const double w = worldPixels();
    const double halfH = size.height() / 2.0 / w;
    const CLLocationCoordinate2D top = MapProjection::toCoordinate(QPointF(center.x(), center.y() - halfH));
    const CLLocationCoordinate2D bottom =
        MapProjection::toCoordinate(QPointF(center.x(), center.y() + halfH));
    MKCoordinateRegion r;
    r.center = centerCoordinate();
    // Latitude per pixel varies over the picture, so both edges are projected back, while
    // longitude is linear and follows from the width alone.
    r.span.latitudeDelta = top.latitude - bottom.latitude;
    r.span.longitudeDelta = size.width() / w * 360.0;
    return r;
}

Viewport Viewport::fitting(const MKCoordinateRegion &region, const QSize &size)
{
    Viewport v;
    v.size = size;
    v.center = MapProjection::toMapPoint(region.center);
    const double lonDelta = std::abs(region.span.longitudeDelta);
    const double latDelta = std::abs(region.span.latitudeDelta);
    // Each usable span can only lower this, so a region with no extent ends up at maxZoom.
    double zoom = maxZoom;
    if (size.width() > 0 && lonDelta > 0.0 && std::isfinite(lonDelta)) {
        // A width of 512 and a span of 360 degrees give log2(512 / 256), which is zoom 1.
        zoom = std::min(zoom, std::log2(size.width() * 360.0 / (lonDelta * MapProjection::tileSize)));
    }
    if (size.height() > 0 && latDelta > 0.0 && std::isfinite(latDelta)) {
        const double c = region.center.latitude;
        const double north = MapProjection::toMapPoint({c + latDelta / 2.0, region.center.longitude}).y();
        const double south = MapProjection::toMapPoint({c - latDelta / 2.0, region.center.longitude}).y();
        // The view is centred on the centre in Mercator, where the north half of a region is
        // taller than the south half: the taller half decides, so both edges show.
        const double y = v.center.y();
        const double extent = 2.0 * std::max(y - north, south - y);
        if (extent > 0.0) {
            zoom = std::min(zoom, std::log2(size.height() / (extent * MapProjection::tileSize)));
        }
    }
    v.zoom = zoom;
    v.normalise();
    return v;
}

void Viewport::normalise()
{
    // This has to come before the clamp, which would let a NaN through.
    if (!std::isfinite(zoom)) {
        zoom = minZoom;
    }
    zoom = std::clamp(zoom, minZoom, maxZoom);
    if (!std::isfinite(center.x()) || !std::isfinite(center.y())) {
        center = QPointF(0.5, 0.5);
    }
    // fmod keeps the sign: -1.25 leaves -0.25, and adding 1 gives 0.75.
    double x = std::fmod(center.x(), 1.0);
    if (x < 0.0) {
        x += 1.0;
    }
    center.setX(x);
    center.setY(std::clamp(center.y(), 0.0, 1.0));
}

void Viewport::zoomAround(double delta, const QPointF &screen)
{
    // Taken before zoom changes, since toMapPoint depends on it.
    const QPointF anchor = toMapPoint(screen);
    zoom = std::clamp(zoom + delta, minZoom, maxZoom);
    const double w = worldPixels();
    center = QPointF(anchor.x() - (screen.x() - size.width() / 2.0) / w,
                     anchor.y() - (screen.y() - size.height() / 2.0) / w);
    // At the top or bottom of the world the vertical clamp wins, and the anchor may then shift.
    normalise();
}
