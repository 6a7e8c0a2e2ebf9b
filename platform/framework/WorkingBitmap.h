#pragma once

#include <QImage>

#include <memory>

class Picture;

// The picture operations: a bitmap without alpha that can be made from a picture or blank at a
// size, scaled smoothly into its own size, turned by quarter and half turns (each turn gives a
// new bitmap), measured, and copied out again as a picture.
class WorkingBitmap
{
public:
    // Pixel format number 1 of the picture operations: 32-bit RGB without alpha.
    static constexpr int kPixelFormatRGB = 1;

    // Made from a picture, sharing its pixels when it is RGB32 already; any alpha is flattened
    // onto white.
    explicit WorkingBitmap(const QImage &image);
    // A blank (white) bitmap; sides below 1 pixel are made 1 pixel.
    WorkingBitmap(int width, int height, int pixelFormat = kPixelFormatRGB);

    static std::shared_ptr<WorkingBitmap> fromPicture(const Picture &picture);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Resampling modes: 0 nearest neighbour; any other mode resamples smoothly (mode 4 is the
    // one the photo list uses). The source fills this bitmap's whole size. True when done.
    bool scaleFrom(const WorkingBitmap &source, int resamplingMode = 4);

    std::shared_ptr<WorkingBitmap> rotatedClockwise() const;
    std::shared_ptr<WorkingBitmap> rotatedCounterClockwise() const;
    std::shared_ptr<WorkingBitmap> rotatedHalfTurn() const;

    const QImage &image() const { return m_image; }
    QImage copyImage() const { return m_image.copy(); }
    // A new picture of the pixels, which it shares copy-on-write: neither sees the other's later
    // changes.
    std::shared_ptr<Picture> copyOut() const;

private:
    QImage m_image;
};
