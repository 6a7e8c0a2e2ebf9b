/*
 * Loads each bundle picture on request and hands out the same shared pointer once a load has
 * succeeded. The macro defines one accessor per picture; each owns a static slot and passes it to
 * cached, which calls loadnamed only while the slot is empty. loadnamed counts every attempt,
 * failed ones included, in one table that loadCount reads.
 */
#include "app/BundlePictures.h"

#include <QHash>

namespace
{

// The static inside the function is built on first use, so the table exists whenever a caller
// reaches it.
QHash<QString, int> &loads()
{
    static QHash<QString, int> counts;
    return counts;
}

std::shared_ptr<BundlePicture> loadnamed(const char *name)
{
    ++loads()[QString::fromLatin1(name)];
    return Picture::named(QString::fromLatin1(name));
}

// One cache slot per picture: filled by the first load that succeeds, never emptied.
std::shared_ptr<BundlePicture> cached(std::shared_ptr<BundlePicture> &slot, const char *name)
{
    if (!slot) {
        slot = loadnamed(name);
    }
    return slot;
}

} // namespace

namespace bundlepictures
{
int loadCount(const char *name)
{
    // A name that was never requested gives 0, and the lookup adds no entry.
    return loads().value(QString::fromLatin1(name));
}
} // namespace bundlepictures

// The accessor's own name, turned into text by #name, is the picture's name in the bundle, so
// renaming an accessor changes what it loads.
#define ORVANE_BUNDLE_PICTURE(name)                                                                          \
    std::shared_ptr<BundlePicture> name()                                                                    \
    {                                                                                                        \
        static std::shared_ptr<BundlePicture> slot;                                                          \
        return cached(slot, #name);                                                                          \
    }

ORVANE_BUNDLE_PICTURE(center32)
ORVANE_BUNDLE_PICTURE(Orvane256)
ORVANE_BUNDLE_PICTURE(wblank)
ORVANE_BUNDLE_PICTURE(wloadfiles)
ORVANE_BUNDLE_PICTURE(wloadfolders)
ORVANE_BUNDLE_PICTURE(bblank)
ORVANE_BUNDLE_PICTURE(bloadfiles)
ORVANE_BUNDLE_PICTURE(bloadfolders)
ORVANE_BUNDLE_PICTURE(share)
ORVANE_BUNDLE_PICTURE(speak)
ORVANE_BUNDLE_PICTURE(thepin)
ORVANE_BUNDLE_PICTURE(ukraine)
