/*
 * Builds, scales and turns opaque bitmaps. Both constructors leave m_image in RGB32, scaleFrom()
 * converts its result back to it, and the turns go through the QImage constructor again, so the
 * format holds throughout. Scaling overwrites the bitmap it is called on; turning leaves it alone.
 */
#include "platform/framework/WorkingBitmap.h"

#include "platform/framework/Picture.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

QImage withoutAlpha(const QImage &image)
{
    // A null image becomes a 1 by 1 one, so both sides are at least 1 pixel.
    if (image.isNull()) {
        return QImage(1, 1, QImage::Format_RGB32);
    }
    if (!image.hasAlphaChannel()) {
        return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    }
    // Drawing over white blends by alpha: black at half opacity comes out mid grey.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

WorkingBitmap::WorkingBitmap(const QImage &image) : m_image(withoutAlpha(image)) {}

WorkingBitmap::WorkingBitmap(int width, int height, int)
    : m_image(std::max(1, width), std::max(1, height), QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
}

bool WorkingBitmap::scaleFrom(const WorkingBitmap &source, int resamplingMode)
{
    if (source.m_image.isNull() || m_image.isNull()) {
        return false;
    }
    const Qt::TransformationMode mode =
        resamplingMode == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    // The current size is the target, so the bitmap is created at the wanted size first; 400 x 200
    // into 100 x 100 is squeezed, not cropped.
    m_image = source.m_image.scaled(m_image.size(), Qt::IgnoreAspectRatio, mode)
                  .convertToFormat(QImage::Format_RGB32);
    return !m_image.isNull();
}

std::shared_ptr<WorkingBitmap> WorkingBitmap::rotatedClockwise() const
{
    // Positive angles turn clockwise because y runs downwards; 300 x 200 becomes 200 x 300.
    return std::make_shared<WorkingBitmap>(m_image.transformed(QTransform().rotate(90)));
}

std::shared_ptr<WorkingBitmap> WorkingBitmap::rotatedCounterClockwise() const
{
    return std::make_shared<WorkingBitmap>(m_image.transformed(QTransform().rotate(-90)));
}

std::shared_ptr<WorkingBitmap> WorkingBitmap::rotatedHalfTurn() const
{
    return std::make_shared<WorkingBitmap>(m_image.transformed(QTransform().rotate(180)));
}

std::shared_ptr<WorkingBitmap> WorkingBitmap::fromPicture(const Picture &picture)
{
    return std::make_shared<WorkingBitmap>(picture.image());
}

std::shared_ptr<Picture> WorkingBitmap::copyOut() const
{
    // QImage copies on write: the picture shares the pixels until either side changes them, so a
    // full-size preview is never held twice.
    return std::make_shared<Picture>(m_image);
}
