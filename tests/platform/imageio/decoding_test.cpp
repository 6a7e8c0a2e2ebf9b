/*
 * Writes picture files of many kinds, decodes them and checks the size, a telling pixel or the
 * error. decodeFull() and decodeThumbnail() return a result that tests as true when it holds an
 * image and carries an error text otherwise; the last thumbnail argument says whether one may be
 * made when the file stores none. Fixtures use colour to show the route: a red left half for the
 * picture itself, plain green for an embedded preview. Files live in the fixture's temporary
 * directory, and some tests skip when the machine cannot make what they need.
 */
#include "platform/imageio/HeifDecoding.h"
#include "platform/imageio/ImageDecoding.h"
#include "platform/imageio/RawDecoding.h"
#include "tests/support/AsNobody.h"
#include "tests/support/CaseName.h"
#include "tests/support/DecoderFixtures.h"
#include "tests/support/HeicFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawFixtures.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <functional>

using imagedecoding::decodeFull;
using imagedecoding::decodeThumbnail;
using photofixtures::halves;
using photofixtures::reddish;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A valid PNG header that claims a picture far too large to decode.
QByteArray hugePng()
{
    using decoderfixtures::pngChunk;
    // Ten thousand million pixels would take 40 GB at four bytes each, while the file carries 64
    // data bytes; the decoder has to refuse before it reserves the memory.
    return decoderfixtures::pngHead(100000, 100000, 8, 2) + pngChunk("IDAT", QByteArray(64, '\0')) +
           pngChunk("IEND", {});
}

// Describes a HEIC that can state a turn in two ways, by its boxes and by Exif, so tests can set
// each alone or both together.
struct HeicSpec
{
    int width = 64;
    int height = 48;
    heif_orientation boxes = heif_orientation_normal;
    int exifOrientation = 0; // 0: no Exif
    int thumbnail = 0;       // longer side of a thumbnail item, 0: none
};

// The halves picture as a HEIC; false when no HEVC encoder is available here.
bool writeHeic(const QString &path, const HeicSpec &spec)
{
    return heicfixtures::writeSingleHeic(path, halves(spec.width, spec.height),
                                         {90, int(spec.boxes), spec.exifOrientation, spec.thumbnail});
}

class Decoding : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
};

// ---- Sizes per type ---------------------------------------------------------------------------

struct SizeCase
{
    const char *description;
    // Returns false when the fixture cannot be made, for example without an encoder; the test then
    // skips instead of failing.
    std::function<bool(const QString &)> make;
    const char *name;
    QSize full;
    QSize thumb144;
};

void PrintTo(const SizeCase &c, std::ostream *out)
{
    *out << c.description;
}

class DecodedSizes : public Decoding, public ::testing::WithParamInterface<SizeCase>
{};

TEST_P(DecodedSizes, FullImageAndThumbnailFitTheirSizes)
{
    const SizeCase &c = GetParam();
    const QString path = file(QString::fromUtf8(c.name));
    if (!c.make(path)) {
        GTEST_SKIP() << "this machine cannot make the fixture";
    }
    const auto full = decodeFull(path);
    ASSERT_TRUE(full) << full.error.toStdString();
    EXPECT_EQ(full.image.size(), c.full);
    const auto thumb = decodeThumbnail(path, 144, true);
    ASSERT_TRUE(thumb) << thumb.error.toStdString();
    EXPECT_EQ(thumb.image.size(), c.thumb144);
    // Two pixels from the left edge the picture is red; a mirrored thumbnail or one turned half
    // round would show the other half here.
    EXPECT_TRUE(reddish(thumb.image.pixel(2, thumb.image.height() / 2))) << "left stays left";
}

