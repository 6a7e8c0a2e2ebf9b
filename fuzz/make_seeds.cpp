// Writes the seed corpora of the fuzz targets under the folder given as the only argument, one
// sub-folder per target, from the tests' own fixture makers: small photos of every type with the
// metadata the readers look for, the answers the built bundle's exiftool gives for them, the
// built bundle's Info.plist and a few version texts.
#include "tests/support/DecoderFixtures.h"
#include "tests/support/HeicFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawFixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>

namespace
{

using photofixtures::Gps;
using photofixtures::Photo;

Photo richPhoto()
{
    Photo photo;
    photo.size = QSize(40, 30);
    photo.gps = Gps{48.858222, 2.2945, QStringLiteral("N"), QStringLiteral("W")};
    photo.userComment = QStringLiteral("Seen from the bridge");
    photo.keywords = {QStringLiteral("tower"), QStringLiteral("river")};
    photo.location = QStringLiteral("Quay");
    photo.creatorAddress = QStringLiteral("1 Main Street");
    photo.creatorCity = QStringLiteral("Town");
    photo.creatorCountry = QStringLiteral("Land");
    photo.orientation = 6;
    photo.artist = QStringLiteral("A. Painter");
    photo.copyright = QStringLiteral("(c) A. Painter");
    photo.imageDescription = QStringLiteral("A view");
    photo.dateTimeOriginal = QStringLiteral("2021:06:05 14:03:59");
    photo.dateTimeDigitized = QStringLiteral("2021:06:05 14:04:00");
    return photo;
}

QByteArray smallJpeg()
{
    return decoderfixtures::jpegBytes(photofixtures::halves(16, 12), 70);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return photofixtures::writeBytes(path, bytes);
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const char *target : {"fuzz_properties", "fuzz_decoders", "fuzz_exiftool_output", "fuzz_plist",
                               "fuzz_version_text"}) {
        root.mkpath(QString::fromLatin1(target));
    }
    int failures = 0;
    const auto check = [&failures](bool ok, const QString &what, const QString &why = {}) {
        if (!ok) {
            std::fprintf(stderr, "seed %s not made: %s\n", qPrintable(what), qPrintable(why));
            ++failures;
        }
    };

    // Photos: plain and with metadata, of each type the decoders route, and raw files.
    QStringList photos;
    const QString images = root.filePath(QStringLiteral("fuzz_decoders"));
    QStringList endings = {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif")};
    if (photofixtures::canMakeHeic()) {
        endings << QStringLiteral("heic");
    }
    for (const QString &ending : endings) {
        for (const bool rich : {false, true}) {
            const QString path = images + QStringLiteral("/%1-%2.%3").arg(rich ? "rich" : "plain", ending, ending);
            QString error;
            Photo photo = rich ? richPhoto() : Photo{};
            if (!rich) {
                photo.size = QSize(24, 16);
            }
            if (ending == QLatin1String("png")) {
                photo.keywords.clear(); // IPTC keywords cannot go into a PNG
            }
            check(photofixtures::makePhoto(path, photo, &error), path, error);
            photos << path;
        }
    }
    // A phone's grid of tiles, whose boxes the HEIC decoder reads itself: coloured tiles, and a
    // grid turned by its boxes.
    if (photofixtures::canMakeHeic()) {
        const QString path = images + QStringLiteral("/grid.heic");
        QString error;
        heicfixtures::Options grid;
        grid.tile = 32;
        grid.quality = 50;
        grid.tileColour = {1, false};
        grid.rotation = 1;
        grid.mirror = 0;
        check(heicfixtures::writeGridHeic(path, heicfixtures::photoLike(80, 48, 3), grid, &error), path, error);
        photos << path;
    }
    // LibRaw refuses a raw picture under 22 pixels a side as no raw file, so the seeds are larger.
    for (const auto &[name, options] :
         {std::pair{QStringLiteral("plain.dng"), rawfixtures::DngOptions{32, 24, 1, {}}},
          std::pair{QStringLiteral("turned-preview.dng"), rawfixtures::DngOptions{32, 24, 8, smallJpeg()}}}) {
        const QString path = images + u'/' + name;
        check(rawfixtures::writeDng(path, options), path);
        photos << path;
    }
    // No fixture maker writes a CR3; the raw route for ISO-BMFF files starts from its outline: an
    // ftyp box of the brand "crx " and an empty moov box.
    {
        const QString path = images + QStringLiteral("/outline.cr3");
        check(writeFile(path, decoderfixtures::crxFtyp() + QByteArray::fromHex("00000008") + "moov"), path);
        photos << path;
    }
    const QString properties = root.filePath(QStringLiteral("fuzz_properties"));
    for (const QString &photo : photos) {
        QFile::remove(properties + u'/' + QFileInfo(photo).fileName());
        QFile::copy(photo, properties + u'/' + QFileInfo(photo).fileName());
    }

    // exiftool's answers to the readers' queries for those photos.
    const QStringList queries[] = {
        {QStringLiteral("-api"), QStringLiteral("CoordFormat=%+.6f"), QStringLiteral("-exif:GPSLatitude")},
        {QStringLiteral("-api"), QStringLiteral("CoordFormat=%+.6f"), QStringLiteral("-exif:GPSLongitude")},
        {QStringLiteral("-usercomment")},
        {QStringLiteral("-keywords")},
        {QStringLiteral("-XMP-iptcCore:CreatorAddress")},
        {QStringLiteral("-exif:CreateDate")},
    };
    int answer = 0;
    for (const QString &photo : photos) {
        for (const QStringList &query : queries) {
            QProcess exiftool;
            exiftool.setProcessChannelMode(QProcess::MergedChannels);
            exiftool.start(photofixtures::builtExiftool(),
                           query + QStringList{QStringLiteral("-s"), QStringLiteral("-s"), QStringLiteral("-s"), photo});
            exiftool.waitForFinished(30000);
            const QByteArray output = exiftool.readAll();
            if (!output.isEmpty()) {
                writeFile(root.filePath(QStringLiteral("fuzz_exiftool_output/answer-%1").arg(++answer)), output);
            }
        }
    }
    writeFile(root.filePath(QStringLiteral("fuzz_exiftool_output/warning")),
              "Warning: [minor] Unrecognized MakerNotes - x.jpg\n");

    // The bundle's Info.plist and a few replies of the update server.
    const QString plist = QStringLiteral(ORVANE_TEST_BUNDLE) + QStringLiteral("/Contents/Info.plist");
    const QString plistSeed = root.filePath(QStringLiteral("fuzz_plist/Info.plist"));
    QFile::remove(plistSeed);
    check(QFile::copy(plist, plistSeed), plistSeed);
    int reply = 0;
    for (const char *body : {"2.1.4", "2.1.3\n", " 10.0.0 \r\n", "2.1.3.1", "\xEF\xBB\xBF" "3.0"}) {
        writeFile(root.filePath(QStringLiteral("fuzz_version_text/reply-%1").arg(++reply)), body);
    }

    return failures == 0 ? 0 : 1;
}
