/*
 * Paints a MapScene from the bottom up: tiles, pins, then scale, compass, zoom buttons and
 * attribution. placeTiles turns the viewport into tile rectangles ordered outwards from the
 * centre; paint and tilesFor both walk that list, so the keys they return share its order. A tile
 * whose own picture is absent is filled from a coarser ancestor or, on the first layer, a
 * placeholder. Scaled tiles and overlay sprites are kept in two static caches that outlast a
 * single paint and serve every painter.
 */
#include "platform/mapkit/MapRenderer.h"

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{

// At the sixth level up, one tile is covered by a 64th of the ancestor's width and height, which
// is 4 pixels of a 256-pixel picture.
constexpr int maxFallbackLevels = 6;
const QColor placeholderFill(0xe9, 0xe6, 0xdf);
const QColor placeholderLine(0xd3, 0xcf, 0xc6);

struct PlacedTile {
    TileId id;       // wrapped into the world
    QRect dest;      // whole pixels, so neighbours meet without seams
    double distance; // of its centre from the picture's centre
};

std::vector<PlacedTile> placeTiles(const Viewport &v)
{
    std::vector<PlacedTile> placed;
    if (v.size.isEmpty()) {
        return placed;
    }
    const int z = MapRenderer::tileZoomFor(v.zoom);
    const int n = 1 << z;
    // Tiles are stretched by what rounding the zoom left over: zoom 3.4 uses level 3 at about 338
    // pixels a tile, zoom 3.5 uses level 4 at about 181.
    const double tilePx = MapProjection::tileSize * std::exp2(v.zoom - z);
    const double cx = v.center.x() * n;
    const double cy = v.center.y() * n;
    const double halfW = v.size.width() / 2.0;
    const double halfH = v.size.height() / 2.0;
    // Columns may run below 0 or past n - 1 because the world repeats sideways. Rows are cut at
    // the poles, where nothing repeats.
    const int x0 = static_cast<int>(std::floor(cx - halfW / tilePx));
    const int x1 = static_cast<int>(std::floor(cx + halfW / tilePx));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - halfH / tilePx)));
    const int y1 = std::min(n - 1, static_cast<int>(std::floor(cy + halfH / tilePx)));
    // Both edges of a tile come from these functions, so its right edge and its neighbour's left
    // edge round the same way. QRect's second corner is inclusive, hence the - 1 below.
    auto edgeX = [&](int tx) { return static_cast<int>(std::lround((tx - cx) * tilePx + halfW)); };
    auto edgeY = [&](int ty) { return static_cast<int>(std::lround((ty - cy) * tilePx + halfH)); };
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            PlacedTile t;
            // C++ remainders keep the sign, so n is added before the second one: with n = 4,
            // column -1 becomes 3.
            t.id = TileId{z, ((tx % n) + n) % n, ty};
            t.dest = QRect(QPoint(edgeX(tx), edgeY(ty)), QPoint(edgeX(tx + 1) - 1, edgeY(ty + 1) - 1));
            const double dx = (tx + 0.5 - cx) * tilePx;
            const double dy = (ty + 0.5 - cy) * tilePx;
            t.distance = std::hypot(dx, dy);
            placed.push_back(t);
        }
    }
    // Stable, so tiles equally far from the centre keep their row and column order and the result
    // is repeatable.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedTile &a, const PlacedTile &b) { return a.distance < b.distance; });
    return placed;
}

void drawPlaceholder(QPainter &p, const QRect &dest)
{
    p.fillRect(dest, placeholderFill);
    p.setPen(QPen(placeholderLine, 1));
    for (int i = 0; i < 4; ++i) {
        const int x = dest.left() + dest.width() * i / 4;
        const int y = dest.top() + dest.height() * i / 4;
        p.drawLine(x, dest.top(), x, dest.bottom());
        p.drawLine(dest.left(), y, dest.right(), y);
    }
}

// Tiles scaled to the size they were last drawn at. A map at rest between whole zoom levels is
// repainted often (tiles arriving, the pin, the window): each repaint then copies what the first
// one scaled. Keyed by the tile picture, the part of it drawn and the size; the renderer runs on
// the main thread only.
struct ScaledKey {
    qint64 picture;
    QRect part;
    QSize size;
    bool operator==(const ScaledKey &) const = default;
};

