// The list thumbnail (loadpicturefast) of the photo types that matter for speed, beside libvips'
// vipsthumbnail making a 144-pixel thumbnail of the same file in the same run. vipsthumbnail is a
// process of its own, so the cost of starting a trivial process is measured too.
#include "mainwindow/Window1.h"
#include "platform/framework/Picture.h"
#include "tests/support/RawFixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QImage scene(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(240, 200, 80));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(Qt::white, 9));
    for (int x = 0; x < w; x += 97) {
        p.drawLine(x, 0, w - x, h);
    }
    return image;
}

QByteArray jpegOf(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The photos, made once per run.
struct Photos
{
    QTemporaryDir dir;
    QString plainJpeg, thumbJpeg, heic, raw;

    Photos()
    {
        const QString exiftool = QStringLiteral(ORVANE_TEST_BUNDLE) + "/Contents/Resources/exiftool/exiftool";
        const QImage big = scene(6000, 4000); // 24 megapixels
        plainJpeg = dir.filePath("plain24mp.jpg");
        big.save(plainJpeg, "JPEG", 90);
        thumbJpeg = dir.filePath("camera24mp.jpg");
        QFile::copy(plainJpeg, thumbJpeg);
        const QString thumb = dir.filePath("thumb.jpg");
        big.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(thumb, "JPEG", 90);
        run(exiftool, {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, thumbJpeg});
        // A phone-sized HEIC with the 320-pixel thumbnail item that phones write.
        heic = dir.filePath("phone12mp.heic");
        const QString heicSource = dir.filePath("phone.png");
        scene(4032, 3024).save(heicSource, "PNG");
        run("heif-enc", {"-q", "80", "-t", "320", "-o", heic, heicSource});
        // A raw with an embedded 1620 x 1080 preview, as cameras write them.
        raw = dir.filePath("camera.dng");
        rawfixtures::writeDng(raw, {3000, 2000, 1, jpegOf(scene(1620, 1080), 85)});
    }
};

Photos &photos()
{
    static Photos made;
    return made;
}

void loadpicturefast(benchmark::State &state, QString Photos::*which)
{
    const QString path = photos().*which;
    if (!QFile::exists(path)) {
        state.SkipWithError("fixture could not be made");
        return;
    }
    for (auto _ : state) {
        auto picture = Window1::loadpicturefast(path);
        benchmark::DoNotOptimize(picture);
    }
}

void vipsthumbnail(benchmark::State &state, QString Photos::*which)
{
    const QString path = photos().*which;
    const QString out = photos().dir.filePath("vips-out.jpg");
    if (!run("vipsthumbnail", {path, "-s", "144", "-o", out})) {
        state.SkipWithError("vipsthumbnail cannot read this file");
        return;
    }
    for (auto _ : state) {
        run("vipsthumbnail", {path, "-s", "144", "-o", out});
    }
}

void processStart(benchmark::State &state)
{
    for (auto _ : state) {
        run("/bin/true", {});
    }
}

} // namespace

BENCHMARK_CAPTURE(loadpicturefast, jpeg24mp_plain, &Photos::plainJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vipsthumbnail, jpeg24mp_plain, &Photos::plainJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadpicturefast, jpeg24mp_exif_thumbnail, &Photos::thumbJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vipsthumbnail, jpeg24mp_exif_thumbnail, &Photos::thumbJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadpicturefast, heic12mp_thumbnail_item, &Photos::heic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vipsthumbnail, heic12mp_thumbnail_item, &Photos::heic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadpicturefast, raw_embedded_preview, &Photos::raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vipsthumbnail, raw_embedded_preview, &Photos::raw)->Unit(benchmark::kMillisecond);
BENCHMARK(processStart)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
