/*
 * Wraps a QPainter, either one handed in or one created over a picture's image, behind simple
 * drawing calls. Both constructors save the painter's state and the destructor restores it, so
 * saves and restores made in between have to balance. The current colour and font are kept as
 * members beside the painter's own pen and font, and text is measured and drawn from the members.
 */
#include "platform/framework/Graphics.h"

#include "platform/framework/Picture.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

Graphics::Graphics(QPainter *painter, const QRect &area)
    : m_painter(painter), m_width(area.width()), m_height(area.height())
{
    m_painter->save();
    m_painter->translate(area.topLeft());
    // The clip is in local coordinates because the shift came first: an area of 100 by 20 at (40,
    // 60) is clipped from (0, 0) to 100 by 20. Intersecting keeps a clip the caller had already
    // set in force.
    m_painter->setClipRect(QRect(0, 0, m_width, m_height), Qt::IntersectClip);
    m_font = m_painter->font();
    m_painter->setPen(m_color);
}

// m_ownPainter is declared before m_painter, so it is built first and its pointer can be taken
// here. The picture has to outlive this object, since the painter works directly on its image.
Graphics::Graphics(Picture &picture)
    : m_ownPainter(std::make_unique<QPainter>(&picture.image())), m_painter(m_ownPainter.get()),
      m_width(picture.Width()), m_height(picture.Height())
{
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_font = m_painter->font();
    m_painter->setPen(m_color);
}

Graphics::~Graphics()
{
    // Members are destroyed after this body, so an owned painter is still alive here.
    m_painter->restore();
}

void Graphics::setDrawingColor(const QColor &color)
{
    m_color = color;
    m_painter->setPen(color);
}

void Graphics::setFontName(const QString &name)
{
    m_font.setFamily(name);
    m_painter->setFont(m_font);
}

double Graphics::FontSize() const
{
    // A font set by point size gives -1 as its pixel size; QFontInfo then reports the size of the
    // face in use.
    return m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontInfo(m_font).pixelSize();
}

void Graphics::setFontSize(double points)
{
    if (points > 0) {
        // Rounds to a whole pixel and keeps at least 1: 12.5 becomes 13 and 0.3 becomes 1. A size
        // of 0 or less leaves the font as it is.
        m_font.setPixelSize(std::max(1, int(points + 0.5)));
        m_painter->setFont(m_font);
    }
}

void Graphics::setBold(bool on)
{
    m_font.setBold(on);
    m_painter->setFont(m_font);
}

void Graphics::setItalic(bool on)
{
    m_font.setItalic(on);
    m_painter->setFont(m_font);
}

void Graphics::setFont(const QFont &font)
{
    m_font = font;
    m_painter->setFont(m_font);
}

double Graphics::TextWidth(const QString &text) const
{
    return QFontMetricsF(m_font, m_painter->device()).horizontalAdvance(text);
}

double Graphics::TextHeight() const
{
    return QFontMetricsF(m_font, m_painter->device()).height();
}

void Graphics::DrawPicture(const Picture &picture, double x, double y, double width, double height,
                           double sourceX, double sourceY, double sourceWidth, double sourceHeight)
{
    if (picture.isNull()) {
        return;
    }
    // Negative sizes fall back in two steps, the source to the picture's size and then the target
    // to the source's. A source width of 32 with no target width is drawn 32 wide, unscaled.
    const QRectF source(sourceX, sourceY, sourceWidth < 0 ? picture.Width() : sourceWidth,
                        sourceHeight < 0 ? picture.Height() : sourceHeight);
    const QRectF target(x, y, width < 0 ? source.width() : width, height < 0 ? source.height() : height);
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter->drawImage(target, picture.image(), source);
    m_painter->restore();
}

void Graphics::FillRect(double x, double y, double width, double height)
{
    m_painter->fillRect(QRectF(x, y, width, height), m_color);
}

void Graphics::DrawRect(double x, double y, double width, double height)
{
    m_painter->save();
    m_painter->setBrush(Qt::NoBrush);
    // A pen made from a colour is 1 wide and centred on its path. With x 10 and width 20 the path
    // runs from 10.5 to 29.5, so the stroke covers 10 to 30.
    m_painter->setPen(m_color);
    // The outline stays inside the rectangle, as a one-point frame.
    m_painter->drawRect(QRectF(x + 0.5, y + 0.5, width - 1, height - 1));
    m_painter->restore();
}

void Graphics::DrawLine(double x1, double y1, double x2, double y2)
{
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Graphics::ClearRect(double x, double y, double width, double height)
{
    m_painter->save();
    // Clear mode erases what it covers; in the normal mode a transparent fill would change
    // nothing. The restore below matters, or later drawing would erase too.
    m_painter->setCompositionMode(QPainter::CompositionMode_Clear);
    m_painter->fillRect(QRectF(x, y, width, height), Qt::transparent);
    m_painter->restore();
}

void Graphics::DrawText(const QString &text, double x, double y, double wrapWidth, bool condense)
{
    const QFontMetricsF metrics(m_font, m_painter->device());
    // Set again from the members, so that changes made directly through painter() do not reach the
    // text.
    m_painter->setFont(m_font);
    m_painter->setPen(m_color);
    // Condensing needs a width; without one the text is drawn whole on one line below.
    if (condense && wrapWidth > 0) {
        const QString shown = metrics.elidedText(text, Qt::ElideMiddle, wrapWidth);
        m_painter->drawText(QPointF(x, y), shown);
        return;
    }
    if (wrapWidth <= 0) {
        m_painter->drawText(QPointF(x, y), text);
        return;
    }
    QTextLayout layout(text, m_font, m_painter->device());
    QTextOption option;
    // Breaks between words where it can, and inside a word only when that word is too wide for a
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double lineTop = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, lineTop));
        lineTop += line.height();
    }
    layout.endLayout();
    // The first line's baseline goes to y.
    layout.draw(m_painter, QPointF(x, y - metrics.ascent()));
}
