// Reading the properties of image 0 per photo, beside exiftool reading the GPS position of the same
// files in the same run (the anchor: it is what the system would otherwise run per photo).
#include "bench/Anchored.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/Shell.h"
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawFixtures.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// One file to measure. The name is the suffix shared by the two benchmarks of that file:
// "jpeg_12mp" gives "exiftool_gps/jpeg_12mp" and "properties_of_image0/jpeg_12mp". The ratio is
// found by that text, so both must be built from the same name.
struct Sample {
    const char *name;
    QString path;
};

std::vector<Sample> &samples()
{
    static std::vector<Sample> theSamples;
    return theSamples;
}

// Fills samples() with files in dir, all carrying the same GPS position. Only a JPEG that cannot
// be made gives false and ends the program; a HEIC or DNG that cannot be written is left out and
// the others are still measured.
bool makeSamples(const QTemporaryDir &dir)
{
    photofixtures::Photo photo;
    // exiftoolGps looks for the text 50.4501 in the tool's output, so this latitude, the one
    // written to the DNG below and that check have to change together.
    photo.gps = photofixtures::Gps{50.4501, 30.5234, QStringLiteral("N"), QStringLiteral("E")};
    photo.userComment = QStringLiteral("Benchmark photo");
    photo.orientation = 6;
    photo.dateTimeOriginal = QStringLiteral("2019:06:01 10:11:12");

    photo.size = QSize(4000, 3000); // 12 megapixels
    const QString jpeg = dir.filePath(QStringLiteral("twelve megapixels.jpg"));
    QString error;
    if (!photofixtures::makePhoto(jpeg, photo, &error)) {
        std::fprintf(stderr, "cannot make the JPEG: %s\n", qPrintable(error));
        return false;
    }
    samples().push_back({"jpeg_12mp", jpeg});

    if (photofixtures::canMakeHeic()) {
        // Reading properties does not touch pixels; a smaller picture keeps the set-up short.
        photo.size = QSize(1920, 1440);
        const QString heic = dir.filePath(QStringLiteral("phone.heic"));
        if (photofixtures::makePhoto(heic, photo, &error)) {
            samples().push_back({"heic", heic});
        }
    } else {
        std::fprintf(stderr, "no HEIC encoder here: the HEIC sample is left out\n");
    }

    const QString dng = dir.filePath(QStringLiteral("small.dng"));
    if (rawfixtures::writeDng(dng)) {
        QProcess tag;
        // The "#=" form hands exiftool the plain number without converting it from its printed
        // form, and the reference tags give the hemisphere separately. With -overwrite_original no
        // second copy is left in the folder.
        tag.start(photofixtures::builtExiftool(),
                  {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                   QStringLiteral("-GPSLatitude#=50.4501"), QStringLiteral("-GPSLatitudeRef=N"),
                   QStringLiteral("-GPSLongitude#=30.5234"), QStringLiteral("-GPSLongitudeRef=E"), dng});
        tag.waitForFinished(60000);
        samples().push_back({"dng_small", dng});
    }
    return true;
}

void propertiesOfImage0(benchmark::State &state, const Sample &sample)
{
    // Made before the loop because it records its figure when it is destroyed, after the last
    // iteration. A run ended by SkipWithError records none.
    anchored::Timer timer(state, std::string("properties_of_image0/") + sample.name,
                          std::string("exiftool_gps/") + sample.name);
    for (auto _ : state) {
        // A new source for each iteration, so that creating it is timed along with reading the
        // properties.
        const auto source = CGImageSource::createWithFile(FolderItem(sample.path));
        auto properties = source->copyPropertiesAtIndex(0);
        if (!properties || !properties->lookupDictionary(kCGImagePropertyGPSDictionary)) {
            state.SkipWithError("no GPS properties");
            break;
        }
        benchmark::DoNotOptimize(properties);
    }
}

void exiftoolGps(benchmark::State &state, const Sample &sample)
{
    // Built ahead of the timer, so only running the command counts. The -n option prints decimal
    // degrees; without it the latitude would come out in degrees, minutes and seconds and the
    // check below would fail.
    const QString command = FolderItem(photofixtures::builtExiftool()).shellPath() +
                            QStringLiteral(" -n -GPSLatitude -GPSLongitude ") +
                            FolderItem(sample.path).shellPath();
    anchored::Timer timer(state, std::string("exiftool_gps/") + sample.name);
    for (auto _ : state) {
        Shell shell;
        shell.execute(command);
        if (!shell.result().contains(QStringLiteral("50.4501"))) {
            state.SkipWithError("exiftool gave no latitude");
            break;
        }
        benchmark::DoNotOptimize(shell.result());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QGuiApplication, which picks its platform plugin as it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !makeSamples(dir)) {
        return 1;
    }
    // The anchor of each sample runs first, so that the properties' line carries it and the ratio.
    for (const Sample &sample : samples()) {
        benchmark::RegisterBenchmark((std::string("exiftool_gps/") + sample.name).c_str(), exiftoolGps,
                                     sample)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark((std::string("properties_of_image0/") + sample.name).c_str(),
                                     propertiesOfImage0, sample)
            ->Unit(benchmark::kMicrosecond);
    }
    return anchored::run(argc, argv);
}