// Has to cover nothing that operator== ignores, or equal keys could hash differently and miss.
size_t qHash(const ScaledKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.picture, k.part.x(), k.part.y(), k.part.width(), k.part.height(), k.size.width(),
                      k.size.height());
}

QCache<ScaledKey, QImage> &scaledTiles()
{
    // Costs are given in bytes, so this limit is 48 MiB; beyond it QCache drops the least recently
    // used pictures.
    static QCache<ScaledKey, QImage> cache(48 * 1024 * 1024);
    return cache;
}

// Draws part of a tile picture into dest, filling it exactly: copied when the sizes agree,
// otherwise scaled smoothly once and then copied while the size stays.
void drawPart(QPainter &p, const QImage &image, const QRect &part, const QRect &dest)
{
    if (part.size() == dest.size()) {
        p.drawImage(dest.topLeft(), image, part);
        return;
    }
    // cacheKey identifies the picture's contents, so a tile replaced by a new picture gets a new
    // entry and the old one ages out.
    const ScaledKey key{image.cacheKey(), part, dest.size()};
    QImage *scaled = scaledTiles().object(key);
    if (!scaled) {
        // Only the needed part is scaled. A whole picture is shared rather than copied.
        const QImage piece = part == image.rect() ? image : image.copy(part);
        scaled = new QImage(piece.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        const qsizetype cost = scaled->sizeInBytes();
        // QCache owns the picture from here on, even when it refuses it: insert then deletes it
        // and returns false, so scaled must not be touched in this branch.
        if (!scaledTiles().insert(key, scaled, cost)) {
            // Larger than the whole cache: draw it this once.
            p.drawImage(dest, image, part);
            return;
        }
    }
    p.drawImage(dest.topLeft(), *scaled);
}

// Draws the tile, or the nearest coarser tile in memory scaled up; false when there is neither.
bool drawTileOrAncestor(QPainter &p, const TileLoader *loader, TileLayer layer, const TileId &id,
                        const QRect &dest)
{
    if (!loader) {
        return false;
    }
    TileId at = id;
    for (int level = 0; level <= maxFallbackLevels && at.z >= 0; ++level) {
        if (const QImage *image = loader->image(TileKey{layer, at})) {
            // The part of the ancestor over this tile, in whole pixels of the picture.
            const int parts = 1 << level;
            const int mask = parts - 1;
            const int x0 = image->width() * (id.x & mask) / parts;
            const int x1 = image->width() * ((id.x & mask) + 1) / parts;
            const int y0 = image->height() * (id.y & mask) / parts;
            const int y1 = image->height() * ((id.y & mask) + 1) / parts;
            // A picture with fewer pixels than parts can leave an empty range; the caller then
            // treats the tile as not drawn.
            if (x1 <= x0 || y1 <= y0) {
                return false;
            }
            drawPart(p, *image, QRect(x0, y0, x1 - x0, y1 - y0), dest);
            return true;
        }
        // The parent of level 0 has z = -1, which ends the loop.
        at = at.parent();
    }
    return false;
}

// The overlays look the same from one repaint to the next, and drawing them anew (antialiased
// shapes, gradients, text) costs more than the whole tile layer: each is drawn once into a
// picture of its own, at the device's pixel ratio, and copied from then on. box is the part of the
// drawing's own coordinates that the picture holds, and at is where its corner goes.
QCache<QString, QImage> &sprites()
{
    static QCache<QString, QImage> cache(8 * 1024 * 1024);
    return cache;
}

template <typename Draw>
void drawSprite(QPainter &p, const QString &name, const QRect &box, const QPoint &at, Draw draw)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Whatever alters the drawing must be in this key. Size, pixel ratio and font are added here;
    // other inputs, such as the scale's length, have to be part of name. The box's position is
    // left out, so a drawing must look the same relative to its box wherever that stands.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(name)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr)
                            .arg(p.font().key());
    QImage *sprite = sprites().object(key);
    if (!sprite) {
        // The picture has device pixels, but setting its ratio lets draw work in the same logical
        // units as on p.
        auto image = std::make_unique<QImage>((QSizeF(box.size()) * dpr).toSize(),
                                              QImage::Format_ARGB32_Premultiplied);
        image->setDevicePixelRatio(dpr);
        // A new QImage holds uninitialised pixels.
        image->fill(Qt::transparent);
        QPainter sp(image.get());
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.setFont(p.font());
        sp.translate(-box.topLeft());
        draw(sp);
        sp.end();
        const qsizetype cost = image->sizeInBytes();
        // Checked before inserting, so that insert cannot refuse and delete the sprite that is
        // drawn at the end. An oversized drawing goes straight to p, shifted to where the sprite
        // would have stood.
        if (cost > sprites().maxCost()) {
            p.save();
            p.translate(at - box.topLeft());
            draw(p);
            p.restore();
            return;
        }
        sprite = image.release();
        sprites().insert(key, sprite, cost);
    }
    p.drawImage(at, *sprite);
}

