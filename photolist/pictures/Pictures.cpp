/*
 * Makes previews and thumbnails from a photo's path and checks whether a file can be read. The
 * path's ending picks the route: a full decode, an image source thumbnail or a run of the
 * converter. The orientation is then read from the image source where there is one, and the bitmap
 * is turned by whatever part of it the converter has not already made. Failures travel as
 * exceptions, which the makers catch where a fallback or a default orientation will do.
 */
#include "photolist/pictures/Pictures.h"

#include "photolist/adding/Endings.h"
#include "photolist/pictures/Converter.h"
#include "photolist/pictures/PictureSizes.h"
#include "platform/framework/Dictionary.h"
#include "platform/framework/Errors.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/WorkingBitmap.h"
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"
#include "platform/imageio/RawDecoding.h"
#include "platform/imageio/Thumbnails.h"

#include <QImageReader>

namespace photolist {

namespace {

// Turns a missing source into an exception, so callers can dereference the result unchecked.
std::shared_ptr<CGImageSource> sourceFor(const QString &path)
{
    auto source = CGImageSource::createWithFile(FolderItem(path));
    if (!source) {
        throw IOException("No image source for " + path.toStdString());
    }
    return source;
}

std::shared_ptr<WorkingBitmap> bitmapOf(const CGImageRef &image)
{
    if (!image) {
        throw IOException("The image source gave no picture");
    }
    return std::make_shared<WorkingBitmap>(image->image());
}

// An embedded thumbnail is used when the file has one; otherwise one is made from the full image.
// The size limits the longer side.
Dictionary thumbnailOptions(int maxPixelSize)
{
    Dictionary options;
    options.setValue(kCGImageSourceThumbnailMaxPixelSize, maxPixelSize);
    options.setValue(kCGImageSourceCreateThumbnailFromImageIfAbsent, true);
    return options;
}

// Scales the picture into the size of the list's table for the orientation and turns it by turn
// (the orientation itself, unless part of that turn has been made already).
std::shared_ptr<WorkingBitmap> sizedAndTurned(const WorkingBitmap &picture, int orientation, int large,
                                              int small, int turn)
{
    // The size is that before the turn, as a quarter turn swaps the sides. It goes by the full
    // orientation even when turn is only the remainder.
    const QSize size = thumbnailSize(picture.width(), picture.height(), orientation, large, small);
    auto scaled = std::make_shared<WorkingBitmap>(size.width(), size.height(), WorkingBitmap::kPixelFormatRGB);
    scaled->scaleFrom(picture, 4);
    return turned(scaled, turn);
}

std::shared_ptr<WorkingBitmap> sizedAndTurned(const WorkingBitmap &picture, int orientation, int large,
                                              int small)
{
    return sizedAndTurned(picture, orientation, large, small, orientation);
}

// Counts clockwise quarters, so that turns can be subtracted from one another; a counter-clockwise
// quarter is three.
int quarterTurns(int orientation)
{
    switch (turnFor(orientation)) {
    case Turn::Clockwise:
        return 1;
    case Turn::HalfTurn:
        return 2;
    case Turn::CounterClockwise:
        return 3;
    case Turn::None:
        break;
    }
    return 0;
}

// The turn still to make after the converter has made its own (half_mt turns its output by the
// raw file's orientation, so turning by the photo's value again would turn it twice).
int remainingOrientation(int wanted, int alreadyMade)
{
    static const int byQuarters[4] = {1, 6, 3, 8};
    // Adding 4 keeps the index from going negative. Wanted 6 with 6 made leaves 1, no turn; wanted
    // 8 with 6 made is 3 - 1 = 2 quarters, so 3; wanted 1 with 6 made is 3 quarters, so 8.
    return byQuarters[(quarterTurns(wanted) - quarterTurns(alreadyMade) + 4) % 4];
}

} // namespace

// The makers catch what this throws and choose their own default: the preview stays unturned, the
// thumbnails take orientation 1.
int readOrientation(const CGImageSource &source)
{
    const auto properties = source.copyPropertiesAtIndex(0);
    if (!properties) {
        throw KeyNotFoundException("The image has no properties");
    }
    bool ok = false;
    const int value = properties->value(kCGImagePropertyOrientation).toInt(&ok);
    if (!ok) {
        throw RuntimeException("The orientation is not a number");
    }
    return value;
}

std::shared_ptr<WorkingBitmap> turned(const std::shared_ptr<WorkingBitmap> &bitmap, int orientation)
{
    switch (turnFor(orientation)) {
    case Turn::HalfTurn:
        return bitmap->rotatedHalfTurn();
    case Turn::Clockwise:
        return bitmap->rotatedClockwise();
    case Turn::CounterClockwise:
        return bitmap->rotatedCounterClockwise();
    case Turn::None:
        break;
    }
    // The very same bitmap, not a copy, so a change made through either pointer shows in both.
    return bitmap;
}

std::shared_ptr<WorkingBitmap> makePreview(const QString &path, int wellWidth)
{
    // Opened for the converter route too, since the orientation is read from it; a photo without
    // an image source throws before the converter runs.
    const auto source = sourceFor(path);
    std::shared_ptr<WorkingBitmap> picture;
    // 1 stands for no turn made, which leaves the whole orientation to the end on the other two
    // routes.
    int madeByConverter = 1;
    if (endsInAny(path, fullImageEndings())) {
        picture = bitmapOf(CGImageSourceCreateImageAtIndex(*source, 0, nullptr));
    } else if (endsInAny(path, converterEndings())) {
        picture = runConverter(path, QStringLiteral(" -w "), QStringLiteral(".ppm"));
        if (picture) {
            madeByConverter = imagedecoding::raw::converterOrientation(path);
        }
    } else {
        const Dictionary options = thumbnailOptions(wellWidth);
        picture = bitmapOf(CGImageSourceCreateThumbnailAtIndex(*source, 0, &options));
    }
    int orientation = 0;
    try {
        orientation = readOrientation(*source);
    } catch (const std::exception &) {
        // With no readable orientation the picture goes back as it is, and that may be null when
        // the converter gave none.
        return picture;
    }
    // Only the converter route can arrive here with null, because bitmapOf throws instead.
    if (!picture) {
        if (turnFor(orientation) != Turn::None) {
            throw NilObjectException("The converter gave no picture to turn");
        }
        return {};
    }
    return turned(picture, remainingOrientation(orientation, madeByConverter));
}

std::shared_ptr<WorkingBitmap> makeThumbnail(const QString &path)
{
    int orientation = 0;
    bool fromFallback = false;
    std::shared_ptr<WorkingBitmap> picture;
    const FolderItem file(path);
    try {
        if (endsInAny(path, converterEndings())) {
            // The orientation stays 0 on this route: nothing is turned, and a landscape output is
            // sized 180 wide, as for any value but 1.
            picture = runConverter(path, QStringLiteral(" -w -T "), QStringLiteral(".tiff"));
        } else {
            const auto source = sourceFor(file.nativePath());
            const Dictionary options = thumbnailOptions(144);
            const CGImageRef thumbnail = CGImageSourceCreateThumbnailAtIndex(*source, 0, &options);
            try {
                // Read before bitmapOf tests the thumbnail, so that when decoding fails the
                // fallback still knows the orientation.
                orientation = readOrientation(*source);
            } catch (const std::exception &) {
                orientation = 1;
            }
            picture = bitmapOf(thumbnail);
        }
    } catch (const std::exception &) {
        // What the image source cannot decode, the converter may (most raw types).
        if (auto converted = runConverter(path, QStringLiteral(" -w -T "), QStringLiteral(".tiff"))) {
            picture = converted;
            fromFallback = true;
        }
    }
    if (!picture) {
        throw NilObjectException("No thumbnail for " + path.toStdString());
    }
    // The orientation read before an image source error still sizes the thumbnail, but half_mt's
    // output is upright already, so only what it has not turned is left to turn. How half_mt
    // turned it is asked of the raw decoder only when there is a turn to share out.
    int turn = orientation;
    if (turnFor(orientation) != Turn::None) {
        // With orientation 6 and a converter that has already turned by 6, turn becomes 1 while
        // the size still follows 6. A picture from the image source has had no turn made, so it
        // gets all of it.
        turn = remainingOrientation(orientation, fromFallback ? imagedecoding::raw::converterOrientation(path) : 1);
    }
    return sizedAndTurned(*picture, orientation, 240, 180, turn);
}

std::shared_ptr<WorkingBitmap> makeOlderThumbnail(const QString &path, int wellWidth)
{
    const auto source = sourceFor(path);
    std::shared_ptr<WorkingBitmap> picture;
    if (endsInAny(path, fullImageEndings())) {
        picture = bitmapOf(CGImageSourceCreateImageAtIndex(*source, 0, nullptr));
    } else {
        const Dictionary options = thumbnailOptions(wellWidth);
        picture = bitmapOf(CGImageSourceCreateThumbnailAtIndex(*source, 0, &options));
    }
    int orientation = 1;
    try {
        orientation = readOrientation(*source);
    } catch (const std::exception &) {
        orientation = 1;
    }
    // The whole orientation is turned here, as no converter has had a part in it. A 6000 by 4000
    // picture gives 300 by 200 with orientation 1; with 6 it is scaled to 200 by 133 and ends 133
    // by 200.
    return sizedAndTurned(*picture, orientation, 300, 200);
}

// The ending picks the test, and exceptions count as unreadable.
bool pictureIsValid(const QString &path)
{
    const FolderItem file(path);
    try {
        if (endsInAny(path, {".JPG", ".JPEG", ".JFIF"})) {
            // The header alone decides.
            QImageReader reader(file.nativePath(), "jpeg");
            reader.setDecideFormatFromContent(false);
            // No pixels are decoded, so a file cut off after its header still passes.
            return reader.canRead() && reader.size().isValid();
        }
        if (endsInAny(path, {".TIF", ".TIFF"})) {
            // A TIFF must give its whole picture.
            const auto result = imagedecoding::decodeFull(file.nativePath());
            // The content must be TIFF as well: a PNG renamed to .tif fails even if it decodes.
            return result && imagedecoding::sniff(file.nativePath()) == imagedecoding::Kind::Tiff;
        }
        if (endsInAny(path, {".PNG"})) {
            QImageReader reader(file.nativePath(), "png");
            reader.setDecideFormatFromContent(false);
            return reader.canRead();
        }
        if (endsInAny(path, {".BMP"})) {
            const auto result = imagedecoding::decodeFull(file.nativePath());
            return result && WorkingBitmap(result.image).width() > 0;
        }
    } catch (const std::exception &) {
        return false;
    }
    // Other endings, HEIC and raw types among them, get false without being opened.
    return false;
}

} // namespace photolist
