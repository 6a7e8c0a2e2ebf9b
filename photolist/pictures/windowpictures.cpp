// Window1's picture makers: the large preview of a row, the list thumbnail, the picture check and
// the older thumbnail maker.
#include "mainwindow/Window1.h"
#include "photolist/pictures/Pictures.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Picture.h"
#include "platform/framework/WorkingBitmap.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/ListBox.h"

// Throws rather than returning null when no thumbnail can be made; the cell painting relies on
// catching that.
std::shared_ptr<Picture> Window1::loadpicturefast(const QString &path)
{
    return photolist::makeThumbnail(path)->copyOut();
}

bool Window1::ispicvalid(const QString &path)
{
    return photolist::pictureIsValid(path);
}

std::shared_ptr<WorkingBitmap> Window1::loadpicturepreview(const QString &path)
{
    // The well's width at this moment limits the decoded size on the thumbnail route, so a well
    // widened later needs a new call.
    return photolist::makePreview(path, imagepreview()->widget()->width());
}

void Window1::Dopreviewrow(std::int64_t row)
{
    const QString path = PhotoList()->Cell(int(row), 2);
    const std::shared_ptr<WorkingBitmap> preview = loadpicturepreview(path);
    // Throwing before setImage leaves the earlier picture in the well.
    if (!preview) {
        throw NilObjectException("No preview for " + path.toStdString());
    }
    imagepreview()->setImage(preview->copyOut());
    imagepreview()->widget()->update();
}

std::shared_ptr<Picture> Window1::loadpicturefasts(const QString &path)
{
    // The well's width matters only for endings outside fullImageEndings(); the result is scaled
    // to the 300 or 200 side either way.
    return photolist::makeOlderThumbnail(path, imagepreview()->widget()->width())->copyOut();
}
