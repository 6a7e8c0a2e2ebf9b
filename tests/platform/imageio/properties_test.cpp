#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"

#include "tests/support/CaseName.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QProcess>

#include <cctype>
#include <cmath>

using photofixtures::Gps;
using photofixtures::Photo;

namespace
{

std::shared_ptr<Dictionary> propertiesOf(const QString &path)
{
    const auto source = CGImageSource::createWithFile(FolderItem(path));
    return source ? source->copyPropertiesAtIndex(0) : nullptr;
}

struct FormatCase {
    const char *description;
    const char *fileName;
};

class PropertiesByFormat : public ::testing::TestWithParam<FormatCase>
{
  protected:
    QTemporaryDir dir;
};

} // namespace

TEST_P(PropertiesByFormat, GpsExifTiffAndOrientation)
{
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    if (path.endsWith(QLatin1String(".heic")) && !photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    Photo photo;
    photo.gps = Gps{50.5, 30.25 + 1.0 / 3600.0, QStringLiteral("S"), QStringLiteral("W")};
    photo.userComment = QStringLiteral("Zürich at dusk");
    photo.orientation = 6;
    photo.artist = QStringLiteral("A. Painter");
    photo.copyright = QStringLiteral("(c) 2024");
    photo.dateTimeOriginal = QStringLiteral("2019:06:01 10:11:12");
    QString error;
    ASSERT_TRUE(photofixtures::makePhoto(path, photo, &error)) << error.toStdString();

    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->value(kCGImagePropertyOrientation).toInt(), 6);

    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    ASSERT_TRUE(gps);
    EXPECT_DOUBLE_EQ(gps->value(kCGImagePropertyGPSLatitude).toDouble(), 50.5);
    EXPECT_NEAR(gps->value(kCGImagePropertyGPSLongitude).toDouble(), 30.25 + 1.0 / 3600.0, 1e-9);
    EXPECT_EQ(gps->text(kCGImagePropertyGPSLatitudeRef), QStringLiteral("S"));
    EXPECT_EQ(gps->text(kCGImagePropertyGPSLongitudeRef), QStringLiteral("W"));

    const auto exif = properties->lookupDictionary(kCGImagePropertyExifDictionary);
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->text(kCGImagePropertyExifUserComment), QStringLiteral("Zürich at dusk"));
    EXPECT_EQ(exif->text(kCGImagePropertyExifDateTimeOriginal), QStringLiteral("2019:06:01 10:11:12"));

    const auto tiff = properties->lookupDictionary(kCGImagePropertyTIFFDictionary);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(tiff->text(kCGImagePropertyTIFFArtist), QStringLiteral("A. Painter"));
    EXPECT_EQ(tiff->text(kCGImagePropertyTIFFCopyright), QStringLiteral("(c) 2024"));
}

INSTANTIATE_TEST_SUITE_P(ImageProperties, PropertiesByFormat,
                         ::testing::Values(FormatCase{"jpeg", "photo.jpg"}, FormatCase{"png", "photo.png"},
                                           FormatCase{"tiff", "photo.tif"}, FormatCase{"heic", "photo.heic"}),
                         [](const auto &info) { return caseName(info.param.description); });

TEST(ImageProperties, PhotoWithoutMetadataHasPropertiesButNoDictionaries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(photofixtures::makePhoto(path));
    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->lookupDictionary(kCGImagePropertyGPSDictionary));
    EXPECT_FALSE(properties->lookupDictionary(kCGImagePropertyExifDictionary));
    EXPECT_FALSE(properties->hasKey(kCGImagePropertyOrientation));
    EXPECT_EQ(properties->value(kCGImagePropertyPixelWidth).toInt(), 64);
}

TEST(ImageProperties, RawPhotoGivesItsGps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.dng"));
    ASSERT_TRUE(rawfixtures::writeDng(path));
    QString error;
    Photo tags;
    tags.gps = Gps{48.8566, 2.3522};
    // makePhoto would draw a new picture; write the tags onto the DNG with exiftool directly.
    QProcess exiftool;
    exiftool.start(photofixtures::builtExiftool(),
                   {QStringLiteral("-overwrite_original"), QStringLiteral("-GPSLatitude#=48.8566"),
                    QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude#=2.3522"),
                    QStringLiteral("-GPSLongitudeRef=E"), path});
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    ASSERT_TRUE(gps);
    EXPECT_NEAR(gps->value(kCGImagePropertyGPSLatitude).toDouble(), 48.8566, 1e-6);
    EXPECT_EQ(gps->text(kCGImagePropertyGPSLongitudeRef), QStringLiteral("E"));
}

