/*
 * Declares a class of static members only, which serves as one process-wide table of photo file
 * types. The types live in private shared pointers that _Initialize fills and the public accessors
 * read. The list of names can be asked for at any time, since it does not depend on those
 * pointers.
 */
#pragma once

#include "platform/framework/FileTypes.h"

#include <QString>

#include <memory>

// The photo file types the application accepts. _Initialize creates and registers them once at
// start-up; each accessor hands out its shared type (none before _Initialize).
class FileTypes1
{
  public:
    // Must run before the first accessor whose result is dereferenced. It has no guard against a
    // second call, which would replace and register all types again.
    static void _Initialize();

    // The accessors neither create a type on demand nor check for null; they return whatever the
    // matching private pointer holds.
    static std::shared_ptr<FileType> Jpeg();
    static std::shared_ptr<FileType> ImageXCr2();
    static std::shared_ptr<FileType> ImageNEF();
    static std::shared_ptr<FileType> HEIC();
    static std::shared_ptr<FileType> ImageORF();
    static std::shared_ptr<FileType> ImageSony();
    static std::shared_ptr<FileType> ImageXCr3();
    static std::shared_ptr<FileType> ImagePEF();
    static std::shared_ptr<FileType> Image3fr();
    static std::shared_ptr<FileType> ImageMEF();
    static std::shared_ptr<FileType> ImageRAF();
    static std::shared_ptr<FileType> ImageRW2();
    static std::shared_ptr<FileType> ImageSRW();
    static std::shared_ptr<FileType> ImageDNG();
    static std::shared_ptr<FileType> ImageMRW();
    static std::shared_ptr<FileType> ImageNRW();
    static std::shared_ptr<FileType> ImagePng();
    static std::shared_ptr<FileType> ImageXTiff();

    // The names of all the types, in their order, joined by ";".
    static QString All();

  private:
    // Each pointer shares ownership with the callers that obtained it, so a type outlives its
    // replacement here for as long as someone still holds it.
    static std::shared_ptr<FileType> pJpeg;
    static std::shared_ptr<FileType> pImageXCr2;
    static std::shared_ptr<FileType> pImageNEF;
    static std::shared_ptr<FileType> pHEIC;
    static std::shared_ptr<FileType> pImageORF;
    static std::shared_ptr<FileType> pImageSony;
    static std::shared_ptr<FileType> pImageXCr3;
    static std::shared_ptr<FileType> pImagePEF;
    static std::shared_ptr<FileType> pImage3fr;
    static std::shared_ptr<FileType> pImageMEF;
    static std::shared_ptr<FileType> pImageRAF;
    static std::shared_ptr<FileType> pImageRW2;
    static std::shared_ptr<FileType> pImageSRW;
    static std::shared_ptr<FileType> pImageDNG;
    static std::shared_ptr<FileType> pImageMRW;
    static std::shared_ptr<FileType> pImageNRW;
    static std::shared_ptr<FileType> pImagePng;
    static std::shared_ptr<FileType> pImageXTiff;
};
