/*
 * Runs LibRaw over a file or a buffer and copies out a JPEG preview or an 8-bit RGB bitmap. Both
 * entry points build an Input for runOn, which opens it through openRaw, tries the preview if one
 * is wanted, and otherwise develops the sensor data. Results from LibRaw pass through fromMem,
 * which checks their layout before copying. Failures come back as an Output of kind None with a
 * text, and standard exceptions are turned into the same form, so callers need to look only at the
 * Output.
 */
#include "platform/imageio/raw/RawExtract.h"

#include <libraw/libraw.h>

#include <memory>

namespace imagedecoding::raw::extract
{

namespace
{

// Frees LibRaw's buffer on each way out of the scope, which is why fromMem must copy the bytes and
// not keep a pointer to them.
struct MemImage {
    libraw_processed_image_t *image = nullptr;
    ~MemImage() { LibRaw::dcraw_clear_mem(image); }
};

Output failure(const std::string &why)
{
    Output out;
    out.error = why;
    return out;
}

Output failure(int code)
{
    return failure(libraw_strerror(code));
}

// The file or buffer LibRaw is to read.
struct Input {
    const char *path = nullptr;
    const void *data = nullptr;
    std::size_t size = 0;
};

std::unique_ptr<LibRaw> openRaw(const Input &input, const Limits &limits, std::string &error)
{
    auto processor = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    auto &params = processor->imgdata.params;
    params.user_flip = 0; // never turned here: the caller turns by the photo's orientation
    params.use_camera_wb = 1;
    params.output_bps = 8;
    params.max_raw_memory_mb = limits.maxRawMemoryMB;
    const int rc = input.path ? processor->open_file(input.path)
                              : processor->open_buffer(const_cast<void *>(input.data), input.size);
    if (rc != LIBRAW_SUCCESS) {
        error = libraw_strerror(rc);
        return {};
    }
    const auto &sizes = processor->imgdata.sizes;
    const std::int64_t pixels = std::int64_t(sizes.raw_width) * sizes.raw_height;
    // Checked between opening and unpack(), so an oversized picture is turned away before its
    // sensor data is decoded. The product is taken in 64 bits because 65535 x 65535 is
    // 4,294,836,225, too much for a 32-bit int.
    if (pixels <= 0 || pixels > limits.maxPixels) {
        error = "The raw picture is too large or empty";
        return {};
    }
    return processor;
}

Output fromMem(const libraw_processed_image_t *mem, const Limits &limits)
{
    if (!mem) {
        return failure("No picture");
    }
    Output out;
    if (mem->type == LIBRAW_IMAGE_JPEG) {
        out.kind = Output::Jpeg;
        out.data.assign(mem->data, mem->data + mem->data_size);
        return out;
    }
    // The bitmap must fit both the pixel limit and the buffer LibRaw reports: 100 x 50 needs
    // 15,000 bytes, and a smaller data_size is refused, since the copy below would read past its
    // end.
    if (mem->type == LIBRAW_IMAGE_BITMAP && mem->colors == 3 && mem->bits == 8 && mem->width > 0 &&
        mem->height > 0 && std::int64_t(mem->width) * mem->height <= limits.maxPixels &&
        std::size_t(mem->width) * mem->height * 3 <= mem->data_size) {
        out.kind = Output::Bitmap;
        out.width = mem->width;
        out.height = mem->height;
        out.data.assign(mem->data, mem->data + std::size_t(mem->width) * mem->height * 3);
        return out;
    }
    return failure("Unsupported picture layout");
}

Output develop(LibRaw &processor, const Limits &limits)
{
    int rc = processor.unpack();
    if (rc == LIBRAW_SUCCESS) {
        rc = processor.dcraw_process();
    }
    if (rc != LIBRAW_SUCCESS) {
        return failure(rc);
    }
    MemImage mem;
    mem.image = processor.dcraw_make_mem_image(&rc);
    if (rc != LIBRAW_SUCCESS) {
        return failure(rc);
    }
    return fromMem(mem.image, limits);
}

Output runOn(const Input &input, Mode mode, bool fromImageIfAbsent, const Limits &limits)
{
    try {
        std::string error;
        auto processor = openRaw(input, limits, error);
        if (!processor) {
            return failure(error);
        }
        if (mode == Mode::Thumbnail) {
            if (processor->unpack_thumb() == LIBRAW_SUCCESS) {
                int rc = 0;
                MemImage mem;
                mem.image = processor->dcraw_make_mem_thumb(&rc);
                // A preview that can't be made or has an unsupported layout isn't an error yet:
                // control falls through to the half-size decode if fromImageIfAbsent is set.
                if (rc == LIBRAW_SUCCESS) {
                    Output out = fromMem(mem.image, limits);
                    if (out.kind != Output::None) {
                        return out;
                    }
                }
            }
            if (!fromImageIfAbsent) {
                return failure("The file holds no preview");
            }
        }
        // Without a usable preview, half size is the cheapest decode LibRaw has.
        processor->imgdata.params.half_size = mode == Mode::Full ? 0 : 1;
        return develop(*processor, limits);
    } catch (const std::exception &e) {
        return failure(e.what());
    }
}

} // namespace

Output run(const char *path, Mode mode, bool fromImageIfAbsent, const Limits &limits)
{
    return runOn({path, nullptr, 0}, mode, fromImageIfAbsent, limits);
}

Output runOnBytes(const void *data, std::size_t size, Mode mode, bool fromImageIfAbsent, const Limits &limits)
{
    return runOn({nullptr, data, size}, mode, fromImageIfAbsent, limits);
}

int flipOrientation(const char *path, const Limits &limits)
{
    try {
        std::string error;
        auto processor = openRaw({path, nullptr, 0}, limits, error);
        if (!processor) {
            return 0;
        }
        // Opening is enough here, as no pixels are decoded. LibRaw's 5 is a quarter turn
        // counterclockwise, which is orientation 8; 3 and 6 have the same number in both schemes.
        // Other values count as upright.
        switch (processor->imgdata.sizes.flip) {
        case 3:
            return 3;
        case 5:
            return 8;
        case 6:
            return 6;
        default:
            return 1;
        }
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace imagedecoding::raw::extract
