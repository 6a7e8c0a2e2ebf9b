/*
 * Serves the full picture and the thumbnail of an image source by passing its path to the general
 * decoders and wrapping the result. Only index 0 exists; any other is refused before the file is
 * touched. Failures come back as an empty reference, with the reason copied out if the caller gave
 * a place for it.
 */
#include "platform/imageio/Thumbnails.h"

#include "platform/imageio/ImageDecoding.h"

namespace {

CGImageRef fromResult(const imagedecoding::Result &result, QString *error)
{
    if (!result) {
        if (error) {
            *error = result.error;
        }
        return {};
    }
    return std::make_shared<CGImage>(result.image);
}

} // namespace

CGImageRef CGImageSourceCreateImageAtIndex(const CGImageSource &source, int index, const Dictionary *,
                                           QString *error)
{
    if (index != 0) {
        if (error) {
            *error = QStringLiteral("No image at that index");
        }
        return {};
    }
    return fromResult(imagedecoding::decodeFull(source.path()), error);
}

CGImageRef CGImageSourceCreateThumbnailAtIndex(const CGImageSource &source, int index, const Dictionary *options,
                                               QString *error)
{
    if (index != 0) {
        if (error) {
            *error = QStringLiteral("No image at that index");
        }
        return {};
    }
    // Without options no size limit is asked for and a missing thumbnail is not made from the
    // image.
    int maxPixelSize = 0;
    bool fromImage = false;
    if (options) {
        maxPixelSize = options->lookup(kCGImageSourceThumbnailMaxPixelSize, 0).toInt();
        fromImage = options->lookup(kCGImageSourceCreateThumbnailFromImageIfAbsent, false).toBool();
    }
    return fromResult(imagedecoding::decodeThumbnail(source.path(), maxPixelSize, fromImage), error);
}