// 144 / 800 is 0.18, so 800 x 600 gives 144 x 108. The 64 x 48 DNG is decoded at half size and
// stays 32 x 24, because a picture already within the limit is not enlarged.
INSTANTIATE_TEST_SUITE_P(
    Types, DecodedSizes,
    ::testing::Values(
        SizeCase{"JPEG scaled on decoding", [](const QString &p) { return halves(800, 600).save(p, "JPEG", 90); },
                 "photo.jpg", {800, 600}, {144, 108}},
        SizeCase{"portrait PNG", [](const QString &p) { return halves(300, 400).save(p, "PNG"); }, "tall.png",
                 {300, 400}, {108, 144}},
        SizeCase{"TIFF", [](const QString &p) { return halves(200, 100).save(p, "TIFF"); }, "scan.tiff",
                 {200, 100}, {144, 72}},
        SizeCase{"small picture is not enlarged", [](const QString &p) { return halves(100, 50).save(p, "PNG"); },
                 "small.png", {100, 50}, {100, 50}},
        SizeCase{"PNG named .jpg is read by content", [](const QString &p) { return halves(288, 216).save(p, "PNG"); },
                 "misnamed.jpg", {288, 216}, {144, 108}},
        SizeCase{"DNG, half-size decode", [](const QString &p) { return rawfixtures::writeDng(p); }, "raw.dng",
                 {64, 48}, {32, 24}},
        SizeCase{"DNG named .orf", [](const QString &p) { return rawfixtures::writeDng(p, {320, 240, 1, {}}); },
                 "raw.orf", {320, 240}, {144, 108}},
        SizeCase{"HEIC with a thumbnail item",
                 [](const QString &p) { return writeHeic(p, {640, 480, heif_orientation_normal, 0, 320}); },
                 "phone.heic", {640, 480}, {144, 108}},
        SizeCase{"HEIC without a thumbnail item",
                 [](const QString &p) { return writeHeic(p, {200, 150, heif_orientation_normal, 0, 0}); },
                 "plain.heic", {200, 150}, {144, 108}}),
    [](const ::testing::TestParamInfo<SizeCase> &info) { return caseName(info.param.description); });

TEST_F(Decoding, JpegExifThumbnailServesTheThumbnail)
{
    const QString photo = file("camera.jpg");
    ASSERT_TRUE(halves(1600, 1200).save(photo, "JPEG", 90));
    // A green embedded thumbnail, so the route that served is visible in the pixels.
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(file("thumb.jpg"), "JPEG", 90));
    QProcess tool;
    // exiftool's <= reads the tag's value from a file, so the green JPEG goes into the photo as
    // its embedded thumbnail; no backup copy is left beside it.
    tool.start(photofixtures::builtExiftool(),
               {"-q", "-overwrite_original", "-ThumbnailImage<=" + file("thumb.jpg"), photo});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const auto thumb = decodeThumbnail(photo, 144, true);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb.image.size(), QSize(144, 108));
    EXPECT_GT(qGreen(thumb.image.pixel(72, 54)), 200);
    // A limit of 0 means no scaling, so the stored 160 x 120 thumbnail comes out whole; false
    // shows it was stored and not made from the photo.
    const auto onlyStored = decodeThumbnail(photo, 0, false);
    ASSERT_TRUE(onlyStored);
    EXPECT_EQ(onlyStored.image.size(), QSize(160, 120));
    EXPECT_FALSE(decodeThumbnail(file("none.png"), 144, false));
}

TEST_F(Decoding, RawEmbeddedPreviewServesTheThumbnail)
{
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QByteArray jpeg = decoderfixtures::jpegBytes(green, 90);
    ASSERT_FALSE(jpeg.isEmpty());
    const QString path = file("preview.srw");
    // The mosaic is 64 x 48 and the preview 160 x 120, so a thumbnail of 144 x 108 can only come
    // from the preview.
    ASSERT_TRUE(rawfixtures::writeDng(path, {64, 48, 1, jpeg}));

    const auto thumb = decodeThumbnail(path, 144, false);
    ASSERT_TRUE(thumb) << thumb.error.toStdString();
    EXPECT_EQ(thumb.image.size(), QSize(144, 108));
    EXPECT_GT(qGreen(thumb.image.pixel(72, 54)), 200);
    const auto full = decodeFull(path);
    ASSERT_TRUE(full);
    EXPECT_EQ(full.image.size(), QSize(64, 48)) << "the full image is the mosaic, not the preview";
}

