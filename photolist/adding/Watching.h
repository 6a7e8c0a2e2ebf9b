#pragma once

#include "platform/framework/FolderItem.h"

#include <chrono>
#include <functional>

// What the adders let a watcher see of their work: the folders a walk enters and the time spent
// in the fixed pauses. Tests and benchmarks use them; the adders work the same without a watcher.
namespace photolist {

// Called with each folder that a walk enters, before its items are listed. None by default.
using FolderWatcher = std::function<void(const FolderItem &folder)>;
void setFolderWatcher(FolderWatcher watcher);
void folderEntered(const FolderItem &folder);

// Sleeps for the adders' fixed pause and adds the time it really took to pausedSoFar().
void pause(double seconds);
std::chrono::nanoseconds pausedSoFar();

} // namespace photolist
