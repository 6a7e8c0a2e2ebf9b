// What running LibRaw in its helper program costs per raw photo: the thumbnail (embedded preview,
// or half-size decode when there is none) and the full decode, through the helper beside the same
// call made in this process, which is the anchor. The ratio column is helper / in-process.
#include "bench/Anchored.h"
#include "platform/imageio/ImageDecoding.h"
#include "platform/imageio/RawDecoding.h"
#include "tests/support/DecoderFixtures.h"
#include "tests/support/RawFixtures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace
{

// The lines run from (x, 0) to (w - x, h), so they all cross at the picture's centre; at w = 1620
// the step of 61 gives 27 of them, the last from x = 1586.
QByteArray previewJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(40, 120, 200));
    p.setPen(QPen(Qt::white, 7));
    for (int x = 0; x < w; x += 61) {
        p.drawLine(x, 0, w - x, h);
    }
    // Painting ends before the image is encoded; otherwise the painter would still be active on it
    // until the function returned.
    p.end();
    return decoderfixtures::jpegBytes(image, 85);
}

struct Raws {
    // Must stay the first member: the two paths below are initialised from it in declaration
    // order, and the folder is deleted with it.
    QTemporaryDir dir;
    QString withPreview = dir.filePath("preview.dng");
    QString mosaicOnly = dir.filePath("mosaic.dng");
    Raws()
    {
        // Only this file carries an embedded JPEG; the empty last field in the next one leaves the
        // thumbnail call nothing but the sensor data to work from.
        rawfixtures::writeDng(withPreview, {3000, 2000, 1, previewJpeg(1620, 1080)});
        rawfixtures::writeDng(mosaicOnly, {3000, 2000, 1, {}});
    }
};

Raws &raws()
{
    // Built on the first call, so the files are written while the first benchmark runs, and later
    // ones reuse them.
    static Raws made;
    return made;
}

using Call = std::function<imagedecoding::Result(const QString &)>;

// Mean wall-clock seconds per call; times must be above zero, since it is the divisor.
double secondsOf(const Call &call, const QString &path, int times)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        benchmark::DoNotOptimize(call(path));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

// Times the call through the helper and reports the in-process anchor and the ratio beside it.
void compare(benchmark::State &state, const char *name, QString Raws::*which, const Call &helper,
             const Call &inProcess)
{
    const QString path = raws().*which;
    // One untimed call each way, so that a fixture either side cannot decode is reported as an
    // error instead of being timed.
    if (!helper(path) || !inProcess(path)) {
        state.SkipWithError("the fixture does not decode");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(helper(path));
    }
    // Both sides are timed again by the same five-call loop, apart from the library's own timing
    // above. Means of 0.040 s and 0.050 s, for example, give 40 ms, 50 ms and a ratio of 1.25.
    const double anchor = secondsOf(inProcess, path, 5);
    const double mine = secondsOf(helper, path, 5);
    state.counters["in_process_ms"] = anchor * 1000;
    state.counters["helper_ms"] = mine * 1000;
    state.counters["ratio"] = mine / anchor;
    anchored::figure(std::string("in process/") + name, anchor * 1000);
    // The last argument names the anchor, so it must match the name used in the line before.
    anchored::figure(std::string("helper/") + name, mine * 1000, std::string("in process/") + name);
}

void thumbnailFromPreview(benchmark::State &state)
{
    // Both lambdas must pass the same arguments, or the ratio would compare different work.
    compare(
        state, "thumbnail_from_preview", &Raws::withPreview,
        [](const QString &p) { return imagedecoding::raw::decodeThumbnail(p, 144, true); },
        [](const QString &p) { return imagedecoding::raw::inprocess::decodeThumbnail(p, 144, true); });
}

void thumbnailHalfSize(benchmark::State &state)
{
    // The same calls as for the embedded preview; only the file differs.
    compare(
        state, "thumbnail_half_size", &Raws::mosaicOnly,
        [](const QString &p) { return imagedecoding::raw::decodeThumbnail(p, 144, true); },
        [](const QString &p) { return imagedecoding::raw::inprocess::decodeThumbnail(p, 144, true); });
}

void fullDecode(benchmark::State &state)
{
    compare(
        state, "full_decode", &Raws::mosaicOnly,
        [](const QString &p) { return imagedecoding::raw::decodeFull(p); },
        [](const QString &p) { return imagedecoding::raw::inprocess::decodeFull(p); });
}

} // namespace

BENCHMARK(thumbnailFromPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(thumbnailHalfSize)->Unit(benchmark::kMillisecond);
BENCHMARK(fullDecode)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Exists before any benchmark body runs, and so before the fixtures are made.
    QCoreApplication app(argc, argv);
    return anchored::run(argc, argv);
}
