#pragma once

class ImageWell;

// The native image view behind an image well: its frame style and image scaling, in AppKit's
// numbers (frame: 0 none, 1 photo, 2 grey bezel, 3 groove, 4 button; scaling: 0 proportionally
// down, 1 each axis on its own, 2 none, 3 proportionally up or down).
class NSImageView
{
  public:
    enum { NSImageFrameNone = 0 };
    enum { NSImageScaleAxesIndependently = 1 };

    explicit NSImageView(ImageWell *well) : m_well(well) {}

    int imageFrameStyle() const;
    void setImageFrameStyle(int style);
    int imageScaling() const;
    void setImageScaling(int scaling);

  private:
    ImageWell *m_well;
};
