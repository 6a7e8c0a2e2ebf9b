/*
 * Puts photos, raw files, damaged files and special files into a temporary folder and checks what
 * CGImageSource reports about the first image of each. Most tests follow one path: a fixture makes
 * the file, propertiesOf opens it and copies its properties, and the test looks into the GPS, Exif
 * or TIFF dictionary nested in the result. A null result stands for a file that is no image, while
 * an absent key or nested dictionary stands for an image without that value, and the tests keep
 * the two apart. Each test has its own folder, so no files are shared between tests.
 */
#include "platform/imageio/CGImageSource.h"
#include "platform/imageio/ImageProperties.h"

#include "tests/support/CaseName.h"
#include "tests/support/HostileFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QProcess>

#include <cctype>
#include <cmath>
#include <iostream>
#include <optional>

using photofixtures::Gps;
using photofixtures::Photo;

namespace
{

// Null comes back both when no source can be made and when the source has no properties for image
// 0, so a test that expects null does not tell which step refused the file.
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
    // GoogleTest builds a new fixture object for each case, so each format gets a fresh folder,
    // removed together with the fixture.
    QTemporaryDir dir;
};

} // namespace

// The same tags go into each container and the same values must come back, whichever format
// carried them.
TEST_P(PropertiesByFormat, GpsExifTiffAndOrientation)
{
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    // A machine may lack the encoder, so the case is skipped rather than failed. The test must
    // come before makePhoto, which is asserted to succeed.
    if (path.endsWith(QLatin1String(".heic")) && !photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    Photo photo;
    // The longitude is 30 degrees, 15 minutes and 1 second. A reader that dropped the second would
    // be off by about 0.00028, far outside the 1e-9 allowed below.
    photo.gps = Gps{50.5, 30.25 + 1.0 / 3600.0, QStringLiteral("S"), QStringLiteral("W")};
    // The ü lies outside ASCII, so the comment also tests the text encoding in both directions.
    photo.userComment = QStringLiteral("Zürich at dusk");
    // A value other than the upright 1, which could also turn up as a mere default.
    photo.orientation = 6;
    photo.artist = QStringLiteral("A. Painter");
    photo.copyright = QStringLiteral("(c) 2024");
    photo.dateTimeOriginal = QStringLiteral("2019:06:01 10:11:12");
    QString error;
    ASSERT_TRUE(photofixtures::makePhoto(path, photo, &error)) << error.toStdString();

    const auto properties = propertiesOf(path);
    // The pointer is used at once, so null has to end the test here; EXPECT_TRUE would carry on
    // into the null. The nested dictionaries below are guarded in the same way.
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->value(kCGImagePropertyOrientation).toInt(), 6);

    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    ASSERT_TRUE(gps);
    // The number stays positive for a southern latitude; only the reference letter tells the
    // hemisphere. 50.5 has an exact binary form and is compared almost bit for bit, while 1/3600
    // has none, so the longitude gets a tolerance.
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

// caseName makes the test name from the description, and GoogleTest wants names unique within a
// suite, so two rows must not share a description.
INSTANTIATE_TEST_SUITE_P(ImageProperties, PropertiesByFormat,
                         ::testing::Values(FormatCase{"jpeg", "photo.jpg"}, FormatCase{"png", "photo.png"},
                                           FormatCase{"tiff", "photo.tif"}, FormatCase{"heic", "photo.heic"}),
                         [](const auto &info) { return caseName(info.param.description); });

// Without tags the nested dictionaries are absent rather than empty, and orientation has no key
// rather than a default of 1, so a caller can tell "not set" from "upright".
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
    // The width comes from the picture and not from a tag, so it is there even now; 64 is what
    // makePhoto draws when no size is given.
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
    // The # after a tag name makes exiftool take the number as given, without its usual
    // conversion. The arguments go to the process as a list, with no shell between, so # needs no
    // quoting. -overwrite_original keeps exiftool from leaving a backup copy beside the file.
    exiftool.start(photofixtures::builtExiftool(),
                   {QStringLiteral("-overwrite_original"), QStringLiteral("-GPSLatitude#=48.8566"),
                    QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude#=2.3522"),
                    QStringLiteral("-GPSLongitudeRef=E"), path});
    // The process runs beside the test, so reading earlier could find the DNG without its tags.
    // The wait also returns false when exiftool could not be started, which ends the test here.
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    ASSERT_TRUE(gps);
    // A millionth of a degree is about 11 cm on the ground, which leaves room for rounding when
    // the degrees are stored as rationals.
    EXPECT_NEAR(gps->value(kCGImagePropertyGPSLatitude).toDouble(), 48.8566, 1e-6);
    EXPECT_EQ(gps->text(kCGImagePropertyGPSLongitudeRef), QStringLiteral("E"));
}