// The part of a drawing inside r, with room for its pen and antialiased edges.
QRect around(const QRectF &r)
{
    return r.adjusted(-2, -2, 2, 2).toAlignedRect();
}

void drawCompass(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(r);
    const QPointF c = r.center();
    const double len = r.height() * 0.36;
    const double half = r.width() * 0.12;
    QPolygonF north{QPointF(c.x(), c.y() - len), QPointF(c.x() + half, c.y()), QPointF(c.x() - half, c.y())};
    QPolygonF south{QPointF(c.x(), c.y() + len), QPointF(c.x() + half, c.y()), QPointF(c.x() - half, c.y())};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x3a, 0x2f));
    p.drawPolygon(north);
    p.setBrush(QColor(0x9a, 0x9a, 0x9a));
    p.drawPolygon(south);
}

void drawZoomButton(QPainter &p, const QRectF &r, bool plus)
{
    p.setPen(QPen(QColor(0, 0, 0, 70), 1));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
    const QPointF c = r.center();
    const double arm = r.width() * 0.25;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    if (plus) {
        p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }
}

QString distanceText(double metres)
{
    if (metres >= 1000.0) {
        // scaleBar supplies 1, 2 or 5 times a power of ten, so the text stays short: 500 gives
        // "500 m", 2000 gives "2 km".
        return QStringLiteral("%1 km").arg(metres / 1000.0);
    }
    return QStringLiteral("%1 m").arg(metres);
}

void drawScaleBar(QPainter &p, const QRectF &area, double metres, double pixels)
{
    // Font, pen and brush are left changed. drawSprite allows for that by passing a painter of its
    // own or by wrapping the call in save and restore.
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    const QString text = distanceText(metres);
    const double baseline = area.bottom();
    const QRectF bar(area.left(), baseline - 4, pixels, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(bar.adjusted(-1, -1, 1, 1));
    p.setBrush(QColor(0x33, 0x33, 0x33));
    // The dark left half and white right half mark the middle of the distance.
    p.drawRect(QRectF(bar.left(), bar.top(), bar.width() / 2, bar.height()));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(bar.center().x(), bar.top(), bar.width() / 2, bar.height()));
    p.setPen(QColor(255, 255, 255, 220));
    const QPointF textAt(area.left(), baseline - 8);
    // Four light copies, each one pixel off, form an outline that keeps the dark text readable on
    // any tile.
    for (const QPointF &d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
        p.drawText(textAt + d, text);
    }
    p.setPen(QColor(0x22, 0x22, 0x22));
    p.drawText(textAt, text);
}

void drawScale(QPainter &p, const Viewport &v)
{
    const QRectF area = MapRenderer::scaleRect(v.size);
    const auto [metres, pixels] = MapRenderer::scaleBar(v, area.width());
    // scaleBar returns zero pixels when no length can be worked out.
    if (pixels <= 0.0) {
        return;
    }
    // The text stands above the bar and may be wider than a short bar.
    const QRect box = around(QRectF(area.left(), 0, std::max(area.width(), 90.0), area.bottom()));
    // The length changes with latitude as well as zoom, so moving north or south can need a new
    // sprite while moving east or west reuses this one. Two decimals let nearly equal lengths
    // share.
    const QString name = QStringLiteral("scale %1 %2 %3").arg(metres).arg(pixels, 0, 'f', 2).arg(area.left());
    drawSprite(p, name, box, box.topLeft(),
               [&, metres = metres, pixels = pixels](QPainter &sp) { drawScaleBar(sp, area, metres, pixels); });
}

