// The readers on files that are not photos although named so, on photos with damaged metadata and
// on coordinates that cannot be positions.
#include "mainwindow/Window1.h"

#include "ShellRecorder.h"
#include "metadata/exiftool.h"
#include "platform/framework/Text.h"
#include "tests/support/HostileFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TestBundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

using photofixtures::Gps;
using photofixtures::Photo;

namespace
{

using hostilefixtures::SpecialFile;

// Creates one special file per case under a photo's name and checks, after the test body, that
// nothing touched it. The recorder exists from construction, so it sees every command line that
// passes through Shell during the test.
class ReadersOnSpecialFiles : public ::testing::TestWithParam<SpecialFile>
{
  protected:
    void SetUp() override
    {
        path = dir.filePath(QString::fromUtf8(GetParam().fileName));
        ASSERT_TRUE(hostilefixtures::makeSpecialFile(path, GetParam().make));
        // The watcher is needed for a FIFO alone, where an open for reading could block until a
        // writer turns up. It starts after the FIFO exists and before any reader runs.
        if (GetParam().make == SpecialFile::Fifo) {
            watcher.emplace(path);
        }
    }
    void TearDown() override
    {
        // Checked here and not in the body so that the count covers all the readers, even when an
        // assertion ended the body early.
        if (watcher) {
            EXPECT_EQ(watcher->readersSeen(), 0) << "something opened the FIFO for reading";
        }
        EXPECT_TRUE(recorder.runs.empty()) << "exiftool was run on a special file";
    }

    TestBundle bundle;
    QTemporaryDir dir;
    QString path;
    std::optional<hostilefixtures::FifoWatcher> watcher;
    ShellRecorder recorder;
};

} // namespace

// The photo is "not an image": the live reader fails (the list then reports the photo
// inaccessible), the others give empty text.
TEST_P(ReadersOnSpecialFiles, TakeThemForNoImageAndNeverOpenThem)
{
    // The readers fail differently: this one throws, while the extended one below returns a record
    // whose fields are all empty.
    EXPECT_THROW(Window1::getgpsinfofromfile(path), std::exception);
    const auto record = Window1::getgpsinfofromfile1(path);
    for (const QString *field : {&record->latitude, &record->longitude, &record->notes, &record->datetaken,
                                 &record->keywords, &record->artist, &record->copyright}) {
        EXPECT_TRUE(field->isEmpty()) << field->toStdString();
    }
    EXPECT_EQ(Window1::getnotes(path), QString());
    EXPECT_EQ(Window1::getorientation(path), QStringLiteral("no"));
    // The details' own queries on the selected photo go through the same runner.
    EXPECT_EQ(exiftool::run(exiftool::commandStart(exiftool::program()), FolderItem(path),
                            QStringLiteral(" -keywords -s -s -s")),
              QString());
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReadersOnSpecialFiles, ::testing::ValuesIn(hostilefixtures::specialFiles()),
                         [](const auto &info) { return caseName(info.param.description); });

namespace
{

// GPS values written exactly with exiv2; the texts both readers make of them.
struct BoundCase {
    const char *description;
    const char *latitude; // rationals
    const char *latitudeRef;
    const char *longitude;
    const char *longitudeRef;
    // Exact text of the live reader's result; an empty string means the coordinate was refused or
    // absent.
    const char *expectedLatitude; // "" for none
    const char *expectedLongitude;
};

class CoordinateBounds : public ::testing::TestWithParam<BoundCase>
{
  protected:
    TestBundle bundle;
    QTemporaryDir dir;
};

} // namespace