namespace
{

struct BadFile {
    const char *description;
    const char *fileName;
    QByteArray bytes;
    // Tells what to put at the path: the bytes, a folder or nothing. Rows that leave it out get
    // Bytes, so a row with an empty array still makes a file, one of zero length.
    enum { Bytes, Folder, Missing } make = Bytes;
};

class FilesWithoutProperties : public ::testing::TestWithParam<BadFile>
{
};

// Seventeen bytes without picture data. A reader that set memory aside for the claimed size would
// ask for about 4.3 billion pixels.
QByteArray hugeJpegHeader()
{
    // SOI, then a baseline frame header claiming 65535 x 65535 pixels, then the end.
    QByteArray bytes = QByteArray::fromHex("FFD8FFC0000B08FFFFFFFF01011100FFD9");
    return bytes;
}

// The PNG counterpart of hugeJpegHeader: the file ends with its header chunk, so no picture data
// backs the size it claims.
QByteArray hugePngHeader()
{
    QByteArray bytes = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
    bytes += QByteArray::fromHex("7FFFFFFF7FFFFFFF0802000000");
    bytes += QByteArray::fromHex("00000000"); // a wrong CRC as well
    return bytes;
}

} // namespace

// Nothing here catches exceptions, because GoogleTest itself fails a case when one escapes from
// propertiesOf.
TEST_P(FilesWithoutProperties, GiveNoPropertiesAndNeverThrow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    // Missing falls through both branches, so neither the file nor the folder it is named in
    // exists.
    if (GetParam().make == BadFile::Folder) {
        ASSERT_TRUE(QDir().mkpath(path));
    } else if (GetParam().make == BadFile::Bytes) {
        ASSERT_TRUE(photofixtures::writeBytes(path, GetParam().bytes));
    }
    EXPECT_FALSE(propertiesOf(path));
}

// The names end like photos while the contents are none, so an extension alone must not be enough.
// The "random" bytes are one value repeated 4096 times, which gives the same input on each run.
INSTANTIATE_TEST_SUITE_P(
    ImageProperties, FilesWithoutProperties,
    ::testing::Values(BadFile{"text named jpg", "notes.jpg", "This is not a photo.\n"},
                      BadFile{"zero bytes", "empty.jpg", QByteArray()},
                      BadFile{"folder named jpg", "x.jpg", QByteArray(), BadFile::Folder},
                      BadFile{"random bytes", "noise.heic", QByteArray(4096, '\x5a')},
                      BadFile{"missing file", "missing/none.jpg", QByteArray(), BadFile::Missing}),
    [](const auto &info) { return caseName(info.param.description); });