TEST_F(Decoding, InProcessRawCallsMatchTheHelperByPathAndByBytes)
{
    // The helper program and fuzz targets call LibRaw in process; the application goes through the
    // helper. All three give the same pictures.
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QByteArray jpeg = decoderfixtures::jpegBytes(green, 90);
    ASSERT_FALSE(jpeg.isEmpty());
    const QByteArray withPreview = rawfixtures::makeDng({64, 48, 1, jpeg});
    const QByteArray mosaic = rawfixtures::makeDng({320, 240, 1, {}});
    writeBytes(file("preview.dng"), withPreview);
    writeBytes(file("mosaic.dng"), mosaic);
    namespace inprocess = imagedecoding::raw::inprocess;
    const QImage viaHelper = decodeThumbnail(file("preview.dng"), 144, true).image;
    // Two null images compare equal, so without this check the comparisons below would pass when
    // every route failed.
    ASSERT_FALSE(viaHelper.isNull());
    EXPECT_EQ(inprocess::decodeThumbnail(file("preview.dng"), 144, true).image, viaHelper);
    EXPECT_EQ(inprocess::decodeThumbnail(withPreview, 144, true).image, viaHelper);
    const QImage half = decodeThumbnail(file("mosaic.dng"), 144, true).image;
    EXPECT_EQ(half.size(), QSize(144, 108));
    EXPECT_EQ(inprocess::decodeThumbnail(mosaic, 144, true).image, half);
    const QImage full = decodeFull(file("mosaic.dng")).image;
    EXPECT_EQ(full.size(), QSize(320, 240));
    EXPECT_EQ(inprocess::decodeFull(file("mosaic.dng")).image, full);
    EXPECT_EQ(inprocess::decodeFull(mosaic).image, full);
    EXPECT_EQ(inprocess::flipOrientation(file("mosaic.dng")), 1);
    EXPECT_EQ(imagedecoding::raw::converterOrientation(file("mosaic.dng")), 1);
    // Orientation 6 is a quarter turn; the file above has 1, upright. A result of 6 shows the
    // value is read from the file and is not a fixed 1.
    ASSERT_TRUE(rawfixtures::writeDng(file("turned.dng"), {64, 48, 6, {}}));
    EXPECT_EQ(imagedecoding::raw::converterOrientation(file("turned.dng")), 6);
    EXPECT_FALSE(inprocess::decodeFull(QByteArray("not a raw file")));
}

TEST_F(Decoding, NoThumbnailAndNotAllowedToMakeOne)
{
    ASSERT_TRUE(halves(400, 300).save(file("a.jpg"), "JPEG"));
    ASSERT_TRUE(rawfixtures::writeDng(file("b.dng")));
    EXPECT_FALSE(decodeThumbnail(file("a.jpg"), 144, false));
    EXPECT_FALSE(decodeThumbnail(file("b.dng"), 144, false));
}

// ---- The HEIC orientation rule ------------------------------------------------------------------

TEST_F(Decoding, HeicIsTurnedOnceWhicheverWayItSaysSo)
{
    // Boxes alone: the decoder applies them. Exif asking for a turn: the system turns, so the
    // decoder hands out the coded picture. Either way exactly one turn reaches the screen.
    const QString boxesOnly = file("boxes.heic");
    const QString boxesAndExif = file("both.heic");
    const QString exifOnly = file("exif.heic");
    // The first file also finds out whether an encoder exists; after that a failed write is a real
    // failure, hence the asserts.
    if (!writeHeic(boxesOnly, {64, 48, heif_orientation_rotate_90_cw, 0, 0})) {
        GTEST_SKIP() << "no HEVC encoder here";
    }
    ASSERT_TRUE(writeHeic(boxesAndExif, {64, 48, heif_orientation_rotate_90_cw, 6, 0}));
    ASSERT_TRUE(writeHeic(exifOnly, {64, 48, heif_orientation_normal, 6, 0}));

    EXPECT_EQ(imagedecoding::heif::exifOrientation(boxesOnly), 0);
    EXPECT_EQ(imagedecoding::heif::exifOrientation(boxesAndExif), 6);

    const auto a = decodeFull(boxesOnly);
    const auto b = decodeFull(boxesAndExif);
    const auto c = decodeFull(exifOnly);
    ASSERT_TRUE(a && b && c);
    // The box turns the picture upright here; with Exif 6 the coded picture comes out and its
    // turn is left to the caller.
    EXPECT_EQ(a.image.size().transposed(), b.image.size());
    EXPECT_EQ(c.image.size(), QSize(64, 48));
    const auto thumb = decodeThumbnail(boxesOnly, 16, true);
    ASSERT_TRUE(thumb);
    // Taken from the full image's size, so a thumbnail that missed the turn would fail with its 16
    // and 12 swapped.
    EXPECT_EQ(thumb.image.size(), a.image.size().scaled(16, 16, Qt::KeepAspectRatio));
}

// ---- Bad input ----------------------------------------------------------------------------------

struct BadCase
{
    const char *description;
    const char *name;
    // A function, so the bytes are made when the test runs and not while the suite is being
    // registered.
    std::function<QByteArray()> bytes;
    bool mayDecodePartly; // Qt decodes what it can of a damaged JPEG
};

void PrintTo(const BadCase &c, std::ostream *out)
{
    *out << c.description;
}

class BadInput : public Decoding, public ::testing::WithParamInterface<BadCase>
{};

QByteArray halvesJpeg()
{
    return decoderfixtures::jpegBytes(halves(640, 480), 90);
}

