// The picture makers of the photo list: the size and position tables, the ending routes, the
// converter runs and what they leave beside a photo.
#include "photolist/adding/Endings.h"
#include "photolist/pictures/PictureSizes.h"
#include "photolist/pictures/Pictures.h"
#include "platform/framework/Picture.h"
#include "platform/framework/Resources.h"
#include "platform/framework/Shell.h"
#include "platform/framework/WorkingBitmap.h"
#include "platform/imageio/ImageDecoding.h"
#include "tests/support/AsNobody.h"
#include "tests/support/CaseName.h"
#include "tests/support/DecoderFixtures.h"
#include "tests/support/HeicFixtures.h"
#include "tests/support/HostileFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/ProcessEnded.h"
#include "tests/support/RawFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

// ORVANE_TEST_BUNDLE is a string literal supplied by the build. The Makers fixture copies half_mt
// out of this folder and works on the copy.
QString bundledResources()
{
    return QStringLiteral(ORVANE_TEST_BUNDLE) + "/Contents/Resources";
}

using photofixtures::halves;
using photofixtures::reddish;

// Writes the orientation into the photo in place. With -n the value is taken as the raw number,
// such as 6, and -overwrite_original keeps exiftool from leaving a backup copy beside the photo. A
// failed ASSERT here leaves this helper alone; the calling test is marked as failed but runs on.
void setOrientation(const QString &path, int orientation)
{
    QProcess tool;
    tool.start(photofixtures::builtExiftool(),
               {"-q", "-overwrite_original", "-n", QStringLiteral("-Orientation=%1").arg(orientation), path});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// ---- Size and position tables ------------------------------------------------------------------

struct SizeRow
{
    const char *description;
    // The size limits large and small are not tied to width and height: the orientation and the
    // shape of the picture decide which limit applies to which side.
    int w, h, orientation, large, small;
    // The size before any turn. With orientation 6, a 144 x 108 picture is sized 180 x 134, and
    // the maker then turns it to 134 x 180.
    QSize expected;
};

class ThumbnailSizes : public ::testing::TestWithParam<SizeRow>
{};

TEST_P(ThumbnailSizes, FollowTheTable)
{
    const SizeRow &row = GetParam();
    EXPECT_EQ(photolist::thumbnailSize(row.w, row.h, row.orientation, row.large, row.small), row.expected);
}

// An exact scale of 144 x 108 to a width of 240 would be 180 high, yet the table wants 179, while
// 144 x 96 comes out at exactly 160. Orientations 3 and 6, and 0 for none read, put the small
// limit on the width: 180 x 134. For 100000 x 10 the height would be 240 * 10 / 100000 = 0.024, so
// it is held at one pixel.
INSTANTIATE_TEST_SUITE_P(
    Table, ThumbnailSizes,
    ::testing::Values(SizeRow{"landscape 4 to 3 loses a pixel to single precision", 144, 108, 1, 240, 180, {240, 179}},
                      SizeRow{"a 4000 x 3000 photo the same", 4000, 3000, 1, 240, 180, {240, 179}},
                      SizeRow{"portrait", 108, 144, 1, 240, 180, {134, 180}},
                      SizeRow{"3 to 2", 144, 96, 1, 240, 180, {240, 160}},
                      SizeRow{"square", 144, 144, 1, 240, 180, {180, 180}},
                      SizeRow{"orientation 6 takes the small side", 144, 108, 6, 240, 180, {180, 134}},
                      SizeRow{"orientation 3 the same", 144, 108, 3, 240, 180, {180, 134}},
                      SizeRow{"no orientation read (converter route)", 144, 108, 0, 240, 180, {180, 134}},
                      SizeRow{"portrait turned", 108, 144, 8, 240, 180, {179, 240}},
                      SizeRow{"far wider than tall keeps one pixel", 100000, 10, 1, 240, 180, {240, 1}},
                      SizeRow{"older maker, landscape", 4000, 3000, 1, 300, 200, {300, 224}},
                      SizeRow{"older maker, orientation 6", 4000, 3000, 6, 300, 200, {200, 149}}),
    [](const auto &info) { return caseName(info.param.description); });

struct PositionRow
{
    const char *description;
    // The thumbnail's size in pixels; it is drawn at half of that, so 240 x 179 covers 120 x 89.5.
    int w, h;
    QRectF expected;
};

class ThumbnailPositions : public ::testing::TestWithParam<PositionRow>
{};

// The rows fit a simple sum for a cell 284 wide. The left edge is (284 - 120) / 2 - 1 = 81 for the
// landscape, and the top is (80 - height) / 2 cut towards zero: (80 - 89.5) / 2 gives -4, and (80
// - 120) / 2 gives -20 for the tall one.
TEST_P(ThumbnailPositions, CentreOverTheNameAtHalfSize)
{
    const PositionRow &row = GetParam();
    EXPECT_EQ(photolist::thumbnailRect(284, row.w, row.h), row.expected);
}

// A negative top is expected, not an error: a thumbnail drawn higher than 80 reaches above its
// cell.
INSTANTIATE_TEST_SUITE_P(Table, ThumbnailPositions,
                         ::testing::Values(PositionRow{"landscape", 240, 179, {81, -4, 120, 89.5}},
                                           PositionRow{"portrait", 134, 180, {107, -5, 67, 90}},
                                           PositionRow{"three to two", 240, 160, {81, 0, 120, 80}},
                                           PositionRow{"tall reaches above the cell", 180, 240, {96, -20, 90, 120}}),
                         [](const auto &info) { return caseName(info.param.description); });

TEST(NamePlacement, CentredUntilTooWideThenCondensed)
{
    // A name 100 wide in a cell of 284 starts at (284 - 100) / 2 - 1 = 91.
    const auto centred = photolist::namePlacement(284, 100);
    EXPECT_EQ(centred.x, 91);
    EXPECT_EQ(centred.baseline, 98);
    EXPECT_FALSE(centred.condensed);

    // One below the cell width is the last case that stays uncondensed; its left edge stops at 0
    // rather than going negative.
    const auto almost = photolist::namePlacement(284, 283);
    EXPECT_EQ(almost.x, 0);
    EXPECT_EQ(almost.wrapWidth, 282);
    EXPECT_FALSE(almost.condensed);

    // At exactly the cell width the name counts as too wide: it gets a fixed left edge of 6, a
    // wrap width of 268 and condensed type.
    const auto wide = photolist::namePlacement(284, 284);
    EXPECT_EQ(wide.x, 6);
    EXPECT_EQ(wide.wrapWidth, 268);
    EXPECT_TRUE(wide.condensed);
}

// ---- Endings ------------------------------------------------------------------------------------

struct NameRow
{
    const char *name;
    // Switches .heic alone; the .bmp and .gif rows stay refused with it on.
    bool heicAllowed;
    bool accepted;
};

class EndingsTest : public ::testing::TestWithParam<NameRow>
{};

// The name is printed on failure because the test names carry no more than the row's index.
TEST_P(EndingsTest, Accepts)
{
    const NameRow &row = GetParam();
    EXPECT_EQ(photolist::isAcceptedName(QString::fromUtf8(row.name), row.heicAllowed), row.accepted) << row.name;
}

// The ending has to close the name, whatever its case: a.jpg.tmp and a.jpg with a trailing space
// are refused. The dot is part of the ending, so JPG is refused, while .JPG, an ending with
// nothing before it, is accepted. A leading ._ makes no difference to this check.
INSTANTIATE_TEST_SUITE_P(
    Names, EndingsTest,
    ::testing::Values(NameRow{"a.JPG", false, true}, NameRow{"a.jpg", false, true}, NameRow{"a.Jpg", false, true},
                      NameRow{"a.jpg.tmp", false, false}, NameRow{"a.jpg ", false, false},
                      NameRow{"JPG", false, false}, NameRow{".JPG", false, true}, NameRow{"x.jpe", false, true},
                      NameRow{"x.jpeg", false, true}, NameRow{"x.JFIF", false, true}, NameRow{"x.tif", false, true},
                      NameRow{"x.TIFF", false, true}, NameRow{"x.png", false, true}, NameRow{"x.cr2", false, true},
                      NameRow{"x.Cr3", false, true}, NameRow{"x.nef", false, true}, NameRow{"x.nrw", false, true},
                      NameRow{"x.mrw", false, true}, NameRow{"x.pef", false, true}, NameRow{"x.3fr", false, true},
                      NameRow{"x.mef", false, true}, NameRow{"x.raf", false, true}, NameRow{"x.rw2", false, true},
                      NameRow{"x.srw", false, true}, NameRow{"x.dng", false, true}, NameRow{"x.orf", false, true},
                      NameRow{"x.sr2", false, true}, NameRow{"x.arw", false, true}, NameRow{"x.heic", false, false},
                      NameRow{"x.HEIC", true, true}, NameRow{"x.bmp", true, false}, NameRow{"x.gif", true, false},
                      NameRow{"._holiday.jpg", false, true}),
    [](const auto &info) { return "row" + std::to_string(info.index); });

// ---- The makers ---------------------------------------------------------------------------------

class Makers : public ::testing::Test
{
protected:
    // Each test gets its own Resources folder with a copy of half_mt, so it can delete or replace
    // the converter without harming the bundle. The override is set after the copy is in place.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(resourcesDir()));
        ASSERT_TRUE(QFile::copy(bundledResources() + "/half_mt", resourcesDir() + "/half_mt"));
        resources::setResourcesFolderOverride(resourcesDir());
    }
    // These settings are global. The observers capture local variables of the test body by
    // reference, and those are gone by now, so the observer has to be cleared before another
    // command runs.
    void TearDown() override
    {
        resources::setResourcesFolderOverride({});
        Shell::setObserver({});
        Shell::setDefaultTimeLimit(Shell::kDefaultTimeLimitMs);
    }

    QString resourcesDir() const { return dir.filePath("Resources"); }
    // Creates the folder on each call, which does nothing if it exists, so no test needs a set-up
    // step of its own.
    QString photos() const
    {
        QDir().mkpath(dir.filePath("photos"));
        return dir.filePath("photos");
    }
    QString photo(const QString &name) const { return photos() + "/" + name; }

    // Every file in the photos folder, so a test sees what a run left behind.
    QStringList leftovers() const { return QDir(photos()).entryList(QDir::Files | QDir::Hidden); }

    // Puts a shell script in half_mt's place.
    void replaceConverter(const QByteArray &script) const
    {
        // The copy is removed first, so the script starts as a new file. It is closed before use
        // so that its bytes are written out, and it needs the execute permission to be run like
        // the real half_mt.
        QFile::remove(resourcesDir() + "/half_mt");
        QFile fake(resourcesDir() + "/half_mt");
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\n" + script);
        fake.close();
        fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Holds both the Resources and the photos folder; its destructor deletes them with everything
    // the converters left.
    QTemporaryDir dir;
};

TEST_F(Makers, JpeRoutesTakeTheFullImage)
{
    // The limit of 496 has no effect on this ending, in any case: the preview keeps the full 800 x
    // 600.
    for (const char *name : {"a.jpe", "b.JPE", "c.Jpe"}) {
        ASSERT_TRUE(halves(800, 600).save(photo(name), "JPEG"));
        const auto preview = photolist::makePreview(photo(name), 496);
        ASSERT_TRUE(preview) << name;
        EXPECT_EQ(QSize(preview->width(), preview->height()), QSize(800, 600)) << name;
    }
    // A PNG whose name holds .jpg before its ending takes the thumbnail route.
    ASSERT_TRUE(halves(800, 600).save(photo("holiday.jpg.png"), "PNG"));
    // On the thumbnail route the longer side is held to 496, so the height is 600 * 496 / 800 =
    // 372.
    const auto png = photolist::makePreview(photo("holiday.jpg.png"), 496);
    EXPECT_EQ(QSize(png->width(), png->height()), QSize(496, 372));
}

TEST_F(Makers, OrientationTurnsPreviewAndThumbnail)
{
    const QString path = photo("turned.jpg");
    ASSERT_TRUE(halves(400, 300).save(path, "JPEG"));
    setOrientation(path, 6);

    // The size table gives 180 x 134 for orientation 6, and the quarter turn swaps the sides to
    // 134 x 180.
    const auto thumb = photolist::makeThumbnail(path);
    EXPECT_EQ(QSize(thumb->width(), thumb->height()), QSize(134, 180));
    EXPECT_TRUE(reddish(thumb->image().pixel(67, 10))) << "the left half ends on top after a clockwise turn";

    // At 400 x 300 the photo is already within 496, so it is not enlarged; the turn alone makes it
    // 300 x 400.
    const auto preview = photolist::makePreview(path, 496);
    EXPECT_EQ(QSize(preview->width(), preview->height()), QSize(300, 400));

    // The same file is marked again, so the next calls also show that the makers read the
    // orientation anew from the file.
    setOrientation(path, 3);
    const auto half = photolist::makeThumbnail(path);
    EXPECT_EQ(QSize(half->width(), half->height()), QSize(180, 134));
    EXPECT_FALSE(reddish(half->image().pixel(5, 67))) << "a half turn puts the right half on the left";

    // The older maker's limits are 300 and 200. A half turn keeps the sides as they are, so the
    // width of 200 from the table stays the width.
    const auto older = photolist::makeOlderThumbnail(path, 496);
    EXPECT_EQ(QSize(older->width(), older->height()), QSize(200, 149));
}

TEST_F(Makers, NoOrientationEntryShowsThePhotoAsStored)
{
    const QString path = photo("plain.png");
    ASSERT_TRUE(halves(288, 216).save(path, "PNG"));
    // A missing entry must count as orientation 1 here. Taken as 0, as on the converter route, it
    // would give 180 x 134 in place of 240 x 179.
    const auto thumb = photolist::makeThumbnail(path);
    EXPECT_EQ(QSize(thumb->width(), thumb->height()), QSize(240, 179));
    const auto older = photolist::makeOlderThumbnail(path, 496);
    EXPECT_EQ(QSize(older->width(), older->height()), QSize(300, 224));
}

TEST_F(Makers, ConverterTypesLeaveNothingBesideThePhoto)
{
    const QString path = photo("camera.orf");
    // A raw of 128 x 96 with orientation 6; the converter's half-size output is therefore 48 x 64
    // once turned.
    ASSERT_TRUE(rawfixtures::writeDng(path, {128, 96, 6, {}}));
    QStringList commands;
    // Records each command line, so the exact calls to the converter can be compared below.
    Shell::setObserver([&](const QString &line, Shell::Mode) { commands << line; });

    // half_mt writes half size, already turned by the raw's orientation: the thumbnail is not
    // turned again and takes the right-hand column of the table (portrait: 240 high).
    const auto thumb = photolist::makeThumbnail(path);
    EXPECT_EQ(QSize(thumb->width(), thumb->height()), QSize(179, 240));
    EXPECT_TRUE(reddish(thumb->image().pixel(90, 10))) << "the left half ends on top";
    // The preview is upright by the photo's orientation, turned once in all.
    const auto preview = photolist::makePreview(path, 496);
    ASSERT_TRUE(preview);
    // Half of 128 x 96 is 64 x 48, and one quarter turn makes it 48 x 64. A second turn would
    // bring back the landscape shape and move the red half.
    EXPECT_EQ(QSize(preview->width(), preview->height()), QSize(48, 64));
    EXPECT_TRUE(reddish(preview->image().pixel(24, 4)));

    ASSERT_EQ(commands.size(), 2);
    // The paths are in single quotes because the line goes through a shell. With -T the converter
    // writes a .tiff beside the photo, without it a .ppm, and each maker has to delete its own
    // output after reading it.
    const QString halfMt = "'" + resourcesDir() + "/half_mt'";
    EXPECT_EQ(commands[0], halfMt + " -w -T '" + path + "'");
    EXPECT_EQ(commands[1], halfMt + " -w '" + path + "'");
    EXPECT_EQ(leftovers(), QStringList{"camera.orf"});
}

TEST_F(Makers, SameNamedFilesOfTheUserSurviveEveryRun)
{
    const QString path = photo("keep.srw");
    ASSERT_TRUE(rawfixtures::writeDng(path));
    // These are the very paths the converter writes to, so a run that took no care would overwrite
    // the files and then delete them as its own output.
    for (const char *ending : {".tiff", ".ppm"}) {
        QFile mine(path + ending);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write(QByteArray("the user's own ") + ending);
    }
    // Run after each kind of outcome. The count of 3 stands for the photo and the two files;
    // hidden files are listed too, so a copy put aside and forgotten would be noticed.
    auto unchanged = [&] {
        for (const char *ending : {".tiff", ".ppm"}) {
            QFile mine(path + ending);
            EXPECT_TRUE(mine.open(QIODevice::ReadOnly)) << ending;
            EXPECT_EQ(mine.readAll(), QByteArray("the user's own ") + ending);
        }
        EXPECT_EQ(leftovers().size(), 3) << leftovers().join(", ").toStdString();
    };

    // A good run.
    EXPECT_TRUE(photolist::makeThumbnail(path));
    EXPECT_TRUE(photolist::makePreview(path, 496));
    unchanged();

    // A converter that writes an output that cannot be decoded.
    QFile::remove(resourcesDir() + "/half_mt");
    QFile fake(resourcesDir() + "/half_mt");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // The empty loop leaves the last argument, the photo's path, in last. The thumbnail call is -w
    // -T path, so its second argument is -T and the junk goes to .tiff; the preview call has the
    // path there and writes .ppm.
    fake.write("#!/bin/sh\nfor last; do :; done\ncase \"$2\" in -T) printf junk > \"$last.tiff\";; *) printf junk > "
               "\"$last.ppm\";; esac\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Both makers fail on the junk, yet they must have put the user's files back before the
    // exception reaches the caller.
    EXPECT_ANY_THROW(photolist::makeThumbnail(path));
    EXPECT_ANY_THROW(photolist::makePreview(path, 496));
    unchanged();

    // No converter at all.
    QFile::remove(resourcesDir() + "/half_mt");
    // With nothing to run, the failure comes before any output exists; files put aside for the run
    // must return all the same.
    EXPECT_ANY_THROW(photolist::makeThumbnail(path));
    unchanged();
}

// The counterpart of the case above: with no file of the user to put back, the output that could
// not be decoded is left in place.
TEST_F(Makers, UndecodableOutputStaysWhenNothingWasThere)
{
    const QString path = photo("broken.mrw");
    ASSERT_TRUE(rawfixtures::writeDng(path));
    QFile::remove(resourcesDir() + "/half_mt");
    QFile fake(resourcesDir() + "/half_mt");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // No test of the second argument is needed, as this script serves the thumbnail call alone.
    fake.write("#!/bin/sh\nfor last; do :; done\nprintf junk > \"$last.tiff\"\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_ANY_THROW(photolist::makeThumbnail(path));
    EXPECT_TRUE(QFile::exists(path + ".tiff"));
}

TEST_F(Makers, UnreadableJpegFallsBackToTheConverterAndFails)
{
    const QString path = photo("text.jpg");
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The ending promises a JPEG but the bytes are text, so decoding fails and the maker turns to
    // the converter, which cannot read them either.
    text.write("not a photo");
    text.close();
    QStringList commands;
    Shell::setObserver([&](const QString &line, Shell::Mode) { commands << line; });
    EXPECT_ANY_THROW(photolist::makeThumbnail(path));
    // Compared before makePreview is called, so the list holds the thumbnail's single attempt.
    EXPECT_EQ(commands, QStringList{"'" + resourcesDir() + "/half_mt' -w -T '" + path + "'"});
    EXPECT_ANY_THROW(photolist::makePreview(path, 496));
    EXPECT_EQ(leftovers(), QStringList{"text.jpg"});
}

TEST_F(Makers, FolderWhereTheConverterCannotWrite)
{
    // Root writes anywhere, so the photo is made unwritable for a child that gives up root.
    const QString path = photo("locked.orf");
    ASSERT_TRUE(rawfixtures::writeDng(path));
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    // The child without root rights must be able to pass through these folders and read the
    // converter, so others get read and execute but not write.
    QFile::setPermissions(dir.path(), open);
    QFile::setPermissions(resourcesDir(), open);
    QFile::setPermissions(photos(), open);
    // Read-only for its owner as well. The folder stays writable for the owner, so in the branch
    // without root it is the photo's own permission that must make the maker fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);
    if (geteuid() != 0) {
        EXPECT_ANY_THROW(photolist::makeThumbnail(path));
        EXPECT_EQ(leftovers(), QStringList{"locked.orf"});
        return;
    }
    AsNobody made{};
    ASSERT_NO_FATAL_FAILURE(runAsNobody(
        [&] {
            // The outcome is brought back as a plain bool, so the exception is caught here and
            // turned into false.
            try {
                photolist::makeThumbnail(path);
            } catch (const std::exception &) {
                return false;
            }
            return true;
        },
        &made));
    // Without the change of user the permissions would hold nothing back and the result would mean
    // nothing, so the test is skipped.
    if (made == AsNobody::CannotDropRights) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_EQ(made, AsNobody::False) << "no thumbnail without the converter's output";
    EXPECT_EQ(leftovers(), QStringList{"locked.orf"});
}

// ---- Converter runs that cannot end ------------------------------------------------------------

using processes::ended;
using processes::pidIn;

enum class Maker { Thumbnail, Preview };

// No picture from the maker: the thumbnail maker fails, the preview gives none or fails.
bool givesNoPicture(Maker maker, const QString &path)
{
    // An empty result and an exception count alike, so the callers need not know which of the two
    // a maker uses to report failure.
    try {
        return maker == Maker::Thumbnail ? !photolist::makeThumbnail(path)
                                         : !photolist::makePreview(path, 496);
    } catch (const std::exception &) {
        return true;
    }
}

struct StuckRow {
    const char *description;
    const char *name;
    // Decides which bytes are written, independently of the name: stuck.jpg holds text, which
    // sends the thumbnail maker to its fallback.
    bool raw; // a DNG fixture, otherwise text the image source refuses
    Maker maker;
    // Where this maker's converter call writes. The test puts the user's file on that very path.
    const char *outputEnding;
};

class StuckConverter : public Makers, public ::testing::WithParamInterface<StuckRow>
{
};

TEST_P(StuckConverter, IsKilledAtTheTimeLimitAndTheUsersFileIsBack)
{
    const StuckRow &row = GetParam();
    const QString path = photo(QString::fromUtf8(row.name));
    if (row.raw) {
        ASSERT_TRUE(rawfixtures::writeDng(path));
    } else {
        ASSERT_TRUE(photofixtures::writeBytes(path, "not a photo"));
    }
    const QString outputPath = path + row.outputEnding;
    // The length is given because the text holds a zero byte, which would end a plain C string
    // early: 23 characters up to the line break, then the two bytes 0 and 255.
    const QByteArray mine("the user's own picture\n\x00\xff", 25);
    ASSERT_TRUE(photofixtures::writeBytes(outputPath, mine));

    // A converter that starts writing its output, starts a child, and then drips a byte a second
    // for ever.
    const QString pids = dir.filePath("pids");
    ASSERT_TRUE(QDir().mkpath(pids));
    // The script overwrites the output path, then notes its own process id and that of a
    // background sleep. It never exits by itself, so the time limit has to end it. The sleep would
    // outlive a kill aimed at the shell alone, which is why its id is noted too.
    replaceConverter(QStringLiteral("for last; do :; done\n"
                                    "case \"$2\" in -T) out=\"$last.tiff\";; *) out=\"$last.ppm\";; esac\n"
                                    "printf partial > \"$out\"\n"
                                    "echo $$ > '%1/converter'\n"
                                    "sleep 1000 & echo $! > '%1/child'\n"
                                    "while :; do printf x; sleep 1; done\n")
                         .arg(pids)
                         .toUtf8());
    // In milliseconds. Short enough to keep the test quick, but the script must get as far as
    // writing both id files before it is killed.
    Shell::setDefaultTimeLimit(800);

    EXPECT_TRUE(givesNoPicture(row.maker, path));

    const qint64 converter = pidIn(pids + "/converter");
    const qint64 child = pidIn(pids + "/child");
    // An id above 0 proves that the script really ran up to that line; without it the checks for
    // ended processes would prove nothing.
    ASSERT_GT(converter, 0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ended(converter));
    EXPECT_TRUE(ended(child));
    // The partial output stood on this path when the run was killed, so it has to be removed
    // before the user's file can return.
    QFile back(outputPath);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly)) << "the user's file is back on its path";
    EXPECT_EQ(back.readAll(), mine);
    QStringList expected{QString::fromUtf8(row.name), QFileInfo(outputPath).fileName()};
    // entryList gives the names in sorted order, so the expected names are sorted before the lists
    // are compared.
    expected.sort();
    EXPECT_EQ(leftovers(), expected);
}

// Two rows reach the converter directly through their type; the last gets there after the image
// source has refused the text. The preview writes .ppm, the thumbnails .tiff.
INSTANTIATE_TEST_SUITE_P(
    Runs, StuckConverter,
    ::testing::Values(StuckRow{"thumbnail of a converter type", "stuck.orf", true, Maker::Thumbnail, ".tiff"},
                      StuckRow{"preview of a converter type", "stuck.mrw", true, Maker::Preview, ".ppm"},
                      StuckRow{"thumbnail fallback after an image source error", "stuck.jpg", false,
                               Maker::Thumbnail, ".tiff"}),
    [](const auto &info) { return caseName(info.param.description); });

// No file of the user is in the way here. Unlike finished output that cannot be decoded, which
// stays, the partial output of a killed run must go.
TEST_F(Makers, AKilledRunLeavesNoHalfOutputBehind)
{
    const QString path = photo("stuck.srw");
    ASSERT_TRUE(rawfixtures::writeDng(path));
    // With exec the sleep takes the shell's place, so there is a single process to kill.
    replaceConverter("for last; do :; done\nprintf partial > \"$last.tiff\"\nexec sleep 1000\n");
    Shell::setDefaultTimeLimit(500);
    EXPECT_TRUE(givesNoPicture(Maker::Thumbnail, path));
    EXPECT_EQ(leftovers(), QStringList{"stuck.srw"});
}

// Neither maker gives a picture of path, and no command line (half_mt's above all) is run for it.
// Were the converter to run on such a file, it would wait or spin until the short limit set here.
void expectNoPictureAndNoConverterRun(const QString &path)
{
    // The observer holds a reference to this list, so it is cleared at the end of the function,
    // before the list goes out of scope.
    QStringList commands;
    Shell::setObserver([&](const QString &line, Shell::Mode) { commands << line; });
    Shell::setDefaultTimeLimit(1500);
    EXPECT_TRUE(givesNoPicture(Maker::Thumbnail, path));
    EXPECT_TRUE(givesNoPicture(Maker::Preview, path));
    // The list is empty after both makers, which shows that the file was refused before a command
    // line was started, not that a converter ran and failed.
    EXPECT_EQ(commands, QStringList{});
    Shell::setObserver({});
}

// LibRaw's CR3 parser loops for ever on these; half_mt is LibRaw too, so what the decoders refuse
// as a broken container, under any raw name, never reaches it either.
TEST_F(Makers, ABrokenContainerNeverReachesTheConverter)
{
    // The same bytes under four raw endings: the refusal has to rest on the content, not on the
    // name .cr3.
    for (const char *name : {"loop.cr3", "loop.orf", "loop.srw", "loop.nef"}) {
        SCOPED_TRACE(name);
        const QString path = photo(QString::fromLatin1(name));
        ASSERT_TRUE(photofixtures::writeBytes(path, decoderfixtures::crxEndlessLoop()));
        expectNoPictureAndNoConverterRun(path);
    }
}

// ---- Files that are no regular files --------------------------------------------------------------

struct SpecialRow {
    const char *description;
    const char *name;
    // Creates the special file at the given path and returns whether that worked, so a set-up
    // failure is not taken for a refusal.
    std::function<bool(const QString &)> make;
};

class SpecialFiles : public Makers, public ::testing::WithParamInterface<SpecialRow>
{
};

TEST_P(SpecialFiles, NeverReachTheConverter)
{
    const SpecialRow &row = GetParam();
    const QString path = photo(QString::fromUtf8(row.name));
    ASSERT_TRUE(row.make(path));
    expectNoPictureAndNoConverterRun(path);
    // leftovers() would not do here: QDir::Files passes over FIFOs and sockets, and QDir::System
    // is needed to list them.
    const QStringList everything =
        QDir(photos()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(everything, QStringList{QString::fromUtf8(row.name)}) << "no output beside it";
}

// Reading such files may not end: opening a FIFO waits for a writer, and /dev/zero has no end of
// data. The makers therefore have to refuse them by kind, whether or not the ending belongs to a
// converter type.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFiles,
    ::testing::Values(SpecialRow{"FIFO named as a raw the image source refuses", "photo.nef",
                                 hostilefixtures::makeFifo},
                      SpecialRow{"FIFO of a converter type", "photo.orf", hostilefixtures::makeFifo},
                      SpecialRow{"socket of a converter type", "photo.srw",
                                 [](const QString &p) { return hostilefixtures::makeSocket(p); }},
                      SpecialRow{"link to a device", "photo.mrw",
                                 [](const QString &p) { return hostilefixtures::makeLink(p, "/dev/zero"); }}),
    [](const auto &info) { return caseName(info.param.description); });

// ---- The fallback's turn ------------------------------------------------------------------------

struct FallbackTurnRow {
    const char *description;
    int orientation;
    // The size after the turn: the quarter turns give an upright 179 x 240, the half turn keeps
    // the landscape 180 x 134.
    QSize size;
    QPoint redPixel; // where the raw's left (red) half must show once upright
};

class FallbackTurn : public Makers, public ::testing::WithParamInterface<FallbackTurnRow>
{
};

TEST_P(FallbackTurn, TurnsOnlyWhatTheConverterLeft)
{
    const FallbackTurnRow &row = GetParam();
    // A DNG named .tif: the image source reads its orientation, then refuses the picture, and
    // half_mt, which turns its output by the raw's orientation, makes the thumbnail.
    const QString path = photo("raw.tif");
    // At 64 x 48 with its left half red, the raw shows by the place of the red which way, and how
    // often, it was turned.
    ASSERT_TRUE(rawfixtures::writeDng(path, {64, 48, row.orientation, {}}));
    QStringList commands;
    Shell::setObserver([&](const QString &line, Shell::Mode) { commands << line; });

    const auto thumb = photolist::makeThumbnail(path);
    ASSERT_TRUE(thumb);
    // A single command means that the picture came from half_mt and not from the image source.
    EXPECT_EQ(commands.size(), 1) << "the converter made it";
    EXPECT_EQ(QSize(thumb->width(), thumb->height()), row.size);
    EXPECT_TRUE(reddish(thumb->image().pixel(row.redPixel)));
    // The same point mirrored through the centre: for 179 x 240 and (90, 10) it is (88, 229). It
    // must not be red, or a wholly red picture would pass.
    const QPoint opposite(thumb->width() - 1 - row.redPixel.x(), thumb->height() - 1 - row.redPixel.y());
    EXPECT_FALSE(reddish(thumb->image().pixel(opposite)));
}

// The left half ends on top after a clockwise quarter turn, on the right after a half turn, and at
// the bottom after a counter-clockwise one. Turning the converter's output a second time would
// move it away from these points.
INSTANTIATE_TEST_SUITE_P(Orientations, FallbackTurn,
                         ::testing::Values(FallbackTurnRow{"quarter clockwise", 6, {179, 240}, {90, 10}},
                                           FallbackTurnRow{"half turn", 3, {180, 134}, {170, 67}},
                                           FallbackTurnRow{
                                               "quarter counter clockwise", 8, {179, 240}, {90, 229}}),
                         [](const auto &info) { return caseName(info.param.description); });

// ---- Pixels of the full-size routes ------------------------------------------------------------

TEST_F(Makers, PreviewsAndThumbnailsKeepThePixelsOfThePlainDecode)
{
    const QString heic = photo("grid.heic");
    QString why;
    // Whether a HEIC file can be written depends on the machine, so a failure here skips the test
    // and gives the reason instead of failing it.
    if (!heicfixtures::writeGridHeic(heic, heicfixtures::photoLike(1000, 700), {256, 80}, &why)) {
        GTEST_SKIP() << why.toStdString();
    }
    const QImage plain = heicfixtures::plainDecode(heic);
    ASSERT_FALSE(plain.isNull());

    const auto preview = photolist::makePreview(heic, 496);
    ASSERT_TRUE(preview);
    // Comparing whole images covers the size as well, so the preview must keep the full 1000 x 700
    // despite the limit of 496. Both sides are converted because QImage's comparison also looks at
    // the format.
    EXPECT_EQ(preview->image().convertToFormat(QImage::Format_RGB32),
              plain.convertToFormat(QImage::Format_RGB32));

    // The list thumbnail as its steps make it from the plain decode: 144 pixels, then scaled to
    // the table's size (no orientation entry: orientation 1).
    const WorkingBitmap small(imagedecoding::fitInto(plain, 144));
    const QSize size = photolist::thumbnailSize(small.width(), small.height(), 1);
    // Built with the same steps and the same scaling call as the maker, so the comparison can ask
    // for equal pixels and needs no tolerance.
    WorkingBitmap expected(size.width(), size.height());
    expected.scaleFrom(small, 4);
    const auto thumb = photolist::makeThumbnail(heic);
    EXPECT_EQ(thumb->image().convertToFormat(QImage::Format_RGB32), expected.image());

    const QString jpeg = photo("photo.jpg");
    ASSERT_TRUE(heicfixtures::photoLike(900, 600).save(jpeg, "JPEG", 90));
    const auto jpegPreview = photolist::makePreview(jpeg, 496);
    // Compared with a decode of the saved file, not with the drawn source, because JPEG
    // compression has already changed the pixels.
    EXPECT_EQ(jpegPreview->image(), QImage(jpeg).convertToFormat(QImage::Format_RGB32));
}

TEST_F(Makers, TheWellsPictureIsACopyOfThePreview)
{
    const QString jpeg = photo("photo.jpg");
    ASSERT_TRUE(halves(64, 48).save(jpeg, "JPEG", 90));
    const auto preview = photolist::makePreview(jpeg, 496);
    // Read before the copy is changed, so that a write reaching the preview through shared pixels
    // would show as a difference.
    const QRgb before = preview->image().pixel(0, 0);
    const auto picture = preview->copyOut();
    picture->image().setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(preview->image().pixel(0, 0), before);
    // The other half of the check: the write did land in the copy, so the unchanged preview is not
    // the result of a write that did nothing.
    EXPECT_EQ(picture->image().pixel(0, 0), qRgb(1, 2, 3));
}

struct ValidRow
{
    const char *description;
    const char *name;
    // Returns nothing, so a failed set-up shows up only through the verdict; for the missing file
    // it does nothing on purpose.
    std::function<void(const QString &)> make;
    // False covers two cases: a file that was tested and found unreadable, and an ending that is
    // not tested at all.
    bool valid;
};

class PictureCheck : public Makers, public ::testing::WithParamInterface<ValidRow>
{};

TEST_P(PictureCheck, TellsReadableFiles)
{
    const ValidRow &row = GetParam();
    const QString path = photo(QString::fromUtf8(row.name));
    row.make(path);
    EXPECT_EQ(photolist::pictureIsValid(path), row.valid);
}

// Cutting the file to 700 bytes keeps the start with the header and drops most of the picture
// data, so a check that decoded the pixels would see a damaged file.
void jpegHeaderOnly(const QString &path)
{
    halves(640, 480).save(path, "JPEG");
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.resize(700);
}

// The rows show how the ending picks the test. A JPEG passes on its header, so the cut one is
// valid, while a TIFF must give its picture. The .jpe and .heic rows hold readable pictures and
// still give false, because those endings are not tested.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureCheck,
    ::testing::Values(
        ValidRow{"JPEG", "a.jpg", [](const QString &p) { halves(64, 48).save(p, "JPEG"); }, true},
        ValidRow{"JPEG judged by its header alone", "cut.jpeg", jpegHeaderOnly, true},
        ValidRow{"JPEG named jpe is not tested", "a.JPe", [](const QString &p) { halves(64, 48).save(p, "JPEG"); },
                 false},
        ValidRow{"TIFF", "a.tif", [](const QString &p) { halves(64, 48).save(p, "TIFF"); }, true},
        ValidRow{"TIFF cut short must give its picture", "cut.tiff",
                 [](const QString &p) {
                     halves(640, 480).save(p, "TIFF");
                     QFile f(p);
                     f.open(QIODevice::ReadWrite);
                     // A third of the file is left, so the picture data cannot be complete and the
                     // decode has to fail.
                     f.resize(f.size() / 3);
                 },
                 false},
        ValidRow{"PNG", "a.png", [](const QString &p) { halves(64, 48).save(p, "PNG"); }, true},
        ValidRow{"BMP", "a.bmp", [](const QString &p) { halves(64, 48).save(p, "BMP"); }, true},
        ValidRow{"raw", "a.dng", [](const QString &p) { rawfixtures::writeDng(p); }, false},
        ValidRow{"HEIC is not tested", "a.heic", [](const QString &p) { halves(64, 48).save(p, "PNG"); }, false},
        ValidRow{"text named .png", "t.png",
                 [](const QString &p) {
                     QFile f(p);
                     f.open(QIODevice::WriteOnly);
                     // The ending selects the PNG test, and the content then fails it: the name
                     // alone is not enough to be valid.
                     f.write("text");
                 },
                 false},
        ValidRow{"missing file", "gone.jpg", [](const QString &) {}, false}),
    [](const auto &info) { return caseName(info.param.description); });

} // namespace