// Most reads here pass simply by coming back. How much a damaged file still yields is left open,
// so a null result is accepted and checks apply only where a value exists.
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
        // The first cut leaves 2 bytes, the next 9, then 16, in steps of 7 up to 2053; from there
        // the step is 997, giving 3050 and so on. Both steps are odd, so the cuts fall at shifting
        // places within two-byte and four-byte fields.
        const QString path = dir.filePath(QStringLiteral("cut.jpg"));
        ASSERT_TRUE(photofixtures::writeBytes(path, whole.left(cut)));
        const auto properties = propertiesOf(path);
        if (properties) {
            // Whatever survives must be well formed.
            const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
            if (gps && gps->hasKey(kCGImagePropertyGPSLatitude)) {
                // A rational with a zero denominator would turn into infinity or NaN, and hasKey
                // alone would not show it.
                EXPECT_TRUE(std::isfinite(gps->value(kCGImagePropertyGPSLatitude).toDouble()));
            }
        }
    }
    // Flipped bytes in the Exif block.
    QByteArray corrupt = whole;
    // Touches bytes 30, 43, 56 and so on up to 394, at most 29 of them; the second condition keeps
    // the index inside a shorter file. Inverting all bits changes a byte whatever it held.
    for (qsizetype i = 30; i < 400 && i < corrupt.size(); i += 13) {
        corrupt[i] = char(~corrupt[i]);
    }
    ASSERT_TRUE(photofixtures::writeBytes(dir.filePath(QStringLiteral("corrupt.jpg")), corrupt));
    propertiesOf(dir.filePath(QStringLiteral("corrupt.jpg")));

    // std::pair stores both names as const char *, so the two elements share one type and the
    // braced list can be deduced.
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
    // Made directly because propertiesOf hands back only the dictionary, and this test also asks
    // the source for a second index and for its kind.
    CGImageSource source(path);
    EXPECT_TRUE(source.copyPropertiesAtIndex(0));
    EXPECT_FALSE(source.copyPropertiesAtIndex(1));
    EXPECT_EQ(source.kind(), imagedecoding::Kind::Png);
    // An item without a path gives no source at all, which is the case propertiesOf checks for
    // before it asks for properties.
    EXPECT_FALSE(CGImageSource::createWithFile(FolderItem()));
}

namespace
{

using hostilefixtures::SpecialFile;

class SpecialFiles : public ::testing::TestWithParam<SpecialFile>
{
};

} // namespace

