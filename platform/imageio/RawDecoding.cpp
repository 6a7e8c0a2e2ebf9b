#include "platform/imageio/RawDecoding.h"

#include <libraw/libraw.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "platform/imageio/ContainerChecks.h"

#include <cstring>
#include <memory>

namespace imagedecoding::raw::inprocess {

namespace {

struct MemImage
{
    libraw_processed_image_t *image = nullptr;
    ~MemImage() { LibRaw::dcraw_clear_mem(image); }
};

QString why(int code)
{
    return QString::fromUtf8(libraw_strerror(code));
}

std::unique_ptr<LibRaw> openRaw(const QString &path, QString &error)
{
    auto processor = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    auto &params = processor->imgdata.params;
    params.user_flip = 0;        // never turned here: the caller turns by the photo's orientation
    params.use_camera_wb = 1;
    params.output_bps = 8;
    params.max_raw_memory_mb = unsigned(limits().maxAllocationMB);
    const int rc = processor->open_file(QFile::encodeName(path).constData());
    if (rc != LIBRAW_SUCCESS) {
        error = why(rc);
        return {};
    }
    const auto &sizes = processor->imgdata.sizes;
    const std::int64_t pixels = std::int64_t(sizes.raw_width) * sizes.raw_height;
    if (pixels <= 0 || pixels > limits().maxPixels) {
        error = QStringLiteral("The raw picture is too large or empty");
        return {};
    }
    return processor;
}

Result fromMemImage(const libraw_processed_image_t *mem, int maxPixelSize)
{
    if (!mem) {
        return Result::failure(QStringLiteral("No picture"));
    }
    if (mem->type == LIBRAW_IMAGE_JPEG) {
        QByteArray bytes(reinterpret_cast<const char *>(mem->data), int(mem->data_size));
        const checks::BytesSource source(bytes);
        const checks::Layout layout = checks::checkJpeg(source);
        if (!layout.ok()) {
            return Result::failure(layout.error);
        }
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (size.isValid() && std::int64_t(size.width()) * size.height() > limits().maxPixels) {
            return Result::failure(QStringLiteral("The preview is too large"));
        }
        const QSize target = fittedSize(size, maxPixelSize);
        // The preview is decoded to about the size asked for (at least an eighth of each side).
        const QSize decoded = target.isValid() ? target.expandedTo(size / 8) : size;
        if (QString why = checks::checkPlausible(layout, decoded, bytes.size()); !why.isEmpty()) {
            return Result::failure(why);
        }
        if (target.isValid() && target != size) {
            reader.setScaledSize(target);
        }
        QImage image = reader.read();
        if (image.isNull()) {
            return Result::failure(reader.errorString());
        }
        return {fitInto(image, maxPixelSize), {}};
    }
    if (mem->type == LIBRAW_IMAGE_BITMAP && mem->colors == 3 && mem->bits == 8 && mem->width > 0 &&
        mem->height > 0 && std::size_t(mem->width) * mem->height * 3 <= mem->data_size) {
        QImage image(mem->width, mem->height, QImage::Format_RGB888);
        if (image.isNull()) {
            return Result::failure(QStringLiteral("Out of memory"));
        }
        for (int y = 0; y < mem->height; ++y) {
            std::memcpy(image.scanLine(y), mem->data + std::size_t(y) * mem->width * 3,
                        std::size_t(mem->width) * 3);
        }
        return {fitInto(image, maxPixelSize), {}};
    }
    return Result::failure(QStringLiteral("Unsupported picture layout"));
}

Result develop(LibRaw &processor, int maxPixelSize)
{
    int rc = processor.unpack();
    if (rc == LIBRAW_SUCCESS) {
        rc = processor.dcraw_process();
    }
    if (rc != LIBRAW_SUCCESS) {
        return Result::failure(why(rc));
    }
    MemImage mem;
    mem.image = processor.dcraw_make_mem_image(&rc);
    if (rc != LIBRAW_SUCCESS) {
        return Result::failure(why(rc));
    }
    return fromMemImage(mem.image, maxPixelSize);
}

} // namespace

Result decodeFull(const QString &path)
{
    try {
        QString error;
        auto processor = openRaw(path, error);
        if (!processor) {
            return Result::failure(error);
        }
        return develop(*processor, 0);
    } catch (const std::exception &e) {
        return Result::failure(QString::fromUtf8(e.what()));
    }
}

Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent)
{
    try {
        QString error;
        auto processor = openRaw(path, error);
        if (!processor) {
            return Result::failure(error);
        }
        if (processor->unpack_thumb() == LIBRAW_SUCCESS) {
            int rc = 0;
            MemImage mem;
            mem.image = processor->dcraw_make_mem_thumb(&rc);
            if (rc == LIBRAW_SUCCESS) {
                Result result = fromMemImage(mem.image, maxPixelSize);
                if (result) {
                    return result;
                }
            }
        }
        if (!fromImageIfAbsent) {
            return Result::failure(QStringLiteral("The file holds no preview"));
        }
        // No usable preview: half size is the cheapest decode LibRaw has.
        processor->imgdata.params.half_size = 1;
        return develop(*processor, maxPixelSize);
    } catch (const std::exception &e) {
        return Result::failure(QString::fromUtf8(e.what()));
    }
}

int flipOrientation(const QString &path)
{
    try {
        QString error;
        auto processor = openRaw(path, error);
        if (!processor) {
            return 0;
        }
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

} // namespace imagedecoding::raw::inprocess
