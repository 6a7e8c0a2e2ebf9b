// The property dictionary of a file (exiv2 behind CGImageSource), then every value the system
// reads from it, as the readers read them.
#include "fuzz/FuzzSupport.h"

#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"

namespace
{

void readAll(const Dictionary &dictionary, int depth)
{
    for (const QString &key : dictionary.keys()) {
        if (const auto nested = dictionary.lookupDictionary(key)) {
            if (depth < 4) {
                readAll(*nested, depth + 1);
            }
            continue;
        }
        (void)dictionary.text(key);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeInput(QStringLiteral("input"), data, size);
    const CGImageSource source(path);
    if (const auto properties = source.copyPropertiesAtIndex(0)) {
        readAll(*properties, 0);
    }
    return 0;
}
