/*
 * Draws a picture in a framed view. The setters store a value and ask for a repaint; the view then
 * reads the frame style and picture from its control, paints the frame, and asks pictureRect()
 * where the picture goes. That rectangle is worked out afresh from the view's current size, so a
 * resize needs no bookkeeping.
 */
#include "platform/framework/controls/ImageWell.h"

#include "platform/framework/Picture.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace
{

constexpr int kInset = 4; // room kept for the frame

} // namespace

class ImageWellView : public QWidget, public OwnerLink<ImageWell>
{
  public:
    explicit ImageWellView(ImageWell *owner) : OwnerLink(owner) {}

  protected:
    void paintEvent(QPaintEvent *) override
    {
        // The view can outlive its control, and then has nothing to read from.
        if (!m_owner) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette &colours = palette();
        // Half a pixel in, a one-pixel antialiased line fills whole pixels instead of blurring
        // over two.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (m_owner->m_frameStyle) {
        case 0:
            break;
        case 1:
            // The base rectangle covers all but a 3-pixel strip at the right and bottom, which
            // stays visible as a shadow.
            painter.fillRect(rect().adjusted(3, 3, 0, 0), colours.color(QPalette::Shadow));
            painter.fillRect(rect().adjusted(0, 0, -3, -3), colours.color(QPalette::Base));
            break;
        case 2: {
            painter.setPen(colours.color(QPalette::Mid));
            painter.setBrush(colours.color(QPalette::AlternateBase));
            painter.drawRoundedRect(box, 4, 4);
            break;
        }
        default:
            painter.setPen(colours.color(QPalette::Mid));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            painter.setPen(colours.color(QPalette::Light));
            painter.drawRect(box.adjusted(1, 1, -1, -1));
            break;
        }
        if (m_owner->m_image && !m_owner->m_image->isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(m_owner->pictureRect(), m_owner->m_image->image());
        }
    }
};

ImageWell::ImageWell(const QString &name, QObject *parent)
    : Control(name, parent), m_view(new ImageWellView(this), name)
{
}

ImageWell::~ImageWell() = default;

QWidget *ImageWell::widget() const
{
    return m_view;
}

void ImageWell::setImage(std::shared_ptr<Picture> picture)
{
    m_image = std::move(picture);
    m_view->update();
}

void ImageWell::setFrameStyle(int style)
{
    m_frameStyle = style;
    m_view->update();
}

void ImageWell::setScaling(int scaling)
{
    m_scaling = scaling;
    m_view->update();
}

QRectF ImageWell::pictureRect() const
{
    if (!m_image || m_image->isNull()) {
        return {};
    }
    // Without a frame the picture may use the whole view.
    const int inset = m_frameStyle == 0 ? 0 : kInset;
    const QRectF room = QRectF(m_view->rect()).adjusted(inset, inset, -inset, -inset);
    const QSizeF own(m_image->Width(), m_image->Height());
    QSizeF shown = own;
    if (m_scaling == 1) {
        shown = room.size();
    } else if (m_scaling == 0 || m_scaling == 3) {
        // In a 108 x 108 view with a frame the room is 100 x 100. A 200 x 100 picture shrinks to
        // 100 x 50, placed at (4, 29). A 50 x 25 one keeps its size under scaling 0 and grows to
        // 100 x 50 under 3.
        const bool larger = own.width() > room.width() || own.height() > room.height();
        if (m_scaling == 3 || larger) {
            shown = own.scaled(room.size(), Qt::KeepAspectRatio);
        }
    }
    QRectF placed(QPointF(0, 0), shown);
    placed.moveCenter(room.center());
    return placed;
}