QFont attributionFont(const QPainter &p)
{
    QFont font = p.font();
    font.setPixelSize(9);
    return font;
}

// Where the attribution stands, in a picture of this height.
QRectF attributionBox(const QFont &font, int height, const QString &text)
{
    const QFontMetricsF metrics(font);
    return QRectF(2, height - metrics.height() - 4, metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
}

void drawAttributionAt(QPainter &p, const QRectF &box, const QString &text)
{
    p.setFont(attributionFont(p));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawRect(box);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(box, Qt::AlignCenter, text);
}

void drawAttribution(QPainter &p, const QSize &size, const QString &text)
{
    // Laid out against a fixed height, so that one picture serves every map height.
    constexpr int layoutHeight = 100;
    // The box is measured with p's font, which drawSprite also gives the sprite's painter, so text
    // and box agree. The finished sprite is moved by the height difference: on a map 400 high it
    // goes down by 300.
    const QRectF box = attributionBox(attributionFont(p), layoutHeight, text);
    const QRect sprite = around(box);
    drawSprite(p, QStringLiteral("attribution ") + text, sprite,
               sprite.topLeft() + QPoint(0, size.height() - layoutHeight),
               [&](QPainter &sp) { drawAttributionAt(sp, box, text); });
}

} // namespace

int MapRenderer::tileZoomFor(double zoom)
{
    return std::clamp(static_cast<int>(std::lround(zoom)), 0, TileLoader::maxTileZoom);
}

QList<TileKey> MapRenderer::tilesFor(const Viewport &viewport, int mapType)
{
    QList<TileKey> keys;
    const auto placed = placeTiles(viewport);
    for (const PlacedTile &t : placed) {
        // All layers of one tile follow each other before the next tile begins.
        for (TileLayer layer : TileLoader::layersFor(mapType)) {
            keys.append(TileKey{layer, t.id});
        }
    }
    return keys;
}

