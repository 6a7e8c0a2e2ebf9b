// Draws the application's twelve bundle pictures into resources/, at twice the size they are shown
// at, as one set: line icons with round two-point strokes, and the product picture and pin in the
// same blue and red. Run scripts/draw-pictures; the PNGs are committed.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace
{

const QColor kLight(0x1d, 0x1d, 0x1f); // strokes for the light appearance
const QColor kDark(0xf5, 0xf5, 0xf7);  // strokes for the dark appearance
const QColor kTemplate(0, 0, 0);       // template pictures: only the alpha counts
const QColor kBlue(0x1f, 0x6f, 0xd6);
const QColor kRed(0xe0, 0x3a, 0x3e);

using Drawing = std::function<void(QPainter &, const QColor &)>;

bool save(const QString &folder, const QString &name, QSize size, const QColor &ink, const Drawing &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Icons are designed on a 20-point grid and scaled to the picture.
        p.scale(size.width() / 20.0, size.height() / 20.0);
        draw(p, ink);
    }
    const QString path = folder + "/" + name + ".png";
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QPen stroke(const QColor &ink, double width = 1.6)
{
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void loadFiles(QPainter &p, const QColor &ink)
{
    // A photo sheet with a folded corner and a plus.
    p.setPen(stroke(ink));
    p.setBrush(Qt::NoBrush);
    QPainterPath sheet;
    sheet.moveTo(4, 2);
    sheet.lineTo(11.5, 2);
    sheet.lineTo(16, 6.5);
    sheet.lineTo(16, 18);
    sheet.lineTo(4, 18);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawPolyline(QPolygonF({QPointF(11.5, 2), QPointF(11.5, 6.5), QPointF(16, 6.5)}));
    p.drawPolyline(QPolygonF(
        {QPointF(6.5, 15), QPointF(9, 11.5), QPointF(11, 13.5), QPointF(12, 12.5), QPointF(13.5, 15)}));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(8, 8.5), 1.1, 1.1);
}

void loadFolders(QPainter &p, const QColor &ink)
{
    p.setPen(stroke(ink));
    p.setBrush(Qt::NoBrush);
    QPainterPath folder;
    folder.moveTo(2, 5);
    folder.quadTo(2, 3.5, 3.5, 3.5);
    folder.lineTo(7.5, 3.5);
    folder.lineTo(9.5, 5.5);
    folder.lineTo(16.5, 5.5);
    folder.quadTo(18, 5.5, 18, 7);
    folder.lineTo(18, 15);
    folder.quadTo(18, 16.5, 16.5, 16.5);
    folder.lineTo(3.5, 16.5);
    folder.quadTo(2, 16.5, 2, 15);
    folder.closeSubpath();
    p.drawPath(folder);
    p.drawLine(QPointF(2, 8.5), QPointF(18, 8.5));
    p.drawLine(QPointF(10, 10.5), QPointF(10, 14.5));
    p.drawLine(QPointF(8, 12.5), QPointF(12, 12.5));
}

void clearList(QPainter &p, const QColor &ink)
{
    // A list whose lines are swept away: three rows and a cross.
    p.setPen(stroke(ink));
    p.drawLine(QPointF(3, 5), QPointF(13, 5));
    p.drawLine(QPointF(3, 10), QPointF(11, 10));
    p.drawLine(QPointF(3, 15), QPointF(9, 15));
    p.drawLine(QPointF(12.5, 11.5), QPointF(17.5, 16.5));
    p.drawLine(QPointF(17.5, 11.5), QPointF(12.5, 16.5));
}

void share(QPainter &p, const QColor &ink)
{
    p.setPen(stroke(ink));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(7, 8), QPointF(4.5, 8), QPointF(4.5, 18), QPointF(15.5, 18),
                              QPointF(15.5, 8), QPointF(13, 8)}));
    p.drawLine(QPointF(10, 2), QPointF(10, 12.5));
    p.drawPolyline(QPolygonF({QPointF(6.8, 5.2), QPointF(10, 2), QPointF(13.2, 5.2)}));
}

void speak(QPainter &p, const QColor &ink)
{
    p.setPen(stroke(ink));
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(2.5, 7.5), QPointF(5.5, 7.5), QPointF(9.5, 4), QPointF(9.5, 16),
                             QPointF(5.5, 12.5), QPointF(2.5, 12.5)}));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 6.5, 7, 7), -50 * 16, 100 * 16);
    p.drawArc(QRectF(6.5, 3.5, 12, 13), -50 * 16, 100 * 16);
}

