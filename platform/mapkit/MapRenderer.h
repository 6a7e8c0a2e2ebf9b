#pragma once

#include "platform/mapkit/MapProjection.h"
#include "platform/mapkit/TileLoader.h"

#include <QList>
#include <QRectF>

#include <vector>

class QPainter;

// Everything one picture of the map shows.
struct MapScene {
    Viewport viewport;
    int mapType = 0;
    std::vector<CLLocationCoordinate2D> pins;
    bool showsCompass = false;
    bool showsScale = false;
    bool showsZoomControls = false;
    bool showsAttribution = true;
};

// Draws the map onto any paint device: the map view, the snapshotter and the tests share it.
class MapRenderer
{
  public:
    // Paints the scene at the painter's origin and returns the tiles it had to stand in for, the
    // one nearest the centre first. Without a loader every tile is a placeholder.
    static QList<TileKey> paint(QPainter &painter, const MapScene &scene, const TileLoader *loader);

    // The tile zoom level drawn for a continuous zoom.
    static int tileZoomFor(double zoom);
    // The tiles that cover the viewport for the map type, nearest the centre first.
    static QList<TileKey> tilesFor(const Viewport &viewport, int mapType);

    static void drawPin(QPainter &painter, const QPointF &tip);
    // Where a pin with its tip at this point is drawn (its head is what a press can grab).
    static QRectF pinRect(const QPointF &tip);

    static QRectF zoomInRect(const QSize &size);
    static QRectF zoomOutRect(const QSize &size);
    static QRectF compassRect(const QSize &size);
    static QRectF scaleRect(const QSize &size);
    // The scale bar's length in metres and in pixels, a round number of metres that fits.
    static std::pair<double, double> scaleBar(const Viewport &viewport, double maxPixels);
};
