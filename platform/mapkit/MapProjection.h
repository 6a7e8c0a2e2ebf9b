#pragma once

#include "platform/mapkit/MKGeometry.h"

#include <QPointF>
#include <QSize>

#include <compare>

// Web Mercator as the tile servers use it. A map point is a position on the square world with
// (0, 0) at 180° W, 85.05° N and (1, 1) at 180° E, 85.05° S.
namespace MapProjection
{

constexpr double maxLatitude = 85.05112877980659;
constexpr int tileSize = 256;

QPointF toMapPoint(const CLLocationCoordinate2D &coordinate);
CLLocationCoordinate2D toCoordinate(const QPointF &mapPoint);

} // namespace MapProjection

// One tile of the XYZ scheme: zoom level and column/row, row 0 at the north.
struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
    auto operator<=>(const TileId &) const = default;

    int count() const { return 1 << z; } // tiles along each side at this zoom
    TileId parent() const { return TileId{z - 1, x >> 1, y >> 1}; }
};

// What the map shows: a centre, a continuous zoom (the world is 256 * 2^zoom pixels wide) and the
// size of the picture in pixels. All conversions between screen, map points and regions live here.
struct Viewport {
    QPointF center{0.5, 0.5}; // a map point
    double zoom = 0.0;
    QSize size;

    static constexpr double minZoom = 0.0;
    static constexpr double maxZoom = 20.0;

    double worldPixels() const;
    QPointF toScreen(const QPointF &mapPoint) const;
    QPointF toMapPoint(const QPointF &screen) const;
    CLLocationCoordinate2D centerCoordinate() const { return MapProjection::toCoordinate(center); }
    // The region the picture shows, measured through its centre lines.
    MKCoordinateRegion region() const;

    // The viewport of the given size that shows the whole region as large as it fits: centred on
    // the region's centre, at the largest zoom at which both the longitude span and both latitude
    // edges are inside the picture. One side is filled; the other shows more than asked.
    static Viewport fitting(const MKCoordinateRegion &region, const QSize &size);

    // Keeps the centre on the world vertically and wraps it horizontally.
    void normalise();
    // Zooms by a factor of 2^delta keeping the map point under the screen point still.
    void zoomAround(double delta, const QPointF &screen);
};