TEST_P(BadInput, EndsInAnErrorOrAPartialPicture)
{
    const BadCase &c = GetParam();
    const QString path = file(QString::fromUtf8(c.name));
    writeBytes(path, c.bytes());
    for (int max : {144, 496}) {
        const auto full = decodeFull(path);
        const auto thumb = decodeThumbnail(path, max, true);
        // For a partly decodable file nothing is checked beyond the two calls coming back, without
        // a crash or an endless loop.
        if (!c.mayDecodePartly) {
            EXPECT_FALSE(full);
            EXPECT_FALSE(full.error.isEmpty());
            EXPECT_FALSE(thumb);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(
        BadCase{"truncated JPEG", "cut.jpg", [] { return halvesJpeg().left(halvesJpeg().size() / 2); }, true},
        BadCase{"JPEG with garbage after its header", "garbage.jpg",
                [] {
                    QByteArray b = halvesJpeg();
                    // Starts at 700 to leave the header alone and stops before the last two bytes,
                    // the JPEG end marker. Each seventh byte is replaced by a value that varies
                    // but is the same on each run: i = 700 gives 21700, which is 196 in one byte.
                    for (int i = 700; i < b.size() - 2; i += 7) {
                        b[i] = char(i * 31);
                    }
                    return b;
                },
                true},
        BadCase{"JPEG header only", "header.jpg", [] { return halvesJpeg().left(20); }, false},
        BadCase{"text named .jpg", "note.jpg", [] { return QByteArray("not a picture at all\n"); }, false},
        BadCase{"PNG claiming 100000 x 100000 pixels", "huge.png", hugePng, false},
        BadCase{"zero-byte raw", "empty.orf", [] { return QByteArray(); }, false},
        BadCase{"truncated DNG", "cut.dng", [] { return rawfixtures::makeDng().left(300); }, false},
        BadCase{"HEIC without an image", "empty.heic",
                [] { return QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24); }, false},
        BadCase{"HEIC cut after its boxes", "cut.heic",
                [] {
                    // The length 24 is needed because the text starts with a zero byte and would
                    // otherwise end there. The literal is split since the f of ftyp is a hex digit
                    // and would be taken into \x18.
                    QByteArray b = QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
                    // A box starts with a four-byte length; four bytes of 7 claim about 118
                    // million bytes where 100 follow.
                    return b + QByteArray(100, '\x07');
                },
                false}),
    [](const ::testing::TestParamInfo<BadCase> &info) { return caseName(info.param.description); });

TEST_F(Decoding, MissingFilesAndFoldersAreErrors)
{
    EXPECT_FALSE(decodeFull(file("gone.jpg")));
    // A folder with a picture's name exists and passes a test of the name, yet cannot be read as a
    // file.
    ASSERT_TRUE(QDir().mkpath(file("folder.jpg")));
    EXPECT_FALSE(decodeFull(file("folder.jpg")));
    EXPECT_FALSE(decodeThumbnail(file("folder.jpg"), 144, true));
}

TEST_F(Decoding, FileWithoutReadPermission)
{
    // Root reads any file, so the check runs in a child that gives up root first.
    const QString path = file("locked.jpg");
    ASSERT_TRUE(halves(64, 48).save(path, "JPEG"));
    // Others may enter the folder, so that only the file's own permissions can stop the read in
    // the child; QTemporaryDir lets in the owner alone.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther);
    // No permission at all, not even for the owner, which is enough for the test when it does not
    // run as root.
    QFile::setPermissions(path, {});
    if (geteuid() != 0) {
        EXPECT_FALSE(decodeFull(path));
        EXPECT_FALSE(decodeThumbnail(path, 144, true));
        return;
    }
    AsNobody decoded{};
    // The || makes the answer False only when both calls refused the file. The macro ends this
    // test if the helper itself failed fatally.
    ASSERT_NO_FATAL_FAILURE(
        runAsNobody([&] { return decodeFull(path) || decodeThumbnail(path, 144, true); }, &decoded));
    if (decoded == AsNobody::CannotDropRights) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_EQ(decoded, AsNobody::False) << "an unreadable file must not decode";
}

TEST(FittedSize, KeepsProportionsAndNeverEnlarges)
{
    EXPECT_EQ(imagedecoding::fittedSize({4000, 3000}, 144), QSize(144, 108));
    EXPECT_EQ(imagedecoding::fittedSize({3000, 4000}, 144), QSize(108, 144));
    // The height works out at 0.0144 and is raised to 1, since a side of 0 would be an empty
    // image.
    EXPECT_EQ(imagedecoding::fittedSize({100000, 10}, 144), QSize(144, 1));
    EXPECT_EQ(imagedecoding::fittedSize({100, 80}, 144), QSize(100, 80));
    // 0 stands for no limit.
    EXPECT_EQ(imagedecoding::fittedSize({100, 80}, 0), QSize(100, 80));
}

} // namespace