// Writes raw rationals and references into a plain JPEG, then reads them back with both readers.
// The live reader judges each coordinate alone, so latitude 91 leaves longitude "10" standing; the
// extended reader then drops both.
TEST_P(CoordinateBounds, OnlyPositionsOnTheGlobeBecomeCoordinateText)
{
    const BoundCase &c = GetParam();
    const QString path = dir.filePath(QStringLiteral("bounds.jpg"));
    ASSERT_TRUE(photofixtures::makePhoto(path));
    QString error;
    ASSERT_TRUE(hostilefixtures::setExif(
        path,
        {QStringLiteral("set Exif.GPSInfo.GPSLatitude Rational ") + QString::fromUtf8(c.latitude),
         QStringLiteral("set Exif.GPSInfo.GPSLatitudeRef ") + QString::fromUtf8(c.latitudeRef),
         QStringLiteral("set Exif.GPSInfo.GPSLongitude Rational ") + QString::fromUtf8(c.longitude),
         QStringLiteral("set Exif.GPSInfo.GPSLongitudeRef ") + QString::fromUtf8(c.longitudeRef)},
        &error))
        << error.toStdString();

    const auto live = Window1::getgpsinfofromfile(path);
    EXPECT_EQ(live->latitude.toStdString(), c.expectedLatitude);
    EXPECT_EQ(live->longitude.toStdString(), c.expectedLongitude);

    // The extended reader makes a position of both coordinates or of neither.
    const bool both = *c.expectedLatitude != '\0' && *c.expectedLongitude != '\0';
    // The expectation is derived from the live one: if either text is empty, both must be empty
    // here.
    const auto extended = Window1::getgpsinfofromfile1(path);
    EXPECT_EQ(extended->latitude.toStdString(), both ? c.expectedLatitude : "");
    EXPECT_EQ(extended->longitude.toStdString(), both ? c.expectedLongitude : "");
}

// Minutes count before the range is checked: 89 degrees and 120 minutes make 89 + 120 / 60 = 91,
// which is refused. The limits themselves are accepted, with S and W turned into a minus sign. A
// rational of 0/0 has no value and gives no text.
INSTANTIATE_TEST_SUITE_P(
    Hostile, CoordinateBounds,
    ::testing::Values(
        BoundCase{"latitude 91 south", "91/1 0/1 0/1", "S", "10/1 0/1 0/1", "E", "", "10"},
        BoundCase{"damaged raw longitude", "45/1 0/1 0/1", "N", "18715/1 0/1 0/1", "W", "45", ""},
        BoundCase{"minutes past the pole", "89/1 120/1 0/1", "N", "1/1 0/1 0/1", "E", "", "1"},
        BoundCase{"the poles and the date line", "90/1 0/1 0/1", "S", "180/1 0/1 0/1", "W", "-90", "-180"},
        BoundCase{"blank block without a fix", "0/0 0/0 0/0", "\"\"", "0/0 0/0 0/0", "\"\"", "", ""}),
    [](const auto &info) { return caseName(info.param.description); });

