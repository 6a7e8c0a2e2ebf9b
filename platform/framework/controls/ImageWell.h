#pragma once

#include "platform/framework/Control.h"
#include "platform/framework/controls/ControlView.h"

#include <memory>

class Picture;
class ImageWellView;

// Shows a picture inside a frame. Frame styles: 0 none, 1 photo, 2 gray bezel, 3 groove,
// 4 button. Scalings: 0 proportionally down, 1 fill both axes, 2 none, 3 proportionally up or down.
class ImageWell : public Control
{
    Q_OBJECT
  public:
    explicit ImageWell(const QString &name, QObject *parent = nullptr);
    ~ImageWell() override;

    QWidget *widget() const override;

    std::shared_ptr<Picture> Image() const { return m_image; }
    void setImage(std::shared_ptr<Picture> picture);

    int FrameStyle() const { return m_frameStyle; }
    void setFrameStyle(int style);
    int Scaling() const { return m_scaling; }
    void setScaling(int scaling);

    // Where the picture is drawn now, in the control's coordinates (empty without a picture).
    QRectF pictureRect() const;

  private:
    friend class ImageWellView;

    ControlView<ImageWellView> m_view;
    std::shared_ptr<Picture> m_image;
    int m_frameStyle = 2;
    int m_scaling = 0;
};