namespace
{

struct BadFile {
    const char *description;
    const char *fileName;
    QByteArray bytes;
    enum { Bytes, Folder, Missing } make = Bytes;
};

class FilesWithoutProperties : public ::testing::TestWithParam<BadFile>
{
};

QByteArray hugeJpegHeader()
{
    // SOI, then a baseline frame header claiming 65535 x 65535 pixels, then the end.
    QByteArray bytes = QByteArray::fromHex("FFD8FFC0000B08FFFFFFFF01011100FFD9");
    return bytes;
}

QByteArray hugePngHeader()
{
    QByteArray bytes = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
    bytes += QByteArray::fromHex("7FFFFFFF7FFFFFFF0802000000");
    bytes += QByteArray::fromHex("00000000"); // a wrong CRC as well
    return bytes;
}

} // namespace

TEST_P(FilesWithoutProperties, GiveNoPropertiesAndNeverThrow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    if (GetParam().make == BadFile::Folder) {
        ASSERT_TRUE(QDir().mkpath(path));
    } else if (GetParam().make == BadFile::Bytes) {
        ASSERT_TRUE(photofixtures::writeBytes(path, GetParam().bytes));
    }
    EXPECT_FALSE(propertiesOf(path));
}

INSTANTIATE_TEST_SUITE_P(
    ImageProperties, FilesWithoutProperties,
    ::testing::Values(BadFile{"text named jpg", "notes.jpg", "This is not a photo.\n"},
                      BadFile{"zero bytes", "empty.jpg", QByteArray()},
                      BadFile{"folder named jpg", "x.jpg", QByteArray(), BadFile::Folder},
                      BadFile{"random bytes", "noise.heic", QByteArray(4096, '\x5a')},
                      BadFile{"missing file", "missing/none.jpg", QByteArray(), BadFile::Missing}),
    [](const auto &info) { return caseName(info.param.description); });

TEST(ImageProperties, DamagedAndHostileFilesNeverCrash)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.jpg"));
    Photo photo;
    photo.size = QSize(400, 300);
    photo.gps = Gps{10.0, 20.0};
    photo.userComment = QStringLiteral("note");
    ASSERT_TRUE(photofixtures::makePhoto(good, photo));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();

    // Cut at every few bytes through the metadata, then at a few points through the picture.
    for (qsizetype cut = 2; cut < whole.size(); cut += (cut < 2048 ? 7 : 997)) {
        const QString path = dir.filePath(QStringLiteral("cut.jpg"));
        ASSERT_TRUE(photofixtures::writeBytes(path, whole.left(cut)));
        const auto properties = propertiesOf(path);
        if (properties) {
            // Whatever survives must be well formed.
            const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
            if (gps && gps->hasKey(kCGImagePropertyGPSLatitude)) {
                EXPECT_TRUE(std::isfinite(gps->value(kCGImagePropertyGPSLatitude).toDouble()));
            }
        }
    }
    // Flipped bytes in the Exif block.
    QByteArray corrupt = whole;
    for (qsizetype i = 30; i < 400 && i < corrupt.size(); i += 13) {
        corrupt[i] = char(~corrupt[i]);
    }
    ASSERT_TRUE(photofixtures::writeBytes(dir.filePath(QStringLiteral("corrupt.jpg")), corrupt));
    propertiesOf(dir.filePath(QStringLiteral("corrupt.jpg")));

    for (const auto &[name, bytes] :
         {std::pair{"huge.jpg", hugeJpegHeader()}, std::pair{"huge.png", hugePngHeader()}}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(photofixtures::writeBytes(path, bytes));
        propertiesOf(path); // reads no pixels, so the claimed size costs nothing
    }
}

TEST(ImageProperties, OnlyImageZeroExists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(photofixtures::makePhoto(path));
    CGImageSource source(path);
    EXPECT_TRUE(source.copyPropertiesAtIndex(0));
    EXPECT_FALSE(source.copyPropertiesAtIndex(1));
    EXPECT_EQ(source.kind(), imagedecoding::Kind::Png);
    EXPECT_FALSE(CGImageSource::createWithFile(FolderItem()));
}
