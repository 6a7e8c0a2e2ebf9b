// The large preview of a selected photo (what Dopreviewrow does: loadpicturepreview, then the
// well's picture copied out of it), beside the decode alone of the same file in the same run:
// Qt's JPEG reader, and libheif's decode into interleaved 8-bit RGB on as many threads as the
// system's decoder uses. Besides the time, the peak memory of one call is set beside the decode's
// and beside one decoded picture in 32-bit form.
#include "bench/Anchored.h"

#include "photolist/pictures/Pictures.h"
#include "platform/framework/Picture.h"
#include "platform/framework/WorkingBitmap.h"
#include "tests/support/HeicFixtures.h"

#include <libheif/heif.h>

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{

struct Photo {
    std::string name;
    QString path;
    QSize size;
    bool heic;
};

std::vector<Photo> &photos()
{
    static std::vector<Photo> thePhotos;
    return thePhotos;
}

// A smooth picture that compresses very well: a huge JPEG of little data.
QImage smooth(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(240, 200, 80));
    p.fillRect(image.rect(), g);
    return image;
}

bool makePhotos(const QTemporaryDir &dir)
{
    {
        const QString path = dir.filePath("photo24mp.jpg");
        if (!heicfixtures::photoLike(6000, 4000).save(path, "JPEG", 90)) {
            return false;
        }
        photos().push_back({"jpeg_24mp", path, {6000, 4000}, false});
    }
    {
        const QString path = dir.filePath("huge.jpg");
        if (!smooth(12000, 12000).save(path, "JPEG", 75)) {
            return false;
        }
        std::fprintf(stderr, "12000 x 12000 JPEG: %.1f MB\n", QFileInfo(path).size() / 1e6);
        photos().push_back({"jpeg_12000x12000", path, {12000, 12000}, false});
    }
    for (const QSize size : {QSize(6000, 4000), QSize(8000, 6000)}) {
        const QString path =
            dir.filePath(QStringLiteral("grid%1mp.heic").arg(size.width() * size.height() / 1000000));
        QString why;
        if (!heicfixtures::writeGridHeic(path, heicfixtures::photoLike(size.width(), size.height(), 3), {},
                                         &why)) {
            std::fprintf(stderr, "no HEIC: %s\n", qPrintable(why));
            continue;
        }
        photos().push_back(
            {"heic_grid_" + std::to_string(size.width() * size.height() / 1000000) + "mp", path, size, true});
    }
    return true;
}

// The decoder's own setting (one thread a core, at most 16), so that the anchor is the best the
// library does with the same threads.
int anchorThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

// libheif alone: the primary image decoded into interleaved RGB, as the library hands it out.
bool decodeHeic(const QString &path)
{
    std::unique_ptr<heif_context, void (*)(heif_context *)> ctx(heif_context_alloc(), heif_context_free);
    heif_context_set_max_decoding_threads(ctx.get(), anchorThreads());
    if (heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr).code !=
        heif_error_Ok) {
        return false;
    }
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &handle).code != heif_error_Ok) {
        return false;
    }
    heif_image *image = nullptr;
    const bool ok =
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code ==
        heif_error_Ok;
    heif_image_release(image);
    heif_image_handle_release(handle);
    return ok;
}

bool decodeAlone(const Photo &photo)
{
    if (photo.heic) {
        return decodeHeic(photo.path);
    }
    QImageReader reader(photo.path);
    reader.setAutoTransform(false);
    return !reader.read().isNull();
}

bool previewOf(const Photo &photo)
{
    // As Dopreviewrow: the well's picture comes out of the preview, which is then dropped.
    std::shared_ptr<Picture> shown = photolist::makePreview(photo.path, 496)->copyOut();
    return shown && !shown->isNull();
}

double pictureMB(const Photo &photo)
{
    return double(photo.size.width()) * photo.size.height() * 4 / (1024.0 * 1024.0);
}

void decode(benchmark::State &state, const Photo &photo)
{
    {
        anchored::Timer timer(state, "decode/" + photo.name);
        for (auto _ : state) {
            if (!decodeAlone(photo)) {
                state.SkipWithError("cannot decode");
                break;
            }
        }
    }
    anchored::setPeak(state, "decode/" + photo.name, anchored::peakMB([&] { decodeAlone(photo); }),
                      pictureMB(photo));
}

void preview(benchmark::State &state, const Photo &photo)
{
    {
        anchored::Timer timer(state, "preview/" + photo.name, "decode/" + photo.name);
        for (auto _ : state) {
            if (!previewOf(photo)) {
                state.SkipWithError("no preview");
                break;
            }
        }
    }
    anchored::setPeak(state, "preview/" + photo.name, anchored::peakMB([&] { previewOf(photo); }),
                      pictureMB(photo));
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    // The decoders' own ceiling, so that the anchor reads the largest photo as the system does.
    QImageReader::setAllocationLimit(640);
    QTemporaryDir dir;
    if (!dir.isValid() || !makePhotos(dir)) {
        return 1;
    }
    for (const Photo &photo : photos()) {
        benchmark::RegisterBenchmark(("decode/" + photo.name).c_str(), decode, photo)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("preview/" + photo.name).c_str(), preview, photo)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
    }
    return anchored::run(argc, argv);
}
