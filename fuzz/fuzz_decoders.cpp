// The full image and the thumbnail of a file, through every decoder. The decoder is chosen by the
// file's first bytes, and for TIFF-shaped or unrecognised files also by the name's ending, so an
// input that is neither JPEG, PNG nor HEIC is also tried under a raw name.
#include "fuzz/FuzzSupport.h"

#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/Thumbnails.h"

namespace
{

void decodeBoth(const QString &path)
{
    const CGImageSource source(path);
    (void)CGImageSourceCreateImageAtIndex(source, 0, nullptr);

    Dictionary options;
    options.setValue(kCGImageSourceThumbnailMaxPixelSize, 160);
    options.setValue(kCGImageSourceCreateThumbnailFromImageIfAbsent, true);
    (void)CGImageSourceCreateThumbnailAtIndex(source, 0, &options);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using imagedecoding::Kind;
    const QString path = fuzzsupport::writeInput(QStringLiteral("input.img"), data, size);
    decodeBoth(path);
    const Kind kind = imagedecoding::sniff(path);
    if (kind == Kind::Tiff || kind == Kind::Unknown) {
        decodeBoth(fuzzsupport::writeInput(QStringLiteral("input.nef"), data, size));
    }
    return 0;
}
