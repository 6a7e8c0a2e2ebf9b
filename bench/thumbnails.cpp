// The list thumbnail (loadpicturefast) of the photo types that matter for speed, beside libvips
// making a 144-pixel thumbnail of the same file in the same process (vips_thumbnail, the call behind
// vipsthumbnail, with its cache off, since the list caches nothing either).
//
// The photos are made to decode like camera photos: texture, noise and hard edges; a smooth
// gradient compresses and decodes far faster than a photo of the same size. Where the two do
// different work, the ratio line says so: a camera JPEG's Exif thumbnail is used as it stands while
// libvips decodes the picture itself, and a raw's embedded preview is used while libvips reads the
// DNG as a plain TIFF of the sensor data.
#include "bench/VipsAnchor.h" // before Qt

#include "bench/Anchored.h"
#include "mainwindow/Window1.h"
#include "platform/framework/Picture.h"
#include "tests/support/DecoderFixtures.h"
#include "tests/support/RawFixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace
{

// A photo-like picture: a sky-to-ground gradient with a fine texture, sensor noise on every pixel,
// and hard-edged shapes, so that the compressed file is as busy as a real one.
QImage photoLike(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double v = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w;
            const double texture = 18.0 * std::sin(x * 0.21 + 3.0 * std::sin(y * 0.013)) *
                                   std::cos(y * 0.17 + 2.0 * std::sin(x * 0.011));
            const int noise = int(random.bounded(25u)) - 12;
            const int r = int(60 + 140 * v + 30 * u + texture) + noise;
            const int g = int(110 + 70 * v - 20 * u + texture * 0.8) + noise;
            const int b = int(200 - 150 * v + texture * 0.6) + noise;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 400; ++i) {
        const QColor colour = QColor::fromRgb(random.generate() | 0xff000000u);
        const int x = int(random.bounded(quint32(w))), y = int(random.bounded(quint32(h)));
        const int size = 8 + int(random.bounded(quint32(std::max(16, w / 12))));
        painter.setPen(QPen(colour.darker(150), 1 + int(random.bounded(4u))));
        painter.setBrush(colour);
        (i % 2) ? painter.drawRect(x, y, size, size * 2 / 3) : painter.drawEllipse(x, y, size, size);
    }
    return image;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The photos, made once per run.
struct Photos {
    QTemporaryDir dir;
    QString plainJpeg, thumbJpeg, heic, raw;

    Photos()
    {
        const QString exiftool = QStringLiteral(ORVANE_TEST_BUNDLE) + "/Contents/Resources/exiftool/exiftool";
        const QImage big = photoLike(6000, 4000, 1); // 24 megapixels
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
        photoLike(4032, 3024, 2).save(heicSource, "PNG");
        run("heif-enc", {"-q", "80", "-t", "320", "-o", heic, heicSource});
        // A raw with an embedded 1620 x 1080 preview, as cameras write them.
        raw = dir.filePath("camera.dng");
        rawfixtures::writeDng(raw, {3000, 2000, 1, decoderfixtures::jpegBytes(photoLike(1620, 1080, 3), 85)});
    }
};

Photos &photos()
{
    static Photos made;
    return made;
}

// The list thumbnail, beside libvips making one of the same file (the anchor).
void loadpicturefast(benchmark::State &state, QString Photos::*which, const char *name, const char *note)
{
    const QString path = photos().*which;
    if (!QFile::exists(path)) {
        state.SkipWithError("fixture could not be made");
        return;
    }
    anchored::Timer timer(state, std::string("loadpicturefast/") + name, std::string("libvips/") + name,
                          note);
    for (auto _ : state) {
        auto picture = Window1::loadpicturefast(path);
        benchmark::DoNotOptimize(picture);
    }
}

void libvips(benchmark::State &state, QString Photos::*which, const char *name)
{
    const QByteArray path = QFile::encodeName(photos().*which);
    if (!vipsanchor::thumbnail(path.constData())) {
        vips_error_clear();
        state.SkipWithError("libvips cannot read this file");
        return;
    }
    anchored::Timer timer(state, std::string("libvips/") + name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vipsanchor::thumbnail(path.constData()));
    }
}

// The anchor runs first, so that each thumbnail's own line carries the anchor and the ratio.
#define THUMBNAIL_CASE(name, member, note)                                                                   \
    BENCHMARK_CAPTURE(libvips, name, member, #name)->Unit(benchmark::kMillisecond);                          \
    BENCHMARK_CAPTURE(loadpicturefast, name, member, #name, note)->Unit(benchmark::kMillisecond);

THUMBNAIL_CASE(jpeg24mp_plain, &Photos::plainJpeg, "")
THUMBNAIL_CASE(jpeg24mp_exif_thumbnail, &Photos::thumbJpeg,
               "different work: Orvane uses the Exif thumbnail, libvips decodes the picture")
THUMBNAIL_CASE(heic12mp_thumbnail_item, &Photos::heic, "")
THUMBNAIL_CASE(raw_embedded_preview, &Photos::raw,
               "different work: Orvane uses the embedded preview, libvips reads the DNG as a TIFF")

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    if (VIPS_INIT(argv[0]) != 0) {
        return 1;
    }
    vips_cache_set_max(0);
    return anchored::run(argc, argv);
}