QList<TileKey> MapRenderer::paint(QPainter &p, const MapScene &scene, const TileLoader *loader)
{
    QList<TileKey> missing;
    const Viewport &v = scene.viewport;
    if (v.size.isEmpty()) {
        return missing;
    }
    p.save();
    // Tiles on the border reach past the picture and would otherwise paint outside it.
    p.setClipRect(QRect(QPoint(0, 0), v.size));
    // Shows wherever no tile is placed, as above and below the world at low zoom.
    p.fillRect(QRect(QPoint(0, 0), v.size), placeholderFill);
    const QList<TileLayer> layers = TileLoader::layersFor(scene.mapType);
    for (const PlacedTile &t : placeTiles(v)) {
        for (TileLayer layer : layers) {
            const TileKey key{layer, t.id};
            // Kept apart from drawn: a tile filled from an ancestor counts as drawn but still
            // lacks its own picture, so it can be reported below.
            const bool exact = loader && loader->image(key);
            const bool drawn = drawTileOrAncestor(p, loader, layer, t.id, t.dest);
            // Upper layers get no placeholder, as its opaque fill would hide the layers already
            // painted under them.
            if (!drawn && layer == layers.first()) {
                drawPlaceholder(p, t.dest);
            }
            // With a loader, just the tiles in state Missing are reported; one in another state is
            // left out even though it has no picture yet.
            if (!exact && (!loader || loader->state(key) == TileLoader::State::Missing)) {
                missing.append(key);
            }
        }
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    for (const CLLocationCoordinate2D &pin : scene.pins) {
        const QPointF tip = v.toScreen(MapProjection::toMapPoint(pin));
        // The world repeats sideways; draw the copy nearest the centre.
        const double world = v.worldPixels();
        QPointF at = tip;
        // Shifts by whole worlds. In a picture 400 wide with a world of 512 pixels, a tip at 600
        // is 400 right of the centre, which rounds to one world, so the pin is drawn at 88.
        at.setX(tip.x() - std::round((tip.x() - v.size.width() / 2.0) / world) * world);
        // The pin is drawn with its tip at the origin, so one sprite serves every position. The
        // extra 3 below make room for the shadow, which reaches under the tip. The box's corner is
        // at (-13, -36), and adding it to the rounded tip gives the sprite's place.
        const QRect box = around(pinRect(QPointF(0, 0)).adjusted(-2, 0, 2, 3));
        drawSprite(p, QStringLiteral("pin"), box, QPoint(std::lround(at.x()), std::lround(at.y())) + box.topLeft(),
                   [](QPainter &sp) { drawPin(sp, QPointF(0, 0)); });
    }
    if (scene.showsScale) {
        drawScale(p, v);
    }
    if (scene.showsCompass) {
        const QRectF r = compassRect(v.size);
        const QRect box = around(r);
        drawSprite(p, QStringLiteral("compass"), box, box.topLeft(), [&](QPainter &sp) { drawCompass(sp, r); });
    }
    if (scene.showsZoomControls) {
        for (const bool plus : {true, false}) {
            const QRectF r = plus ? zoomInRect(v.size) : zoomOutRect(v.size);
            const QRect box = around(r);
            // Both buttons have the same size, so the name alone keeps their sprites apart.
            drawSprite(p, plus ? QStringLiteral("zoom in") : QStringLiteral("zoom out"), box, box.topLeft(),
                       [&](QPainter &sp) { drawZoomButton(sp, r, plus); });
        }
    }
    if (scene.showsAttribution) {
        drawAttribution(p, v.size, TileLoader::attributionFor(scene.mapType));
    }
    p.restore();
    return missing;
}

QRectF MapRenderer::pinRect(const QPointF &tip)
{
    return QRectF(tip.x() - 9, tip.y() - 34, 18, 34);
}

void MapRenderer::drawPin(QPainter &p, const QPointF &tip)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Shadow at the tip, the needle, then the head.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(tip.x() - 5, tip.y() - 2, 10, 4));
    // With a radius of 7.5 the head spans 17.5 to 32.5 above the tip, inside the 34 that pinRect
    // allows. The needle starts within the head, which is drawn later and covers its upper end.
    const QPointF head(tip.x(), tip.y() - 25);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(tip.x(), head.y() + 6), tip);
    QRadialGradient shade(head + QPointF(-2.5, -2.5), 9);
    shade.setColorAt(0.0, QColor(0xff, 0x9a, 0x8f));
    shade.setColorAt(1.0, QColor(0xd0, 0x1f, 0x12));
    p.setPen(QPen(QColor(0x8a, 0x10, 0x08), 1));
    p.setBrush(shade);
    p.drawEllipse(head, 7.5, 7.5);
    p.restore();
}

QRectF MapRenderer::zoomInRect(const QSize &size)
{
    return QRectF(size.width() - 34, size.height() - 72, 26, 26);
}

QRectF MapRenderer::zoomOutRect(const QSize &size)
{
    return QRectF(size.width() - 34, size.height() - 42, 26, 26);
}

QRectF MapRenderer::compassRect(const QSize &size)
{
    return QRectF(size.width() - 42, 8, 34, 34);
}

QRectF MapRenderer::scaleRect(const QSize &size)
{
    // A third of the width up to 120: a map 300 wide allows 100, and from 360 on it stays at 120.
    return QRectF(10, 8, std::min(120.0, size.width() / 3.0), 24);
}

std::pair<double, double> MapRenderer::scaleBar(const Viewport &v, double maxPixels)
{
    constexpr double earthCircumference = 40075016.686;
    const double latitude = v.centerCoordinate().latitude * std::numbers::pi / 180.0;
    // Mercator stretches distances by 1 / cos(latitude), so at 60 degrees a pixel covers half the
    // metres it does at the equator.
    const double metresPerPixel = earthCircumference * std::cos(latitude) / v.worldPixels();
    // Written as a negation so that NaN is caught too.
    if (!(metresPerPixel > 0.0) || maxPixels <= 0.0) {
        return {0.0, 0.0};
    }
    const double maxMetres = metresPerPixel * maxPixels;
    const double magnitude = std::pow(10.0, std::floor(std::log10(maxMetres)));
    double metres = magnitude;
    // The largest step that fits wins. With room for 3400 metres the magnitude is 1000: 5000 is
    // too long, 2000 fits, and the bar is 2000 / metresPerPixel wide.
    for (double step : {5.0, 2.0, 1.0}) {
        if (step * magnitude <= maxMetres) {
            metres = step * magnitude;
            break;
        }
    }
    return {metres, metres / metresPerPixel};
}