// A FIFO blocks whoever opens it for reading until a writer comes; a device never ends. Neither is
// a photo, whatever its name, and neither may be opened.
TEST_P(SpecialFiles, AreNoImagesAndAreNeverOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    ASSERT_TRUE(hostilefixtures::makeSpecialFile(path, GetParam().make));
    std::optional<hostilefixtures::FifoWatcher> watcher;
    if (GetParam().make == SpecialFile::Fifo) {
        // Has to be in place before the read below, or an open during that read would go
        // uncounted.
        watcher.emplace(path);
    }
    EXPECT_FALSE(propertiesOf(path));
    if (watcher) {
        // The null result alone would not prove that the FIFO stayed closed, since a reader could
        // open it, find nothing and still return null. The other special files are judged by the
        // result only.
        EXPECT_EQ(watcher->readersSeen(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ImageProperties, SpecialFiles, ::testing::ValuesIn(hostilefixtures::specialFiles()),
                         [](const auto &info) { return caseName(info.param.description); });

namespace
{

// The GPS rationals as exiv2 writes them, unchanged, and the unsigned degrees they stand for;
// none when the coordinate has no value.
struct RationalCase {
    const char *description;
    // Degrees, minutes and seconds, each as numerator/denominator, parted by spaces; the text goes
    // unchanged into the setExif commands.
    const char *rationals;
    std::optional<double> degrees;
};

class GpsRationals : public ::testing::TestWithParam<RationalCase>
{
};

} // namespace

// Latitude and longitude get the same rationals, so each row tests both coordinates.
TEST_P(GpsRationals, AreUnsignedAndAnUnsetDegreeIsNoValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gps.jpg"));
    ASSERT_TRUE(photofixtures::makePhoto(path));
    const QString rationals = QString::fromUtf8(GetParam().rationals);
    QString error;
    ASSERT_TRUE(
        hostilefixtures::setExif(path,
                                 {QStringLiteral("set Exif.GPSInfo.GPSLatitude Rational ") + rationals,
                                  QStringLiteral("set Exif.GPSInfo.GPSLatitudeRef N"),
                                  QStringLiteral("set Exif.GPSInfo.GPSLongitude Rational ") + rationals,
                                  QStringLiteral("set Exif.GPSInfo.GPSLongitudeRef E")},
                                 &error))
        << error.toStdString();

    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    // Expected even in rows without a value, where the letters N and E were still written; only
    // the two coordinate keys may be missing.
    ASSERT_TRUE(gps);
    for (const QString &key : {kCGImagePropertyGPSLatitude, kCGImagePropertyGPSLongitude}) {
        if (GetParam().degrees) {
            ASSERT_TRUE(gps->hasKey(key)) << key.toStdString();
            EXPECT_NEAR(gps->value(key).toDouble(), *GetParam().degrees, 1e-9) << key.toStdString();
        } else {
            // The key must be absent and not hold 0.0, because zero is a real coordinate, as the
            // last row of the table shows.
            EXPECT_FALSE(gps->hasKey(key)) << key.toStdString();
        }
    }
}

// 2564660003/100000000 is 25.64660003 seconds, but its numerator exceeds 2147483647; taken as a
// signed 32-bit number it would be -1730307293, or about -17.3 seconds. Minutes or seconds of 0/0
// count as zero, so 10/1 0/0 0/0 is 10 degrees. Degrees with a zero denominator leave no value at
// all, so 0/0 30/1 0/1 does not become half a degree.
INSTANTIATE_TEST_SUITE_P(
    ImageProperties, GpsRationals,
    ::testing::Values(RationalCase{"phone seconds past two to the 31st", "50/1 30/1 2564660003/100000000",
                                   50.0 + 30.0 / 60.0 + 25.64660003 / 3600.0},
                      RationalCase{"seconds near the top of 32 bits", "12/1 0/1 4000000000/100000000",
                                   12.0 + 40.0 / 3600.0},
                      RationalCase{"degrees past two to the 31st", "4200000000/100000000 6/1 0/1", 42.1},
                      RationalCase{"unset minutes and seconds count as zero", "10/1 0/0 0/0", 10.0},
                      RationalCase{"blank block without a fix", "0/0 0/0 0/0", std::nullopt},
                      RationalCase{"unset degrees with minutes", "0/0 30/1 0/1", std::nullopt},
                      RationalCase{"degrees divided by zero", "5/0 0/1 0/1", std::nullopt},
                      RationalCase{"zero degrees are a value", "0/1 0/1 0/1", 0.0}),
    [](const auto &info) { return caseName(info.param.description); });

// Unlike the blank row in the table above, the reference letters are empty too and a status is
// set. A GPS dictionary still comes back, so its presence alone does not mean that the photo has a
// position.
TEST(ImageProperties, BlankGpsBlockOfACameraWithoutAFixHasNoPosition)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nofix.jpg"));
    ASSERT_TRUE(photofixtures::makePhoto(path));
    QString error;
    ASSERT_TRUE(
        hostilefixtures::setExif(path,
                                 {QStringLiteral("set Exif.GPSInfo.GPSLatitude Rational 0/0 0/0 0/0"),
                                  QStringLiteral("set Exif.GPSInfo.GPSLatitudeRef Ascii \"\""),
                                  QStringLiteral("set Exif.GPSInfo.GPSLongitude Rational 0/0 0/0 0/0"),
                                  QStringLiteral("set Exif.GPSInfo.GPSLongitudeRef Ascii \"\""),
                                  QStringLiteral("set Exif.GPSInfo.GPSStatus V")},
                                 &error))
        << error.toStdString();
    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    ASSERT_TRUE(gps);
    EXPECT_FALSE(gps->hasKey(kCGImagePropertyGPSLatitude));
    EXPECT_FALSE(gps->hasKey(kCGImagePropertyGPSLongitude));
}

namespace
{

// A photo whose picture decodes but whose metadata is damaged, with the size of its picture.
struct DamagedCase {
    const char *description;
    const char *fileName;
    // Returns the bytes of the damaged file and may use dir for working files. An empty array
    // means failure, with the reason, if one is known, in error.
    QByteArray (*make)(const QString &dir, QString *error);
    QSize size;
};

// DamagedMetadata looks for the latitude and the comment set here and must not find them, while
// the size must survive. The 64 x 48 is repeated in the table of cases, so the two change
// together.
Photo taggedPhoto()
{
    Photo photo;
    photo.size = QSize(64, 48);
    photo.gps = Gps{50.5, 30.25};
    photo.userComment = QStringLiteral("lost with the metadata");
    return photo;
}

// Goes through a file because makePhoto writes to a path, and the extension in name decides what
// kind of photo is made. Returns an empty array on failure.
QByteArray tagged(const QString &dir, const char *name, QString *error)
{
    const QString path = QDir(dir).filePath(QString::fromUtf8(name));
    if (!photofixtures::makePhoto(path, taggedPhoto(), error)) {
        return {};
    }
    return hostilefixtures::readAll(path);
}

// The TIFF header tells the byte order and where the first directory starts, so without it the
// tags cannot be found, while the picture data lies outside that block.
QByteArray jpegWithBrokenExifHeader(const QString &dir, QString *error)
{
    return hostilefixtures::breakExifTiffHeader(tagged(dir, "source.jpg", error));
}

// Also supplies the source picture for heicWithBrokenIfd0.
QByteArray jpegWithBrokenIfd0(const QString &dir, QString *error)
{
    return hostilefixtures::breakExifIfd0(tagged(dir, "source.jpg", error));
}

// The unnamed parameters only keep the signature that DamagedCase::make needs, since no working
// file is written. The size must match the bigtiff row in the table.
QByteArray bigTiff(const QString &, QString *)
{
    return hostilefixtures::bigTiff(40, 30);
}

QByteArray pngWithBadExifChecksum(const QString &dir, QString *error)
{
    QByteArray png = tagged(dir, "source.png", error);
    const qsizetype at = hostilefixtures::pngChunkOffset(png, "eXIf");
    if (at < 0) {
        *error = QStringLiteral("no eXIf chunk");
        return {};
    }
    // A PNG chunk is a four-byte length with the high byte first, a four-byte type, the data and a
    // four-byte checksum. The two low bytes are enough for data under 65536 bytes: 01 2C gives 256
    // + 44 = 300. quint8 keeps bytes of 80 hex and above from turning negative.
    const qsizetype length = qsizetype(quint8(png[at + 3])) | (qsizetype(quint8(png[at + 2])) << 8);
    const qsizetype crc = at + 8 + length;
    // The checksum follows the 8 bytes of length and type and the data, so a chunk at 33 with 300
    // bytes has it at 341. Inverting one byte makes it wrong for certain and leaves the Exif data
    // itself whole.
    png[crc] = char(~png[crc]);
    return png;
}

// The source keeps its own tags untouched and only gains a bad chunk, yet the table expects those
// tags to be gone: one unreadable chunk costs the metadata, not the picture. In the chunk, the
// first zero byte ends the keyword and the second names the compression method.
QByteArray pngWithBadZtxt(const QString &dir, QString *error)
{
    const QByteArray png = tagged(dir, "source.png", error);
    // A "Raw profile type exif" chunk whose deflate stream is noise.
    const QByteArray data = QByteArray("Raw profile type exif") + QByteArray(1, '\0') + QByteArray(1, '\0') +
                            QByteArray::fromHex("789c0badc0ffee5a5a5a5a5a5a5a5a5a5a5a");
    return hostilefixtures::insertAfterHeader(png, hostilefixtures::pngChunk("zTXt", data));
}

// The damage is done to the JPEG before encoding, so the case relies on encodeHeic carrying the
// broken block over as it is.
QByteArray heicWithBrokenIfd0(const QString &dir, QString *error)
{
    const QString jpeg = QDir(dir).filePath(QStringLiteral("broken.jpg"));
    if (!photofixtures::writeBytes(jpeg, jpegWithBrokenIfd0(dir, error))) {
        return {};
    }
    const QString heic = QDir(dir).filePath(QStringLiteral("made.heic"));
    if (!hostilefixtures::encodeHeic(jpeg, heic, error)) {
        return {};
    }
    return hostilefixtures::readAll(heic);
}

class DamagedMetadata : public ::testing::TestWithParam<DamagedCase>
{
};

} // namespace

TEST_P(DamagedMetadata, IsStillAnImageWithoutTheDamagedFields)
{
    if (QString::fromUtf8(GetParam().fileName).endsWith(QLatin1String(".heic")) &&
        !photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    QTemporaryDir dir;
    QString error;
    const QByteArray bytes = GetParam().make(dir.path(), &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    ASSERT_TRUE(photofixtures::writeBytes(path, bytes));
    // Checks the fixture before the reader: had the damage reached the picture as well, the
    // results below would say nothing about metadata alone.
    ASSERT_TRUE(imagedecoding::decodeFull(path)) << "the fixture's picture must decode";

    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->lookup(kCGImagePropertyPixelWidth).toInt(), GetParam().size.width());
    EXPECT_EQ(properties->lookup(kCGImagePropertyPixelHeight).toInt(), GetParam().size.height());
    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    // The damage may cost one field or the whole block, so a missing dictionary and a dictionary
    // without the key both pass.
    EXPECT_FALSE(gps && gps->hasKey(kCGImagePropertyGPSLatitude));
    const auto exif = properties->lookupDictionary(kCGImagePropertyExifDictionary);
    EXPECT_FALSE(exif && exif->hasKey(kCGImagePropertyExifUserComment));
}

INSTANTIATE_TEST_SUITE_P(
    ImageProperties, DamagedMetadata,
    ::testing::Values(
        DamagedCase{"jpeg with a broken exif header", "header.jpg", jpegWithBrokenExifHeader, {64, 48}},
        DamagedCase{"jpeg with a broken ifd0", "ifd0.jpg", jpegWithBrokenIfd0, {64, 48}},
        DamagedCase{"bigtiff", "big.tif", bigTiff, {40, 30}},
        DamagedCase{"png with a bad chunk checksum", "crc.png", pngWithBadExifChecksum, {64, 48}},
        DamagedCase{"png with bad ztxt data", "ztxt.png", pngWithBadZtxt, {64, 48}},
        DamagedCase{"heic with a broken ifd0", "ifd0.heic", heicWithBrokenIfd0, {64, 48}}),
    [](const auto &info) { return caseName(info.param.description); });

// A failed parse leaves by another path than a good one, and a file could stay open there, so the
// broken photo is read many times over.
TEST(ImageProperties, BrokenHeicExifLeaksNoDescriptors)
{
    if (!photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    QTemporaryDir dir;
    QString error;
    const QByteArray bytes = heicWithBrokenIfd0(dir.path(), &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("phone.heic"));
    ASSERT_TRUE(photofixtures::writeBytes(path, bytes));

    propertiesOf(path); // libraries open what they keep for the life of the process
    const int before = hostilefixtures::openDescriptors();
    for (int i = 0; i < 200; ++i) {
        propertiesOf(path);
    }
    const int after = hostilefixtures::openDescriptors();
    std::cout << "descriptors open before 200 reads: " << before << ", after: " << after << '\n';
    // Asks for equality because one descriptor left open per read would already give 200 more than
    // before.
    EXPECT_EQ(after, before);
}

// exiv2 gives up on the whole file over a profile it cannot parse; the Exif block beside it is
// sound and is still read.
TEST(ImageProperties, HeicWithABadIccProfileKeepsItsExif)
{
    if (!photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    QTemporaryDir dir;
    QString error;
    const QByteArray jpeg = tagged(dir.path(), "source.jpg", &error);
    ASSERT_FALSE(jpeg.isEmpty()) << error.toStdString();
    const QString picture = dir.filePath(QStringLiteral("icc.jpg"));
    // The profile is four bytes followed by 300 letters x, so it has no usable content, while the
    // Exif block from tagged stays as it was.
    ASSERT_TRUE(photofixtures::writeBytes(
        picture,
        hostilefixtures::withIccProfile(jpeg, QByteArray::fromHex("00001000") + QByteArray(300, 'x'))));
    const QString path = dir.filePath(QStringLiteral("icc.heic"));
    ASSERT_TRUE(hostilefixtures::encodeHeic(picture, path, &error)) << error.toStdString();
    ASSERT_TRUE(imagedecoding::decodeFull(path));

    const auto properties = propertiesOf(path);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->lookup(kCGImagePropertyPixelWidth).toInt(), 64);
    const auto gps = properties->lookupDictionary(kCGImagePropertyGPSDictionary);
    ASSERT_TRUE(gps);
    // The reverse of DamagedMetadata: the damage lies outside the Exif block, so here losing the
    // latitude set in taggedPhoto would be a failure.
    EXPECT_DOUBLE_EQ(gps->value(kCGImagePropertyGPSLatitude).toDouble(), 50.5);
}
