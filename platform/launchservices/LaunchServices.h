#pragma once

#include "platform/framework/FolderItem.h"

#include <QString>

// Whether a folder is a bundle or an application, so that folder walks can skip them. Linux has
// no package folders of its own, so the macOS shapes count, as they appear on shared disks:
// - a bundle is a folder named *.app, *.bundle or *.plugin (any letter case) with a Contents
//   folder inside;
// - an application is a folder named *.app with Contents/MacOS inside.
// Anything else, and anything that does not exist, is neither. Links are followed.
namespace LaunchServices {

bool isBundle(const QString &path);
bool isApplication(const QString &path);

inline bool isBundle(const FolderItem &item)
{
    return !item.isNull() && isBundle(item.nativePath());
}
inline bool isApplication(const FolderItem &item)
{
    return !item.isNull() && isApplication(item.nativePath());
}

} // namespace LaunchServices
