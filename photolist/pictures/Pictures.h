#pragma once

#include <QImage>
#include <QString>

#include <memory>

class WorkingBitmap;
class CGImageSource;

// The picture makers behind Window1's preview and thumbnail methods, free of any window so that
// they can be tested and measured alone. Nothing is cached: every call decodes the photo again.
namespace photolist {

// The large preview of a photo for a well wellWidth pixels wide; none when the converter route
// gave no picture and the orientation asks for no turn. Throws when no picture can be made.
std::shared_ptr<WorkingBitmap> makePreview(const QString &path, int wellWidth);

// The list thumbnail of a photo (240 or 180 on its longer side, turned upright). Throws when
// neither the image source nor the converter gives a picture.
std::shared_ptr<WorkingBitmap> makeThumbnail(const QString &path);

// The older thumbnail maker: full images for JPEG and HEIC, a well-wide thumbnail otherwise, 300
// or 200 on its longer side, no converter and no fallback. Throws on every failure.
std::shared_ptr<WorkingBitmap> makeOlderThumbnail(const QString &path, int wellWidth);

// Whether a JPEG, TIFF, PNG or BMP file can be read by its type's own test.
bool pictureIsValid(const QString &path);

// The orientation value of image 0 of the source; throws when there is none or it is no number.
int readOrientation(const CGImageSource &source);

// The bitmap turned by the orientation (3, 6 and 8 turn; other values give the same bitmap).
std::shared_ptr<WorkingBitmap> turned(const std::shared_ptr<WorkingBitmap> &bitmap, int orientation);

} // namespace photolist
