#pragma once

#include "platform/framework/Dictionary.h"
#include "platform/imageio/CGImageSource.h"

#include <QImage>
#include <QString>

#include <memory>

// The pictures of an image source: image 0 at full size and its thumbnail, with the thumbnail
// options under the platform's documented names.
inline const QString kCGImageSourceThumbnailMaxPixelSize = QStringLiteral("kCGImageSourceThumbnailMaxPixelSize");
inline const QString kCGImageSourceCreateThumbnailFromImageIfAbsent =
    QStringLiteral("kCGImageSourceCreateThumbnailFromImageIfAbsent");

// A decoded picture, never turned by its orientation.
class CGImage
{
public:
    explicit CGImage(QImage image) : m_image(std::move(image)) {}
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
};
using CGImageRef = std::shared_ptr<CGImage>;

// The full-size image at index; none when it cannot be decoded (or the index is not 0). The
// reason is left in *error when one is given.
CGImageRef CGImageSourceCreateImageAtIndex(const CGImageSource &source, int index, const Dictionary *options,
                                           QString *error = nullptr);

// The thumbnail at index: the stored thumbnail when there is one, otherwise (with
// kCGImageSourceCreateThumbnailFromImageIfAbsent true) one made from the image; its longer side
// at most kCGImageSourceThumbnailMaxPixelSize when that is given. None when it cannot be made.
CGImageRef CGImageSourceCreateThumbnailAtIndex(const CGImageSource &source, int index, const Dictionary *options,
                                               QString *error = nullptr);
