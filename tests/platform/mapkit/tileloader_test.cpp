/*
 * Follows tiles through TileLoader from request to Ready or Failed, against HTTP servers that
 * answer, fail, stall or drip, and against local folders. Most tests go through waitFor, which
 * requests one tile and runs the event loop until its state is settled. Others request whole lists
 * to check the limit on parallel fetches, the replacing of an old list by a new one, and the
 * deadline. The last two paint as well, to show what the map displays while tiles are missing.
 */
#include "MapFixture.h"
#include "tests/support/WaitUntil.h"

#include "platform/mapkit/MapRenderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace
{

// At level 11 its parent is tile 1197/694, half of each number rounded down; the test of coarser
// tiles relies on that.
const TileKey someTile{TileLayer::Standard, {12, 2395, 1388}};

// True means settled, not loaded: a Failed tile ends the wait as well, so callers check the state
// themselves. False means that five seconds went by without any tile finishing.
bool waitFor(TileLoader &loader, const TileKey &key)
{
    QSignalSpy spy(&loader, &TileLoader::tileFinished);
    loader.request(&loader, {key});
    // Looks at the state again after each signal, as the signal may have been for another tile. A
    // tile already in memory skips the loop.
    while (loader.state(key) == TileLoader::State::Loading ||
           loader.state(key) == TileLoader::State::Missing) {
        if (!spy.wait(5000)) {
            return false;
        }
    }
    return true;
}

} // namespace

using TileLoaderTest = MapFixture;

