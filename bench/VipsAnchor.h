#pragma once
// libvips as an anchor, in process. Include this before any Qt header: GLib's headers use names
// that Qt defines as keyword macros ("signals").
#include <vips/vips.h>

#include <cstddef>

namespace vipsanchor
{

// One thumbnail of at most size pixels a side by libvips (vips_thumbnail, the call behind
// vipsthumbnail), its pixels made in memory. On failure the reason is in vips_error_buffer().
inline bool thumbnail(const char *path, int size = 144)
{
    VipsImage *out = nullptr;
    if (vips_thumbnail(path, &out, size, nullptr) != 0) {
        return false;
    }
    std::size_t bytes = 0;
    void *pixels = vips_image_write_to_memory(out, &bytes);
    g_free(pixels);
    g_object_unref(out);
    return pixels != nullptr;
}

} // namespace vipsanchor
