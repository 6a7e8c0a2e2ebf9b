/*
 * Makes image sources that hold only a file's path, and reads the properties of image 0 from that
 * path at each call.
 */
#include "platform/imageio/CGImageSource.h"

#include "platform/imageio/ImageProperties.h"

std::shared_ptr<CGImageSource> CGImageSource::createWithFile(const FolderItem &file)
{
    if (file.isNull()) {
        return nullptr;
    }
    return std::make_shared<CGImageSource>(file.nativePath());
}

std::shared_ptr<Dictionary> CGImageSource::copyPropertiesAtIndex(int index) const
{
    if (index != 0) {
        return nullptr;
    }
    return imageproperties::readImage0(m_path);
}
