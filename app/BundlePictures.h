#pragma once

#include "platform/framework/Picture.h"

#include <memory>

// The twelve pictures that ship in the bundle, each loaded by its name on first use and kept for
// the life of the process. An accessor whose picture cannot be loaded returns none, and tries the
// bundle again on its next call.
using BundlePicture = Picture;

std::shared_ptr<BundlePicture> center32();
std::shared_ptr<BundlePicture> Orvane256();
std::shared_ptr<BundlePicture> wblank();
std::shared_ptr<BundlePicture> wloadfiles();
std::shared_ptr<BundlePicture> wloadfolders();
std::shared_ptr<BundlePicture> bblank();
std::shared_ptr<BundlePicture> bloadfiles();
std::shared_ptr<BundlePicture> bloadfolders();
std::shared_ptr<BundlePicture> share();
std::shared_ptr<BundlePicture> speak();
std::shared_ptr<BundlePicture> thepin();
std::shared_ptr<BundlePicture> ukraine();

namespace bundlepictures
{
// How many times the bundle was read for a picture, so callers can see the cache at work.
int loadCount(const char *name);
} // namespace bundlepictures
