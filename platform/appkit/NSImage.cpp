/*
 * Renders the kept pixels into an icon at the picture's size in points, tinting a template on the
 * way.
 */
#include "platform/appkit/NSImage.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

NSImage::NSImage(const QImage &pixels) : m_pixels(pixels), m_size(pixels.size()) {}

QIcon NSImage::icon(const QColor &templateColour) const
{
    if (m_pixels.isNull()) {
        return {};
    }
    // Drawn at twice the size in points, so the icon is sharp at a device pixel ratio of 2.
    const QSize target = (m_size.isEmpty() ? QSizeF(m_pixels.size()) : m_size).toSize() * 2;
    QImage image = m_pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m_isTemplate) {
        QPainter painter(&image);
        // SourceIn keeps the picture's alpha and replaces its colours, so only the shape survives.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), templateColour);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // A picture of 16 by 16 points has 32 by 32 pixels here and, with this ratio, still measures
    // 16.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

QIcon NSImage::icon() const
{
    return icon(QApplication::palette().color(QPalette::ButtonText));
}