// Unlike the image route, this route keeps a good longitude beside a refused latitude.
TEST(Hostile, ExiftoolRouteStoresNoCoordinateOffTheGlobe)
{
    TestBundle bundle;
    QTemporaryDir dir;
    // An exiftool MIE file holds Exif that no image reader here opens; it is named like a photo.
    const QString mie = dir.filePath(QStringLiteral("made.mie"));
    QProcess tool;
    // The # after a tag name makes exiftool take the value as a plain number, which lets the
    // latitude 95 be stored as it stands.
    tool.start(bundle.exiftoolPath(),
               {QStringLiteral("-q"), QStringLiteral("-o"), mie, QStringLiteral("-GPSLatitude#=95"),
                QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude#=30.25"),
                QStringLiteral("-GPSLongitudeRef=E")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString path = dir.filePath(QStringLiteral("not a photo.jpg"));
    // The rename also proves that the tool wrote its file, since it fails when there is nothing to
    // rename.
    ASSERT_TRUE(QFile::rename(mie, path));

    const auto record = Window1::getgpsinfofromfile1(path);
    EXPECT_EQ(record->latitude, QString());
    // The text keeps the six decimals and the line break of the tool's output.
    EXPECT_EQ(record->longitude, QStringLiteral("30.250000\n"));
}

namespace
{

struct DamagedCase {
    const char *description;
    const char *fileName;
    // Takes the bytes of a whole photo and returns a damaged copy; the source is left as it was.
    QByteArray (*damage)(const QByteArray &photo);
};

QByteArray brokenExifHeader(const QByteArray &photo)
{
    return hostilefixtures::breakExifTiffHeader(photo);
}

QByteArray brokenIfd0(const QByteArray &photo)
{
    return hostilefixtures::breakExifIfd0(photo);
}

// Adds a compressed text chunk that claims to hold an Exif profile but carries data that does not
// decompress. The first zero byte ends the keyword and the second names the compression method, so
// the chunk is well formed up to its data.
QByteArray badZtxtChunk(const QByteArray &photo)
{
    const QByteArray data = QByteArray("Raw profile type exif") + QByteArray(2, '\0') +
                            QByteArray::fromHex("789c0badc0ffee5a5a5a5a5a5a5a5a5a5a5a");
    return hostilefixtures::insertAfterHeader(photo, hostilefixtures::pngChunk("zTXt", data));
}

class DamagedMetadataInTheDetails : public ::testing::TestWithParam<DamagedCase>
{
};

} // namespace

// The picture decodes, so the photo is no inaccessible one: the details of its row are read and
// what the damage took is simply empty.
TEST_P(DamagedMetadataInTheDetails, IsReadAsAPhotoWithoutThoseFields)
{
    TestBundle bundle;
    QTemporaryDir dir;
    // The source takes the suffix of the case's file, so ztxt.png starts from source.png and the
    // damage meets the format it is written for.
    const QString source = dir.filePath(QStringLiteral("source.") + QFileInfo(GetParam().fileName).suffix());
    Photo photo;
    // Position and note are really present before the damage, so empty fields afterwards come from
    // the damage and not from a photo that had none.
    photo.gps = Gps{50.5, 30.25};
    photo.userComment = QStringLiteral("lost with the metadata");
    ASSERT_TRUE(photofixtures::makePhoto(source, photo));
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    ASSERT_TRUE(photofixtures::writeBytes(path, GetParam().damage(hostilefixtures::readAll(source))));

    std::shared_ptr<filecoord> record;
    // Not throwing is the main point: an exception from this reader marks the photo as
    // inaccessible.
    ASSERT_NO_THROW(record = Window1::getgpsinfofromfile(path));
    EXPECT_TRUE(record->latitude.isEmpty());
    EXPECT_TRUE(record->longitude.isEmpty());
    EXPECT_TRUE(record->notes.isEmpty());

    // The extended reader takes the image route, not the five exiftool queries for non-images.
    ShellRecorder recorder;
    const auto extended = Window1::getgpsinfofromfile1(path);
    // The recorder was created after the first read, so it counts the extended reader's commands
    // alone. One run at most rules out the five queries.
    EXPECT_LE(recorder.runs.size(), 1u);
    EXPECT_TRUE(extended->latitude.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hostile, DamagedMetadataInTheDetails,
                         ::testing::Values(DamagedCase{"jpeg with a broken exif header", "header.jpg",
                                                       brokenExifHeader},
                                           DamagedCase{"jpeg with a broken ifd0", "ifd0.jpg", brokenIfd0},
                                           DamagedCase{"png with bad ztxt data", "ztxt.png", badZtxtChunk}),
                         [](const auto &info) { return caseName(info.param.description); });

// BigTIFF has a different version number and 64-bit offsets, so a check that knows just the
// classic TIFF header would refuse it. The file must be accepted without an exception, with an
// empty latitude.
TEST(Hostile, BigTiffIsReadAsAPhoto)
{
    TestBundle bundle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.tif"));
    ASSERT_TRUE(photofixtures::writeBytes(path, hostilefixtures::bigTiff(40, 30)));
    std::shared_ptr<filecoord> record;
    ASSERT_NO_THROW(record = Window1::getgpsinfofromfile(path));
    EXPECT_TRUE(record->latitude.isEmpty());
}

// A colour profile that cannot be used must not cost the photo its position.
TEST(Hostile, HeicWithABadIccProfileShowsItsPosition)
{
    if (!photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    TestBundle bundle;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.jpg"));
    Photo photo;
    // The magnitude is positive and the reference says south, so the expected latitude is -50.5;
    // east leaves 30.25 positive.
    photo.gps = Gps{50.5, 30.25, QStringLiteral("S"), QStringLiteral("E")};
    ASSERT_TRUE(photofixtures::makePhoto(source, photo));
    const QString picture = dir.filePath(QStringLiteral("icc.jpg"));
    // The profile goes into the JPEG first and the HEIC is encoded from that, so position and
    // profile both have to come through the encoder.
    ASSERT_TRUE(photofixtures::writeBytes(
        picture, hostilefixtures::withIccProfile(hostilefixtures::readAll(source),
                                                 QByteArray::fromHex("00001000") + QByteArray(300, 'x'))));
    const QString path = dir.filePath(QStringLiteral("phone.heic"));
    QString error;
    ASSERT_TRUE(hostilefixtures::encodeHeic(picture, path, &error)) << error.toStdString();

    std::shared_ptr<filecoord> record;
    ASSERT_NO_THROW(record = Window1::getgpsinfofromfile(path));
    EXPECT_EQ(record->latitude, QStringLiteral("-50.5"));
    EXPECT_EQ(record->longitude, QStringLiteral("30.25"));
}
