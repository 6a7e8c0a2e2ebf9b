/*
 * Turns the output of a raw extraction into a Result inside the calling process. Each decode runs
 * an extraction, from a path or from bytes in memory, and hands its output to pictureOf, which
 * decodes an embedded JPEG or copies an RGB bitmap into a QImage. A thumbnail call may run a
 * second, half-size extraction when its JPEG does not decode. Every extraction gets the same pixel
 * and allocation limits, taken from limits().
 */
#include "platform/imageio/RawDecoding.h"

#include "platform/imageio/raw/RawProcess.h"

#include <QFile>

#include <cstring>

namespace imagedecoding::raw
{

extract::Limits extractLimits()
{
    return {limits().maxPixels, unsigned(limits().maxAllocationMB)};
}

Result pictureOf(const extract::Output &output, int maxPixelSize)
{
    if (output.kind == extract::Output::Jpeg) {
        return decodeJpegBytes(
            QByteArray(reinterpret_cast<const char *>(output.data.data()), qsizetype(output.data.size())),
            maxPixelSize);
    }
    if (output.kind == extract::Output::Bitmap) {
        const std::size_t row = std::size_t(output.width) * 3;
        // The stated sizes are checked before anything is allocated or copied: the pixel count is
        // taken in 64 bits so that it cannot wrap, and the buffer must hold every packed row the
        // loop below reads.
        if (output.width <= 0 || output.height <= 0 ||
            std::int64_t(output.width) * output.height > limits().maxPixels ||
            output.data.size() < row * std::size_t(output.height)) {
            return Result::failure(QStringLiteral("Unsupported picture layout"));
        }
        QImage image(output.width, output.height, QImage::Format_RGB888);
        if (image.isNull()) {
            return Result::failure(QStringLiteral("Out of memory"));
        }
        for (int y = 0; y < output.height; ++y) {
            std::memcpy(image.scanLine(y), output.data.data() + std::size_t(y) * row, row);
        }
        return {fitInto(image, maxPixelSize), {}};
    }
    return Result::failure(output.error.empty() ? QStringLiteral("No picture")
                                                : QString::fromStdString(output.error));
}

} // namespace imagedecoding::raw

namespace imagedecoding::raw::inprocess
{

Result decodeFull(const QString &path)
{
    return pictureOf(
        extract::run(QFile::encodeName(path).constData(), extract::Mode::Full, false, extractLimits()), 0);
}

Result decodeThumbnail(const QString &path, int maxPixelSize, bool fromImageIfAbsent)
{
    const QByteArray native = QFile::encodeName(path);
    const extract::Output output =
        extract::run(native.constData(), extract::Mode::Thumbnail, fromImageIfAbsent, extractLimits());
    Result result = pictureOf(output, maxPixelSize);
    if (!result && output.kind == extract::Output::Jpeg && fromImageIfAbsent) {
        // A preview that cannot be decoded counts as none.
        result = pictureOf(extract::run(native.constData(), extract::Mode::HalfSize, false, extractLimits()),
                           maxPixelSize);
    }
    return result;
}

Result decodeFull(const QByteArray &bytes)
{
    return pictureOf(extract::runOnBytes(bytes.constData(), std::size_t(bytes.size()), extract::Mode::Full,
                                         false, extractLimits()),
                     0);
}

Result decodeThumbnail(const QByteArray &bytes, int maxPixelSize, bool fromImageIfAbsent)
{
    const auto run = [&](extract::Mode mode) {
        return extract::runOnBytes(bytes.constData(), std::size_t(bytes.size()), mode, fromImageIfAbsent,
                                   extractLimits());
    };
    const extract::Output output = run(extract::Mode::Thumbnail);
    Result result = pictureOf(output, maxPixelSize);
    // Only a JPEG that failed to decode earns the second run; a refused bitmap or an extraction
    // error is returned as it is.
    if (!result && output.kind == extract::Output::Jpeg && fromImageIfAbsent) {
        result = pictureOf(run(extract::Mode::HalfSize), maxPixelSize);
    }
    return result;
}

int flipOrientation(const QString &path)
{
    return extract::flipOrientation(QFile::encodeName(path).constData(), extractLimits());
}

} // namespace imagedecoding::raw::inprocess