void centre(QPainter &p, const QColor &ink)
{
    p.setPen(stroke(ink));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 6, 6);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
    p.drawLine(QPointF(10, 15), QPointF(10, 18.5));
    p.drawLine(QPointF(1.5, 10), QPointF(5, 10));
    p.drawLine(QPointF(15, 10), QPointF(18.5, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(10, 10), 1.8, 1.8);
}

void flag(QPainter &p, const QColor &)
{
    // Blue over yellow, in a rounded frame that matches the other icons' corners.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1, 4, 18, 12), 1.6, 1.6);
    p.setClipPath(frame);
    p.fillRect(QRectF(1, 4, 18, 6), QColor(0x00, 0x57, 0xb7));
    p.fillRect(QRectF(1, 10, 18, 6), QColor(0xff, 0xd7, 0x00));
    p.setClipping(false);
    p.setPen(QPen(QColor(0, 0, 0, 60), 0.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

QPainterPath pinShape()
{
    // A drop on a 20-point grid whose tip touches the bottom centre (10, 20).
    QPainterPath pin;
    pin.moveTo(10, 20);
    pin.cubicTo(8.6, 15.5, 3, 11.8, 3, 7);
    pin.arcTo(QRectF(3, 0, 14, 14), 180, -180);
    pin.cubicTo(17, 11.8, 11.4, 15.5, 10, 20);
    pin.closeSubpath();
    return pin;
}

void pin(QPainter &p, const QColor &)
{
    QLinearGradient shade(0, 0, 0, 20);
    shade.setColorAt(0, kRed.lighter(115));
    shade.setColorAt(1, kRed.darker(125));
    p.setPen(QPen(kRed.darker(160), 0.5));
    p.setBrush(shade);
    p.drawPath(pinShape());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 7), 2.6, 2.6);
}

void product(QPainter &p, const QColor &)
{
    // A rounded tile holding a landscape photo with a red pin standing on it.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, 18, 18), 4, 4);
    QLinearGradient sky(0, 1, 0, 19);
    sky.setColorAt(0, kBlue.lighter(150));
    sky.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawPath(tile);
    p.setClipPath(tile);
    p.setBrush(QColor(0xff, 0xd6, 0x6b));
    p.drawEllipse(QPointF(14.5, 5.5), 1.8, 1.8);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.drawPolygon(QPolygonF({QPointF(1, 19), QPointF(1, 13), QPointF(6, 9), QPointF(10, 12.5),
                             QPointF(13, 10.5), QPointF(19, 14.5), QPointF(19, 19)}));
    p.setBrush(QColor(0x23, 0x6e, 0x45));
    p.drawPolygon(
        QPolygonF({QPointF(1, 19), QPointF(1, 16), QPointF(8, 14), QPointF(19, 16.5), QPointF(19, 19)}));
    p.setClipping(false);
    p.save();
    p.translate(6.2, 3.2);
    p.scale(0.38, 0.38);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QPointF(10, 20), 3.5, 1.2);
    pin(p, {});
    p.restore();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    QDir().mkpath(folder);
    const QSize icon(40, 40); // 20 x 20 points, doubled
    bool ok = true;
    ok &= save(folder, "wloadfiles", icon, kDark, loadFiles);
    ok &= save(folder, "bloadfiles", icon, kLight, loadFiles);
    ok &= save(folder, "wloadfolders", icon, kDark, loadFolders);
    ok &= save(folder, "bloadfolders", icon, kLight, loadFolders);
    ok &= save(folder, "wblank", icon, kDark, clearList);
    ok &= save(folder, "bblank", icon, kLight, clearList);
    ok &= save(folder, "ukraine", QSize(64, 64), kLight, flag);        // 32 x 32 points
    ok &= save(folder, "share", QSize(32, 32), kTemplate, share);      // 16 x 16 template
    ok &= save(folder, "speak", QSize(32, 32), kTemplate, speak);      // 16 x 16 template
    ok &= save(folder, "center32", QSize(64, 64), kTemplate, centre);  // 32 x 32 points
    ok &= save(folder, "thepin", QSize(64, 64), kLight, pin);          // 32 x 32, tip at bottom centre
    ok &= save(folder, "Orvane256", QSize(512, 512), kLight, product); // 256 x 256 points
    return ok ? 0 : 1;
}
