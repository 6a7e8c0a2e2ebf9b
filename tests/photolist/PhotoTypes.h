#pragma once

#include "photolist/FileTypes1.h"

// Registers the photo file types once for the whole test program, as the application does once at
// start-up.
inline void registerPhotoTypesOnce()
{
    static const bool registered = [] {
        FileTypes1::_Initialize();
        return true;
    }();
    (void)registered;
}
