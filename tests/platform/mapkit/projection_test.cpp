/*
 * Checks the map's arithmetic without a server or a widget: coordinates to map points and back,
 * regions to viewports, and viewports to tile lists and scale bars. Map points are fractions of a
 * square world, with x growing eastwards and y southwards, so that a point times 2^z gives its
 * tile at level z. Viewport builds on that projection and MapRenderer on the viewport, so a fault
 * in the first tests tends to show in the later ones too.
 */
#include "platform/mapkit/MapProjection.h"
#include "platform/mapkit/MapRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MapProjection, CoordinatesSurviveTheRoundTripAndLandOnTheKnownTiles)
{
    struct Row {
        const char *what;
        CLLocationCoordinate2D at;
        int z, x, y;
    };
    // Kyiv at level 12: (30.542721 + 180) / 360 * 4096 is about 2395.5, hence column 2395. Null
    // island lies exactly on a tile corner, 0.5 * 2 = 1, and belongs to the tile to its
    // south-east.
    const Row rows[] = {
        {"London", {51.5074, -0.1278}, 10, 511, 340},
        {"Kyiv", {50.447731, 30.542721}, 12, 2395, 1381},
        {"Sydney", {-33.8688, 151.2093}, 8, 235, 153},
        {"null island", {0.0, 0.0}, 1, 1, 1},
    };
    for (const Row &r : rows) {
        const QPointF p = MapProjection::toMapPoint(r.at);
        const CLLocationCoordinate2D back = MapProjection::toCoordinate(p);
        EXPECT_NEAR(back.latitude, r.at.latitude, 1e-9) << r.what;
        EXPECT_NEAR(back.longitude, r.at.longitude, 1e-9) << r.what;
        const int n = 1 << r.z;
        EXPECT_EQ(static_cast<int>(std::floor(p.x() * n)), r.x) << r.what;
        EXPECT_EQ(static_cast<int>(std::floor(p.y() * n)), r.y) << r.what;
    }
}

// A region is fitted so that all of it shows: one span is met exactly, the other is larger.
TEST(Viewport, FittingShowsTheWholeRegionAndMatchesOneSpan)
{
    struct Row {
        const char *what;
        MKCoordinateRegion region;
        QSize size;
    };
    // Only the wide region in the tall view is limited by longitude: 0.2 degrees over 200 pixels
    // needs a coarser scale than 0.01 over 600. In the other rows latitude decides.
    const Row rows[] = {
        {"the zoom span in the map control", {{50.447731, 30.542721}, {0.0013371, 0.0027588}}, {460, 243}},
        {"wide region in a tall view", {{10.0, 20.0}, {0.01, 0.2}}, {200, 600}},
        {"far north", {{70.0, 25.0}, {0.5, 0.5}}, {1200, 648}},
        {"southern hemisphere", {{-33.86, 151.2}, {0.02, 0.02}}, {920, 486}},
    };
    for (const Row &r : rows) {
        const Viewport v = Viewport::fitting(r.region, r.size);
        const MKCoordinateRegion shown = v.region();
        EXPECT_NEAR(shown.center.latitude, r.region.center.latitude, 1e-9) << r.what;
        EXPECT_NEAR(shown.center.longitude, r.region.center.longitude, 1e-9) << r.what;
        // The view's top and bottom edges as map points. As y grows southwards, showing enough
        // means a top no greater and a bottom no smaller than the region's own.
        const double north = v.toMapPoint(QPointF(0, 0)).y();
        const double south = v.toMapPoint(QPointF(0, r.size.height())).y();
        const double wantNorth =
            MapProjection::toMapPoint({r.region.center.latitude + r.region.span.latitudeDelta / 2, 0}).y();
        const double wantSouth =
            MapProjection::toMapPoint({r.region.center.latitude - r.region.span.latitudeDelta / 2, 0}).y();
        const double eps = 1e-9;
        EXPECT_LE(north, wantNorth + eps) << r.what;
        EXPECT_GE(south, wantSouth - eps) << r.what;
        EXPECT_GE(shown.span.longitudeDelta, r.region.span.longitudeDelta * (1 - 1e-9)) << r.what;
        const bool lonMet = std::abs(shown.span.longitudeDelta / r.region.span.longitudeDelta - 1) < 1e-9;
        // Either edge will do, since equal steps of latitude grow longer towards the pole. North
        // of the equator the northern half of a region is the taller one and touches the view's
        // edge, while the southern half has room left; in the south it is the other way round.
        const bool latMet = std::abs(north - wantNorth) < eps || std::abs(south - wantSouth) < eps;
        EXPECT_TRUE(latMet || lonMet) << r.what;
    }
}