TEST_F(TileLoaderTest, FetchesATileWithTheApplicationsUserAgentAndKeepsItInMemory)
{
    ASSERT_TRUE(waitFor(*loader, someTile));
    EXPECT_EQ(loader->state(someTile), TileLoader::State::Ready);
    ASSERT_NE(loader->image(someTile), nullptr);
    EXPECT_EQ(loader->image(someTile)->size(), QSize(256, 256));
    // value(0) gives an empty array if nothing was requested, so the test fails here instead of
    // reading past the end.
    EXPECT_EQ(server.requestedPaths().value(0), QByteArray("/std/12/2395/1388.png"));
    EXPECT_TRUE(server.lastUserAgent().startsWith("Orvane/")) << server.lastUserAgent().toStdString();
    EXPECT_TRUE(server.lastUserAgent().contains("@"));
    EXPECT_GT(loader->memoryCacheBytes(), 0);
    // Asking again costs no request.
    loader->request(this, {someTile});
    // Gives a needless second request the chance to be sent before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(TileLoaderTest, ServerFaultsEndInAFailedTileWithinTheTimeOut)
{
    struct Row {
        const char *what;
        TileServer::Mode mode;
        TileKey tile; // each its own, so that no row is answered from another's cached reply
    };
    for (const Row &r : {Row{"404", TileServer::Mode::NotFound, {TileLayer::Standard, {5, 1, 1}}},
                         Row{"no image", TileServer::Mode::Garbage, {TileLayer::Standard, {5, 1, 2}}},
                         Row{"stall", TileServer::Mode::Stall, {TileLayer::Standard, {5, 1, 3}}}}) {
        server.setMode(r.mode);
        const int before = server.requestCount();
        // The 400 ms time-out lets the stalled tile fail well within the five seconds that waitFor
        // allows.
        auto fresh = makeLoader(server.urlTemplate("std"), QString(), QString(), 400);
        ASSERT_TRUE(waitFor(*fresh, r.tile)) << r.what;
        // Exactly one request for each fault: a failed tile is not tried again on its own.
        EXPECT_EQ(server.requestCount(), before + 1) << r.what;
        EXPECT_EQ(fresh->state(r.tile), TileLoader::State::Failed) << r.what;
        EXPECT_EQ(fresh->image(r.tile), nullptr) << r.what;
    }
    // Bytes that were no tile are not kept: once the server mends, the tile is fetched again.
    server.setMode(TileServer::Mode::Serve);
    // Uses the same network manager as the loader that received the garbage, so a bad reply kept
    // there would turn up again here.
    auto mended = makeLoader(server.urlTemplate("std"));
    const TileKey garbled{TileLayer::Standard, {5, 1, 2}};
    ASSERT_TRUE(waitFor(*mended, garbled));
    EXPECT_EQ(mended->state(garbled), TileLoader::State::Ready);
}

TEST_F(TileLoaderTest, FileTemplatesServeATileFolderAndAMissingFolderFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("12/2395"));
    QFile file(dir.filePath("12/2395/1388.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TileServer::tilePng(12, 2395, 1388));
    // Closing writes out the buffered bytes; without it the loader might read an incomplete image.
    file.close();

    auto offline = makeLoader(QUrl::fromLocalFile(dir.path()).toString() + "/{z}/{x}/{y}.png");
    ASSERT_TRUE(waitFor(*offline, someTile));
    EXPECT_EQ(offline->state(someTile), TileLoader::State::Ready);

    auto missing = makeLoader(QUrl::fromLocalFile(dir.filePath("absent")).toString() + "/{z}/{x}/{y}.png");
    ASSERT_TRUE(waitFor(*missing, someTile));
    // A missing file ends as Failed just as a 404 does, and not in an endless wait.
    EXPECT_EQ(missing->state(someTile), TileLoader::State::Failed);
}

TEST_F(TileLoaderTest, OnlyTileSourceSchemesAreUsed)
{
    EXPECT_TRUE(TileLoader::urlFor("ftp://example.org/{z}/{x}/{y}.png", {1, 0, 0}).isEmpty());
    EXPECT_TRUE(TileLoader::urlFor("", {1, 0, 0}).isEmpty());
    // The places are filled by name and not by order: z = 3, x = 5, y = 6 give 3/6/5 in this
    // template.
    EXPECT_EQ(TileLoader::urlFor("https://t.example/{z}/{y}/{x}", {3, 5, 6}).toString(),
              QStringLiteral("https://t.example/3/6/5"));
    auto bad = makeLoader("ftp://example.org/{z}/{x}/{y}.png");
    // An unusable template must still settle the tile; if it stayed Missing or Loading, waitFor
    // would give up and return false.
    ASSERT_TRUE(waitFor(*bad, someTile));
    EXPECT_EQ(bad->state(someTile), TileLoader::State::Failed);
}

TEST_F(TileLoaderTest, FetchesOnlyWhatIsStillWantedAndAFewAtATime)
{
    server.setMode(TileServer::Mode::Stall);
    // Twenty tiles are more than may be fetched at once, and none of them is someTile, so every
    // path the server sees can be assigned to one list or the other.
    QList<TileKey> many;
    for (int x = 0; x < 20; ++x) {
        many.append(TileKey{TileLayer::Standard, {12, 2000 + x, 1388}});
    }
    loader->request(this, many);
    EXPECT_EQ_SOON(server.requestCount(), TileLoader::maxConcurrent);
    // The map moved on: the rest of the old list is never fetched.
    loader->request(this, {someTile});
    QSignalSpy spy(loader.get(), &TileLoader::tileFinished);
    EXPECT_SOON(server.requestedPaths().contains("/std/12/2395/1388.png"), 5000);
    EXPECT_EQ_SOON(spy.count(), TileLoader::maxConcurrent + 1, 5000);
    // The stalled ones plus someTile: had the old list stayed in the queue, the freed places would
    // have gone to its remaining tiles and the count would be higher.
    EXPECT_EQ(server.requestCount(), TileLoader::maxConcurrent + 1);
}

TEST_F(TileLoaderTest, ACoarserTileStaysDrawnUntilFinerOnesArrive)
{
    const TileKey coarse{TileLayer::Standard, {11, 1197, 694}};
    // Must be loaded before the server begins to stall, so that the coarse tile is the only one at
    // hand when the finer one is wanted.
    ASSERT_TRUE(waitFor(*loader, coarse));
    server.setMode(TileServer::Mode::Stall);

    Viewport v;
    // The middle of tile 2395/1388, as level 12 has 2^12 = 4096 tiles each way. The 200 x 200 view
    // reaches 100 pixels from there and so stays within this one 256-pixel tile.
    v.center = QPointF((2395 + 0.5) / 4096.0, (1388 + 0.5) / 4096.0);
    v.zoom = 12.0;
    v.size = QSize(200, 200);
    QImage image(v.size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QList<TileKey> missing =
        MapRenderer::paint(painter, MapScene{v, 0, {}, false, false, false, false}, loader.get());
    painter.end();
    EXPECT_FALSE(isPlaceholder(image, 80, 80));
    // Drawing the coarser tile does not count as having the finer one: it is still reported as
    // missing, so it can be fetched.
    EXPECT_TRUE(missing.contains(someTile));

    // Without any tile the placeholder with its graticule is drawn.
    QImage empty(v.size, QImage::Format_ARGB32_Premultiplied);
    QPainter blank(&empty);
    // Painting without a loader is allowed and gives the placeholder everywhere.
    MapRenderer::paint(blank, MapScene{v, 0, {}, false, false, false, false}, nullptr);
    blank.end();
    EXPECT_TRUE(isPlaceholder(empty, 80, 80));
}

TEST_F(TileLoaderTest, ATileThatTricklesInEndsAsThePlaceholderByItsDeadlineAndStarvesNoOther)
{
    TileServer dripping;
    ASSERT_TRUE(dripping.start());
    dripping.setMode(TileServer::Mode::Drip);
    dripping.setDripInterval(100); // far more often than the silence time-out
    constexpr int deadlineMs = 1500;
    // Two limits are at work: 800 ms of silence, which a byte every 100 ms never reaches, and 1500
    // ms in total, which is what must end the dripping tiles.
    auto both = makeLoader(dripping.urlTemplate("std"), server.urlTemplate("sat"), QString(), 800, deadlineMs);

    // The dripping tiles come first and would fill every place in the queue.
    QList<TileKey> slow;
    QList<TileKey> good;
    for (int x = 0; x < TileLoader::maxConcurrent; ++x) {
        slow.append(TileKey{TileLayer::Standard, {12, 2390 + x, 1388}});
        // The same places in another layer, served by the healthy server, so that only the source
        // tells the two lists apart.
        good.append(TileKey{TileLayer::Satellite, {12, 2390 + x, 1388}});
    }
    // Started before the request, so the elapsed time cannot come out shorter than the tiles
    // really took.
    QElapsedTimer clock;
    clock.start();
    both->request(this, slow + good);
    // All places are now taken by dripping tiles, the situation in which the good ones could be
    // starved.
    ASSERT_SOON(dripping.requestCount() == TileLoader::maxConcurrent);

    auto allAre = [&both](const QList<TileKey> &keys, TileLoader::State state) {
        return std::all_of(keys.begin(), keys.end(), [&](const TileKey &k) { return both->state(k) == state; });
    };
    ASSERT_SOON(allAre(good, TileLoader::State::Ready), deadlineMs);
    // Checked straight after the good tiles are ready: they did not have to wait for the slow ones
    // to fail.
    EXPECT_TRUE(allAre(slow, TileLoader::State::Loading));
    ASSERT_SOON(allAre(slow, TileLoader::State::Failed), 3 * deadlineMs);
    // Guards against the opposite fault, a tile given up before its deadline although bytes were
    // still coming in.
    EXPECT_GE(clock.elapsed(), deadlineMs);

    // What the map then shows where a dripping tile was is the placeholder.
    Viewport v;
    // The middle of the first dripping tile. The 100 x 100 view lies wholly inside it, so the
    // probed pixels belong to no other tile.
    v.center = QPointF((2390 + 0.5) / 4096.0, (1388 + 0.5) / 4096.0);
    v.zoom = 12.0;
    v.size = QSize(100, 100);
    QImage image(v.size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    MapRenderer::paint(painter, MapScene{v, 0, {}, false, false, false, false}, both.get());
    painter.end();
    EXPECT_TRUE(isPlaceholder(image, 30, 30));
}
