/*
 * Paints maps from a folder of single-coloured tiles and looks at every pixel for one that no tile
 * could have produced, such as a gap, a blend at an edge or a placeholder. The tile folder is
 * written once and shared by all zoom cases; each case loads its tiles, waits until they are
 * ready, and paints twice with the same loader. The loading must be complete first, because a tile
 * still on its way would show up as stray pixels.
 */
#include "MapFixture.h"

#include "platform/mapkit/MapRenderer.h"
#include "tests/support/CaseName.h"
#include "tests/support/WaitUntil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace
{

// A solid colour of its own for every tile of the levels used here, none of them the placeholder's.
QColor colourOf(const TileId &id)
{
    // 37 has no factor in common with 200, nor 53 with 120, so no two tiles of a level share a
    // colour, and blue tells the levels apart. Green stays within 10 to 129, which rules out both
    // the placeholder's 230 and the black background. Tile 3/3/4 gets (131, 102, 250).
    return QColor::fromRgb(20 + (id.x * 37) % 200, 10 + (id.y * 53) % 120, id.z == 3 ? 250 : 140);
}

struct ZoomCase {
    const char *description;
    double zoom;
    QPointF shift; // of the centre, in screen pixels, so that tile edges fall between pixels
};

// GoogleTest finds this by its argument type and prints the description in failure messages
// instead of the raw bytes.
void PrintTo(const ZoomCase &c, std::ostream *os)
{
    *os << c.description;
}

class TileSeams : public ::testing::TestWithParam<ZoomCase>
{
  protected:
    // Runs once for the whole suite, as 64 + 256 image files would be slow to write for every
    // case. Only levels 3 and 4 exist, so a case whose zoom calls for another level would never
    // see all its tiles ready.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        for (int z : {3, 4}) {
            for (int x = 0; x < (1 << z); ++x) {
                QDir().mkpath(QStringLiteral("%1/%2/%3").arg(folder->path()).arg(z).arg(x));
                for (int y = 0; y < (1 << z); ++y) {
                    QImage tile(256, 256, QImage::Format_RGB32);
                    tile.fill(colourOf({z, x, y}));
                    tile.save(QStringLiteral("%1/%2/%3/%4.png").arg(folder->path()).arg(z).arg(x).arg(y), "PNG");
                }
            }
        }
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with its tiles from the disk.
        delete folder;
        folder = nullptr;
    }

    static QTemporaryDir *folder;
    QNetworkAccessManager manager;
};

QTemporaryDir *TileSeams::folder = nullptr;

} // namespace

TEST_P(TileSeams, NeighbouringTilesMeetWithNothingBetweenThem)
{
    const ZoomCase &c = GetParam();
    TileLoader::Sources sources;
    sources.standard = QUrl::fromLocalFile(folder->path()).toString() + "/{z}/{x}/{y}.png";
    TileLoader loader(&manager, sources);

    Viewport v;
    v.size = QSize(300, 200);
    v.zoom = c.zoom;
    // The shift is given in screen pixels and the centre in fractions of the world, hence the
    // division; the zoom has to be set before, as worldPixels depends on it.
    v.center = QPointF(0.43, 0.57) + c.shift / v.worldPixels();
    const QList<TileKey> keys = MapRenderer::tilesFor(v, 0);
    loader.request(this, keys);
    ASSERT_SOON(std::all_of(keys.begin(), keys.end(),
                            [&](const TileKey &k) { return loader.state(k) == TileLoader::State::Ready; }));

    QSet<QRgb> tileColours;
    for (const TileKey &k : keys) {
        tileColours.insert(colourOf(k.id).rgb());
    }
    MapScene scene;
    scene.viewport = v;
    // The attribution's pixels would otherwise be counted as strays.
    scene.showsAttribution = false;
    for (const bool twice : {false, true}) { // drawn anew, then from what the first repaint kept
        QImage image(v.size, QImage::Format_ARGB32_Premultiplied);
        // Black is no tile's colour, so a pixel left unpainted or blended with the background is
        // found.
        image.fill(Qt::black);
        QPainter painter(&image);
        EXPECT_TRUE(MapRenderer::paint(painter, scene, &loader).isEmpty());
        painter.end();

        int strays = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The count goes up for stray pixels alone, and the first five are printed, so
                // that a broken seam does not flood the log.
                if (!tileColours.contains(image.pixel(x, y)) && strays++ < 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y)
                                  << (twice ? " (second repaint)" : "");
                }
            }
        }
        EXPECT_EQ(strays, 0);
        // And each tile is where the projection puts it: its centre shows its colour.
        const int z = MapRenderer::tileZoomFor(v.zoom);
        for (const TileKey &k : keys) {
            // The middle of a tile as a fraction of the world: tile 3/3/4 has its centre at (3.5 /
            // 8, 4.5 / 8). Tiles whose centre lies outside the picture are passed over.
            const QPointF centre = v.toScreen(QPointF((k.id.x + 0.5) / (1 << z), (k.id.y + 0.5) / (1 << z)));
            if (QRectF(image.rect()).contains(centre)) {
                EXPECT_EQ(image.pixelColor(centre.toPoint()), colourOf(k.id)) << k.id.x << "," << k.id.y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, TileSeams,
                         ::testing::Values(ZoomCase{"whole zoom", 3.0, {0, 0}},
                                           ZoomCase{"whole zoom, centre between pixels", 3.0, {0.37, 0.71}},
                                           ZoomCase{"finer level", 4.0, {0.5, 0.5}},
                                           ZoomCase{"a third of a level up", 3.33, {0.2, 0.9}},
                                           ZoomCase{"nearly half a level up", 3.49, {0.61, 0.13}},
                                           ZoomCase{"a little under the finer level", 3.62, {0.05, 0.45}},
                                           ZoomCase{"just off the finer level", 4.01, {0.33, 0.66}}),
                         [](const auto &info) { return caseName(info.param.description); });
