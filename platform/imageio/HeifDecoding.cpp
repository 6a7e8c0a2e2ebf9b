#include "platform/imageio/HeifDecoding.h"
#include "platform/imageio/HeifGrid.h"

#include <libheif/heif.h>

#include <QFile>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace imagedecoding::heif {

namespace {

struct ContextDeleter
{
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageDeleter
{
    void operator()(heif_image *i) const { heif_image_release(i); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

QString why(const heif_error &error)
{
    return QString::fromUtf8(error.message ? error.message : "HEIF error");
}

// The largest side libheif may allocate, derived from the pixel ceiling (libheif compares
// width x height with the square of this value).
int maxSide()
{
    int side = 1;
    while (std::int64_t(side + 1) * (side + 1) <= limits().maxPixels) {
        side += side < 1024 ? 1 : 64;
    }
    return side;
}

Context openContext(const QString &path, QString &error)
{
    Context ctx(heif_context_alloc());
    if (!ctx) {
        error = QStringLiteral("No HEIF context");
        return {};
    }
    static const int side = maxSide();
    heif_context_set_maximum_image_size_limit(ctx.get(), side);
    heif_error err = heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr);
    if (err.code != heif_error_Ok) {
        error = why(err);
        return {};
    }
    return ctx;
}

Handle primary(heif_context *ctx, QString &error)
{
    heif_image_handle *raw = nullptr;
    heif_error err = heif_context_get_primary_image_handle(ctx, &raw);
    if (err.code != heif_error_Ok || !raw) {
        error = why(err);
        return {};
    }
    return Handle(raw);
}

// A file's context with its primary image; the context is declared first so that it outlives the
// handle. The error says why there is no handle.
struct PrimaryImage {
    Context ctx;
    Handle handle;
    QString error;
};

PrimaryImage openPrimary(const QString &path)
{
    PrimaryImage opened;
    opened.ctx = openContext(path, opened.error);
    if (opened.ctx) {
        // Phones store their photos as grids of tiles, which libheif decodes side by side.
        heif_context_set_max_decoding_threads(opened.ctx.get(), decodingThreads());
        opened.handle = primary(opened.ctx.get(), opened.error);
    }
    return opened;
}

std::uint32_t readUint(const unsigned char *p, bool little, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = little ? 8 * i : 8 * (bytes - 1 - i);
        v |= std::uint32_t(p[i]) << shift;
    }
    return v;
}

// The orientation tag of IFD0 in a HEIF Exif block (4 bytes of offset, then a TIFF header).
int orientationOf(const std::vector<unsigned char> &block)
{
    if (block.size() < 4 + 8) {
        return 0;
    }
    std::size_t start = 4 + readUint(block.data(), false, 4);
    if (start + 8 > block.size()) {
        return 0;
    }
    const unsigned char *tiff = block.data() + start;
    const std::size_t size = block.size() - start;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) {
        return 0;
    }
    const std::size_t ifd = readUint(tiff + 4, little, 4);
    if (ifd + 2 > size) {
        return 0;
    }
    const std::size_t count = readUint(tiff + ifd, little, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (entry + 12 > size) {
            return 0;
        }
        if (readUint(tiff + entry, little, 2) == 0x0112) {
            const int value = int(readUint(tiff + entry + 8, little, 2));
            return value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

int exifOrientationOf(heif_image_handle *handle)
{
    heif_item_id ids[4];
    const int n = heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", ids, 4);
    for (int i = 0; i < n; ++i) {
        const std::size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
        if (size == 0 || size > 4 * 1024 * 1024) {
            continue;
        }
        std::vector<unsigned char> block(size);
        if (heif_image_handle_get_metadata(handle, ids[i], block.data()).code == heif_error_Ok) {
            if (int value = orientationOf(block); value != 0) {
                return value;
            }
        }
    }
    return 0;
}

void releaseImage(void *image)
{
    heif_image_release(static_cast<heif_image *>(image));
}

// The same for a whole picture. A large one is shared out in bands over the decoding threads, so
// that this pass, which libheif leaves to the caller's thread, adds little to the decode.
void toOpaqueRgb32(std::uint8_t *data, int width, int height, int stride)
{
    auto band = [=](int from, int to) {
        for (int y = from; y < to; ++y) {
            heif::toOpaqueRgb32(reinterpret_cast<std::uint32_t *>(data + std::size_t(y) * stride), width);
        }
    };
    const int bands = std::int64_t(width) * height >= (1 << 20) ? std::min(decodingThreads(), height) : 1;
    int done = 0;
    {
        std::vector<std::jthread> helpers;
        for (int i = 1; i < bands; ++i) {
            const int from = int(std::int64_t(height) * i / bands);
            const int to = int(std::int64_t(height) * (i + 1) / bands);
            try {
                helpers.emplace_back(band, from, to);
            } catch (const std::system_error &) {
                // No thread to be had: this thread does the rest.
                band(from, height);
                break;
            }
        }
        done = int(std::int64_t(height) / bands);
        band(0, done);
    } // the helpers join here
}

// Decodes one image item into an RGB picture, with or without its transformation boxes.
Result decodeHandle(heif_image_handle *handle, bool applyBoxes)
{
    const std::int64_t pixels =
        std::int64_t(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle);
    if (pixels <= 0 || pixels > limits().maxPixels) {
        return Result::failure(QStringLiteral("The picture is too large or empty"));
    }
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options *)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    options->ignore_transformations = applyBoxes ? 0 : 1;
    options->convert_hdr_to_8bit = 1;
    // Four bytes a pixel, so that the picture libheif makes becomes the final one in place: it is
    // handed out without a copy and freed with the last picture that shares it.
    heif_image *decoded = nullptr;
    heif_error err =
        heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    Image image(decoded);
    if (err.code != heif_error_Ok || !image) {
        return Result::failure(why(err));
    }
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    uint8_t *data = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!data || w <= 0 || h <= 0 || stride < w * 4 || stride % 4 != 0 ||
        reinterpret_cast<std::uintptr_t>(data) % 4 != 0) {
        return Result::failure(QStringLiteral("The HEIF image has no pixels"));
    }
    toOpaqueRgb32(data, w, h, stride);
    QImage out(data, w, h, stride, QImage::Format_RGB32, releaseImage, image.get());
    if (out.isNull()) {
        return Result::failure(QStringLiteral("Out of memory"));
    }
    image.release(); // the picture owns it now
    return {out, {}};
}

// The picture fitted into maxPixelSize. Qt resamples a picture that shrinks to less than half in
// neither direction through its painter, whose filtering depends on the source format: such
// pictures (never large ones) are scaled from 24-bit RGB, as HEICs always were, so that their
// thumbnails keep their pixels.
QImage fitted(const QImage &image, int maxPixelSize)
{
    const QSize target = fittedSize(image.size(), maxPixelSize);
    if (target == image.size() || target.width() * 2 < image.width() ||
        target.height() * 2 < image.height()) {
        return fitInto(image, maxPixelSize);
    }
    return fitInto(image.convertToFormat(QImage::Format_RGB888), maxPixelSize);
}

bool systemTurns(int orientation)
{
    return orientation == 3 || orientation == 6 || orientation == 8;
}

// The primary image of the file: a grid decoded tile by tile when it is one whose every part is
// understood, else (and when one of its tiles fails) by libheif as a whole.
Result decodePrimary(const QString &path, heif_image_handle *handle, bool applyBoxes)
{
    if (!heif_image_handle_has_alpha_channel(handle)) {
        const RegularFile file = RegularFile::open(path);
        if (const auto layout = file.isOpen() ? grid::read(file) : std::nullopt) {
            if (std::int64_t(layout->width) * layout->height > limits().maxPixels) {
                return Result::failure(QStringLiteral("The picture is too large or empty"));
            }
            QString error;
            QImage image = grid::decode(file, *layout, applyBoxes, decodingThreads(), error);
            if (!image.isNull()) {
                return {image, {}};
            }
            // A tile that cannot be decoded here: libheif has its say on the whole, as before.
        }
    }
    return decodeHandle(handle, applyBoxes);
}

} // namespace

int decodingThreads()
{
    static const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    return threads;
}

int exifOrientation(const QString &path)
{
    const PrimaryImage opened = openPrimary(path);
    return opened.handle ? exifOrientationOf(opened.handle.get()) : 0;
}

Result decodeFull(const QString &path)
{
    const PrimaryImage opened = openPrimary(path);
    if (!opened.handle) {
        return Result::failure(opened.error);
    }
    heif_image_handle *handle = opened.handle.get();
    return decodePrimary(path, handle, !systemTurns(exifOrientationOf(handle)));
}

Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent)
{
    const PrimaryImage opened = openPrimary(path);
    if (!opened.handle) {
        return Result::failure(opened.error);
    }
    heif_image_handle *handle = opened.handle.get();
    const bool applyBoxes = !systemTurns(exifOrientationOf(handle));
    heif_item_id thumbId = 0;
    if (heif_image_handle_get_list_of_thumbnail_IDs(handle, &thumbId, 1) == 1) {
        heif_image_handle *rawThumb = nullptr;
        if (heif_image_handle_get_thumbnail(handle, thumbId, &rawThumb).code == heif_error_Ok) {
            Handle thumb(rawThumb);
            Result result = decodeHandle(thumb.get(), applyBoxes);
            if (result) {
                result.image = fitted(result.image, maxPixelSize);
                return result;
            }
        }
    }
    if (!fromImageIfAbsent) {
        return Result::failure(QStringLiteral("The file holds no thumbnail"));
    }
    Result result = decodePrimary(path, handle, applyBoxes);
    if (result) {
        result.image = fitted(result.image, maxPixelSize);
    }
    return result;
}

} // namespace imagedecoding::heif
