/*
 * Builds the table of photo file types and hands out its entries. _Initialize makes each type
 * through one helper, stores it in a static pointer and registers it; the accessors then return
 * that pointer. The list of names is a separate literal that does not read the table. A new type
 * therefore needs an entry in _Initialize, a static member, an accessor and its name in the list.
 */
#include "photolist/FileTypes1.h"

namespace
{

// Fills a type in the order of its properties; a type without an identifier leaves UTI unset.
std::shared_ptr<FileType> made(const char *name, const char *extensions, const char *macType,
                               const char *macCreator, const char *conformsTo, const char *uti)
{
    // Every call makes a new object, so no two types share state. The texts are plain ASCII, which
    // fromLatin1 converts unchanged.
    auto type = std::make_shared<FileType>();
    type->Name = QString::fromLatin1(name);
    type->Extensions = QString::fromLatin1(extensions);
    type->MacType = QString::fromLatin1(macType);
    type->MacCreator = QString::fromLatin1(macCreator);
    // The same for every type: no MIME type is given, although the names look like MIME types.
    type->MimeType = QString();
    type->Imported = true;
    type->ConformsTo = QString::fromLatin1(conformsTo);
    // A null uti means that the type has no identifier, which differs from passing an empty one:
    // the field is then not assigned at all.
    if (uti) {
        type->UTI = QString::fromLatin1(uti);
    }
    return type;
}

} // namespace

// These pointers start out null and are filled by _Initialize, so an accessor called earlier
// returns a null pointer.
std::shared_ptr<FileType> FileTypes1::pJpeg;
std::shared_ptr<FileType> FileTypes1::pImageXCr2;
std::shared_ptr<FileType> FileTypes1::pImageNEF;
std::shared_ptr<FileType> FileTypes1::pHEIC;
std::shared_ptr<FileType> FileTypes1::pImageORF;
std::shared_ptr<FileType> FileTypes1::pImageSony;
std::shared_ptr<FileType> FileTypes1::pImageXCr3;
std::shared_ptr<FileType> FileTypes1::pImagePEF;
std::shared_ptr<FileType> FileTypes1::pImage3fr;
std::shared_ptr<FileType> FileTypes1::pImageMEF;
std::shared_ptr<FileType> FileTypes1::pImageRAF;
std::shared_ptr<FileType> FileTypes1::pImageRW2;
std::shared_ptr<FileType> FileTypes1::pImageSRW;
std::shared_ptr<FileType> FileTypes1::pImageDNG;
std::shared_ptr<FileType> FileTypes1::pImageMRW;
std::shared_ptr<FileType> FileTypes1::pImageNRW;
std::shared_ptr<FileType> FileTypes1::pImagePng;
std::shared_ptr<FileType> FileTypes1::pImageXTiff;

