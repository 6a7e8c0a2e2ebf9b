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

// The same tests on a folder item; an item from a folder listing already knows whether it is a
// folder, so a plain file costs no look at the disk.
bool isBundle(const FolderItem &item);
bool isApplication(const FolderItem &item);

} // namespace LaunchServices
