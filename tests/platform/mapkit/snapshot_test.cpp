/*
 * Takes map pictures without a visible widget and checks that each request comes to an end: with a
 * picture, with placeholders when tiles fail, or with an error text when the options cannot be
 * used. A snapshotter gets its options and a loader, is started, and completes through the event
 * loop, so the tests connect their spy before start() and then wait for finished. The last test
 * turns to the live map and shows that stalled tiles do not hold it up.
 */
#include "MapFixture.h"
#include "tests/support/WaitUntil.h"

#include "platform/mapkit/MKMapSnapshotter.h"
#include "platform/mapkit/MKMapView.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace
{

// Twice the width and height of the 460 x 243 view used for the map widget, with the same shape.
// Type 0 is the default; type 2 draws from two layers.
MKMapSnapshotOptions kyivOptions(int mapType = 0)
{
    MKMapSnapshotOptions options;
    options.mapType = mapType;
    options.region = MKCoordinateRegion{{50.447731, 30.542721}, {0.0013371, 0.0027588}};
    options.size = QSizeF(920, 486);
    return options;
}

} // namespace

using SnapshotTest = MapFixture;

TEST_F(SnapshotTest, RendersTheRegionAtTheSizeAskedFromTheTiles)
{
    MKMapSnapshotter snapshotter(kyivOptions(2), loader.get());
    QSignalSpy finished(&snapshotter, &MKMapSnapshotter::finished);
    std::shared_ptr<MKMapSnapshot> given;
    snapshotter.start([&given](std::shared_ptr<MKMapSnapshot> s, const QString &) { given = s; });
    // Still loading straight after start(): the result comes later, even if it could be had at
    // once.
    EXPECT_TRUE(snapshotter.isLoading());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(snapshotter.isLoading());
    ASSERT_TRUE(given);
    // The handler and the accessor share one object, so a caller may keep either.
    EXPECT_EQ(given, snapshotter.snapshot());
    EXPECT_EQ(given->image().size(), QSize(920, 486));
    EXPECT_FALSE(isPlaceholder(given->image(), 460, 200));
    const QPointF centre = given->pointForCoordinate({50.447731, 30.542721});
    // The centre of the region must lie in the middle of the picture: 920 / 2 and 486 / 2.
    EXPECT_NEAR(centre.x(), 460.0, 1e-6);
    EXPECT_NEAR(centre.y(), 243.0, 1e-6);
    // Hybrid asks for the satellite and the label layers.
    bool sat = false, labels = false;
    // The fixture gives each layer its own path, so the paths the server saw tell which layers
    // were fetched.
    for (const QByteArray &path : server.requestedPaths()) {
        sat |= path.startsWith("/sat/");
        labels |= path.startsWith("/lbl/");
    }
    EXPECT_TRUE(sat && labels);
}

TEST_F(SnapshotTest, CompletesWhateverTheServerDoes)
{
    struct Row {
        const char *what;
        TileServer::Mode mode;
        QString source;
    };
    // For the last two rows the server's mode does not matter, since their sources lead elsewhere:
    // to a folder that does not exist and to a port where nothing is expected to listen.
    const Row rows[] = {
        {"stalling server", TileServer::Mode::Stall, server.urlTemplate()},
        {"404", TileServer::Mode::NotFound, server.urlTemplate()},
        {"bytes that are no image", TileServer::Mode::Garbage, server.urlTemplate()},
        {"missing tile folder", TileServer::Mode::Serve,
         QUrl::fromLocalFile("/nonexistent/tiles").toString() + "/{z}/{x}/{y}.png"},
        {"closed port", TileServer::Mode::Serve, "http://127.0.0.1:9/{z}/{x}/{y}.png"},
    };
    for (const Row &r : rows) {
        server.setMode(r.mode);
        // A new loader for each row starts without tiles in memory, and its 300 ms time-out ends
        // the stalling row well before the ten seconds allowed below.
        auto fresh = makeLoader(r.source, QString(), QString(), 300);
        MKMapSnapshotter snapshotter(kyivOptions(), fresh.get());
        QSignalSpy finished(&snapshotter, &MKMapSnapshotter::finished);
        snapshotter.start();
        EXPECT_TRUE(snapshotter.isLoading()) << r.what;
        ASSERT_TRUE(finished.wait(10000)) << r.what;
        EXPECT_FALSE(snapshotter.isLoading()) << r.what;
        // Missing tiles are no error: a snapshot is still made, with the placeholder where they
        // would have been.
        ASSERT_TRUE(snapshotter.snapshot()) << r.what;
        EXPECT_TRUE(isPlaceholder(snapshotter.snapshot()->image(), 300, 100)) << r.what;
    }
}

TEST_F(SnapshotTest, UnusableOptionsCompleteWithoutASnapshot)
{
    // No width, a picture that would take some 40 GB at four bytes a pixel, and a latitude beyond
    // 90.
    MKMapSnapshotOptions none = kyivOptions();
    none.size = QSizeF(0, 10);
    MKMapSnapshotOptions huge = kyivOptions();
    huge.size = QSizeF(100000, 100000);
    MKMapSnapshotOptions offGlobe = kyivOptions();
    offGlobe.region.center = {123.0, 0.0};
    for (const MKMapSnapshotOptions &options : {none, huge, offGlobe}) {
        MKMapSnapshotter snapshotter(options, loader.get());
        QSignalSpy finished(&snapshotter, &MKMapSnapshotter::finished);
        snapshotter.start();
        // A refusal takes the same course as a success, loading first and finishing later, so
        // callers need only one way to handle completion.
        EXPECT_TRUE(snapshotter.isLoading());
        ASSERT_TRUE(finished.wait(2000));
        EXPECT_FALSE(snapshotter.isLoading());
        EXPECT_FALSE(snapshotter.snapshot());
        EXPECT_FALSE(snapshotter.errorText().isEmpty());
    }
}

TEST_F(SnapshotTest, TheMapStaysResponsiveWhileTheServerStalls)
{
    server.setMode(TileServer::Mode::Stall);
    // The time-out is far longer than the test, so the requests are still open while the map is
    // animated and painted.
    auto stalled = makeLoader(server.urlTemplate(), QString(), QString(), 60000);
    MKMapView map(nullptr, stalled.get());
    map.resize(460, 243);
    map.show();
    // Makes sure that a request is really pending before the animation starts; otherwise the test
    // could pass without any stall.
    EXPECT_SOON(server.requestCount() > 0);
    QSignalSpy spy(&map, &MKMapView::regionChanged);
    map.setRegion(MKCoordinateRegion{{48.0, 11.0}, {0.01, 0.01}}, true);
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_NEAR(map.centerCoordinate().latitude, 48.0, 1e-9);
    // grab() paints the widget there and then, so this would hang if painting waited for tiles.
    EXPECT_FALSE(map.grab().isNull());
}
