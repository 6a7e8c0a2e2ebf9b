#pragma once

#include "platform/framework/Dictionary.h"
#include "platform/framework/FolderItem.h"
#include "platform/imageio/ImageDecoding.h"

#include <QString>

#include <memory>

// An image source over one file. Making one reads nothing; the properties and the pictures are
// read when asked for.
class CGImageSource
{
  public:
    // A source for the file; none for a null item.
    static std::shared_ptr<CGImageSource> createWithFile(const FolderItem &file);
    explicit CGImageSource(const QString &path) : m_path(path) {}

    const QString &path() const { return m_path; }

    // What the file holds judged by its first bytes (jpeg, png, tiff, heic, raw or unknown).
    imagedecoding::Kind kind() const { return imagedecoding::sniff(m_path); }

    // The properties of image index (only image 0 exists here); none when the file cannot be
    // read as an image or the index is not 0.
    std::shared_ptr<Dictionary> copyPropertiesAtIndex(int index) const;

  private:
    QString m_path;
};