// A second call would make new objects, replace the stored pointers and register every type again,
// while callers holding a pointer from the first call would keep the old object. The order here is
// the order of registration and matches the names in All.
void FileTypes1::_Initialize()
{
    // Each type is complete and registered before the next one is made.
    pJpeg = made("image/jpeg", ".jpg;.jpe;.jpeg;.jfif", "JPEG", "prvw", "", "public.jpeg");
    filetypes::Register(*pJpeg);
    // The camera raw types name "public.camera-raw-image" as what they conform to, next to an
    // identifier of their own. JPEG, HEIC, PNG and TIFF leave that text empty.
    pImageXCr2 = made("image/cr2", ".cr2", "", "", "public.camera-raw-image", "com.canon.cr2-raw-image");
    filetypes::Register(*pImageXCr2);
    pImageNEF = made("image/nef", ".nef", "", "", "public.camera-raw-image", "com.nikon.raw-image");
    filetypes::Register(*pImageNEF);
    pHEIC = made("image/heic", ".heic", "", "", "", "public.heic");
    filetypes::Register(*pHEIC);
    pImageORF = made("image/orf", ".orf", "", "", "public.camera-raw-image", "com.olympus.raw-image");
    filetypes::Register(*pImageORF);
    // Two raw extensions share this entry, so ".arw" files also go under the name "image/sr2".
    pImageSony = made("image/sr2", ".sr2;.arw", "", "", "public.camera-raw-image", "com.sony.raw-image");
    filetypes::Register(*pImageSony);
    pImageXCr3 = made("image/cr3", ".cr3", "", "", "public.camera-raw-image", "com.canon.cr3-raw-image");
    filetypes::Register(*pImageXCr3);
    pImagePEF = made("image/pef", ".pef", "", "", "public.camera-raw-image", "com.pentax.pef-raw-image");
    filetypes::Register(*pImagePEF);
    pImage3fr = made("image/3fr", ".3fr", "", "", "public.camera-raw-image", "com.hasselblad.3fr-raw-image");
    filetypes::Register(*pImage3fr);
    pImageMEF = made("image/mef", ".mef", "", "", "public.camera-raw-image", "com.mamiya.mef-raw-image");
    filetypes::Register(*pImageMEF);
    pImageRAF = made("image/raf", ".raf", "", "", "public.camera-raw-image", "com.fujifilm.raf-raw-image");
    filetypes::Register(*pImageRAF);
    pImageRW2 = made("image/rw2", ".rw2", "", "", "public.camera-raw-image", "com.panasonic.rw2-raw-image");
    filetypes::Register(*pImageRW2);
    pImageSRW = made("image/srw", ".srw", "", "", "public.camera-raw-image", "com.samsung.srw-raw-image");
    filetypes::Register(*pImageSRW);
    pImageDNG = made("image/dng", ".dng", "", "", "public.camera-raw-image", "com.adobe.dng-raw-image");
    filetypes::Register(*pImageDNG);
    pImageMRW = made("image/mrw", ".mrw", "", "", "public.camera-raw-image", "com.minolta.mrw-raw-image");
    filetypes::Register(*pImageMRW);
    pImageNRW = made("image/nrw", ".nrw", "", "", "public.camera-raw-image", "com.nikon.nrw-raw-image");
    filetypes::Register(*pImageNRW);
    pImagePng = made("image/png", ".png", "PNGf", "", "", "public.png");
    filetypes::Register(*pImagePng);
    // The one type made without an identifier; its UTI keeps the value a new FileType starts with.
    pImageXTiff = made("image/x-tiff", ".tif;.tiff", "TIFF", "", "", nullptr);
    filetypes::Register(*pImageXTiff);
}

// Like the accessors below, returns a copy of the shared pointer and not of the type, so a change
// made through it is seen by everyone who holds the same type.
std::shared_ptr<FileType> FileTypes1::Jpeg()
{
    return pJpeg;
}

std::shared_ptr<FileType> FileTypes1::ImageXCr2()
{
    return pImageXCr2;
}

std::shared_ptr<FileType> FileTypes1::ImageNEF()
{
    return pImageNEF;
}

std::shared_ptr<FileType> FileTypes1::HEIC()
{
    return pHEIC;
}

std::shared_ptr<FileType> FileTypes1::ImageORF()
{
    return pImageORF;
}

std::shared_ptr<FileType> FileTypes1::ImageSony()
{
    return pImageSony;
}

std::shared_ptr<FileType> FileTypes1::ImageXCr3()
{
    return pImageXCr3;
}

std::shared_ptr<FileType> FileTypes1::ImagePEF()
{
    return pImagePEF;
}

std::shared_ptr<FileType> FileTypes1::Image3fr()
{
    return pImage3fr;
}

std::shared_ptr<FileType> FileTypes1::ImageMEF()
{
    return pImageMEF;
}

std::shared_ptr<FileType> FileTypes1::ImageRAF()
{
    return pImageRAF;
}

std::shared_ptr<FileType> FileTypes1::ImageRW2()
{
    return pImageRW2;
}

std::shared_ptr<FileType> FileTypes1::ImageSRW()
{
    return pImageSRW;
}

std::shared_ptr<FileType> FileTypes1::ImageDNG()
{
    return pImageDNG;
}

std::shared_ptr<FileType> FileTypes1::ImageMRW()
{
    return pImageMRW;
}

std::shared_ptr<FileType> FileTypes1::ImageNRW()
{
    return pImageNRW;
}

std::shared_ptr<FileType> FileTypes1::ImagePng()
{
    return pImagePng;
}

std::shared_ptr<FileType> FileTypes1::ImageXTiff()
{
    return pImageXTiff;
}

// Written out by hand, so it works before _Initialize but does not follow changes there: a name
// added, renamed or moved in one place must be changed in the other. The compiler joins the two
// adjacent literals without a gap, so "image/" and "mef" form "image/mef".
QString FileTypes1::All()
{
    return QStringLiteral(
        "image/jpeg;image/cr2;image/nef;image/heic;image/orf;image/sr2;image/cr3;image/pef;image/3fr;image/"
        "mef;image/raf;image/rw2;image/srw;image/dng;image/mrw;image/nrw;image/png;image/x-tiff");
}