TEST(Viewport, DegenerateInputStaysOnTheWorld)
{
    // An empty span would call for endless zoom and one larger than the world for less than the
    // minimum; both are held at the limits.
    Viewport v = Viewport::fitting({{0.0, 0.0}, {0.0, 0.0}}, {100, 100});
    EXPECT_EQ(v.zoom, Viewport::maxZoom);
    v = Viewport::fitting({{0.0, 0.0}, {400.0, 900.0}}, {100, 100});
    EXPECT_EQ(v.zoom, Viewport::minZoom);
    // The world repeats from east to west but not from north to south, so x wraps from 1.25 to
    // 0.25 while y is held at the edge, from -3 to 0.
    v.center = QPointF(1.25, -3.0);
    v.normalise();
    EXPECT_DOUBLE_EQ(v.center.x(), 0.25);
    EXPECT_DOUBLE_EQ(v.center.y(), 0.0);
}

TEST(Viewport, ZoomingAroundAPointKeepsThatPointStill)
{
    Viewport v = Viewport::fitting({{50.0, 30.0}, {0.1, 0.1}}, {400, 300});
    // Away from the middle of the 400 x 300 view, because zooming around the middle would keep the
    // point still even if the centre were never adjusted.
    const QPointF screen(300, 80);
    const QPointF before = v.toMapPoint(screen);
    v.zoomAround(0.75, screen);
    const QPointF after = v.toMapPoint(screen);
    EXPECT_NEAR(before.x(), after.x(), 1e-12);
    EXPECT_NEAR(before.y(), after.y(), 1e-12);
}

TEST(MapRenderer, TilesAreAskedForNearestTheCentreFirst)
{
    Viewport v;
    v.center = MapProjection::toMapPoint({50.447731, 30.542721});
    v.zoom = 12.0;
    v.size = QSize(460, 243);
    const QList<TileKey> keys = MapRenderer::tilesFor(v, 2);
    ASSERT_FALSE(keys.isEmpty());
    // The two layers of a tile come next to each other, so the central tile is complete before its
    // neighbours are asked for.
    EXPECT_EQ(keys[0], (TileKey{TileLayer::Satellite, {12, 2395, 1381}}));
    EXPECT_EQ(keys[1], (TileKey{TileLayer::Labels, {12, 2395, 1381}}));
    // 460 x 243 at whole zoom needs at most 3 x 2 tiles per layer.
    EXPECT_LE(keys.size(), 2 * 3 * 2);
}

TEST(MapRenderer, ScaleBarIsARoundLengthThatFits)
{
    Viewport v = Viewport::fitting({{50.447731, 30.542721}, {0.0013371, 0.0027588}}, {460, 243});
    const auto [metres, pixels] = MapRenderer::scaleBar(v, 120.0);
    EXPECT_LE(pixels, 120.0);
    // Keeps the bar from being uselessly short. Here 120 pixels span about 73 metres, so a bar of
    // 50 metres, some 82 pixels long, meets both bounds.
    EXPECT_GT(pixels, 120.0 / 5.0);
    // Strips the power of ten, leaving the leading figure: 50 / 10 = 5. Only 1, 2 and 5 count as
    // round.
    const double mantissa = metres / std::pow(10.0, std::floor(std::log10(metres)));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                std::abs(mantissa - 5) < 1e-9)
        << metres;
}
