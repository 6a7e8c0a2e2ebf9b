// A HEIC without a thumbnail item, as phones write them (a grid of 512-pixel tiles), beside
// libvips doing the same work in process in the same run: the list thumbnail (loadpicturefast,
// 144 pixels) against vips_thumbnail, and the full decode against vips loading the whole picture.
// The photo is made here: a photo-like 12-megapixel picture whose tiles libheif's encoder makes
// one by one (it makes no grids itself), put together by our own grid container.
#include "bench/VipsAnchor.h" // before Qt

#include "bench/Anchored.h"

#include "mainwindow/Window1.h"
#include "platform/framework/Picture.h"
#include "platform/imageio/ImageDecoding.h"
#include "tests/support/HeicFixtures.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{

QString &heicPath()
{
    static QString path;
    return path;
}

void loadpicturefast(benchmark::State &state)
{
    anchored::Timer timer(state, "loadpicturefast/heic_grid_12mp", "vips_thumbnail/heic_grid_12mp");
    for (auto _ : state) {
        auto picture = Window1::loadpicturefast(heicPath());
        benchmark::DoNotOptimize(picture);
    }
}

void vips_thumbnail_anchor(benchmark::State &state)
{
    anchored::Timer timer(state, "vips_thumbnail/heic_grid_12mp");
    for (auto _ : state) {
        if (!vipsanchor::thumbnail(QFile::encodeName(heicPath()).constData())) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
    }
}

void decodeFull(benchmark::State &state)
{
    anchored::Timer timer(state, "decodeFull/heic_grid_12mp", "vips_load/heic_grid_12mp");
    for (auto _ : state) {
        auto result = imagedecoding::decodeFull(heicPath());
        if (!result) {
            state.SkipWithError("cannot decode");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void vips_load_anchor(benchmark::State &state)
{
    anchored::Timer timer(state, "vips_load/heic_grid_12mp");
    for (auto _ : state) {
        VipsImage *image = vips_image_new_from_file(QFile::encodeName(heicPath()).constData(), nullptr);
        size_t size = 0;
        void *pixels = image ? vips_image_write_to_memory(image, &size) : nullptr;
        g_free(pixels);
        if (image) {
            g_object_unref(image);
        }
        if (!pixels) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
    }
}

} // namespace

BENCHMARK(vips_thumbnail_anchor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(loadpicturefast)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(vips_load_anchor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(decodeFull)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (VIPS_INIT(argv[0]) != 0) {
        return 1;
    }
    // Every call decodes the file again, as the list does at every paint.
    vips_cache_set_max(0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    heicPath() = dir.filePath("phone12mp.heic");
    QString why;
    if (!heicfixtures::writeGridHeic(heicPath(), heicfixtures::photoLike(4032, 3024, 12), {}, &why)) {
        std::fprintf(stderr, "cannot make the HEIC: %s\n", qPrintable(why));
        return 1;
    }
    std::fprintf(stderr, "4032 x 3024 grid HEIC of 512-pixel tiles: %.1f MB\n",
                 QFileInfo(heicPath()).size() / 1e6);
    const int status = anchored::run(argc, argv);
    vips_shutdown();
    return status;
}
