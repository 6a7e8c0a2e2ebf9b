/*
 * Checks how Window1 parses Exif date text and how getgpsinfofromfile1 fills a record of texts for
 * one file. Each reader test puts a TestBundle in place, makes a file in a temporary folder and
 * compares the record's fields. A file the image reader can open gives its fields directly and
 * uses exiftool at most for the keywords; one it cannot open is handed to exiftool field by field.
 * ShellRecorder notes each command and its mode but still lets it run, so commands and answers can
 * both be checked.
 */
#include "mainwindow/Window1.h"

#include "ShellRecorder.h"
#include "platform/framework/Date.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TestBundle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using photofixtures::Gps;
using photofixtures::Photo;

namespace
{

// One text for the parser and the local time it must give. The description is turned into the
// test's name, so no two may yield the same name.
struct DateCase {
    const char *description;
    const char *text;
    QDateTime expected;
};

class Sqldatetodate : public ::testing::TestWithParam<DateCase>
{
};

// Builds the expected text through Date itself, long date, one blank, long time, so the check does
// not depend on how these are worded.
QString longText(const QDateTime &moment)
{
    const Date date(moment);
    return date.longDate() + u' ' + date.longTime();
}

// Starts the tool directly, without a shell, so the arguments need no quoting. Standard error is
// merged into the returned text, and the wait ends after 60 seconds at the latest.
QString exiftoolSays(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAll());
}

} // namespace

TEST_P(Sqldatetodate, ReadsTheExifLayout)
{
    EXPECT_EQ(Window1::sqldatetodate(QString::fromUtf8(GetParam().text)).toDateTime(), GetParam().expected);
}

// Colons and dashes both separate the date, and T may stand for the blank. In the shortened text
// the minutes are the single digit 1 and the seconds are absent, which gives 10:01:00.
INSTANTIATE_TEST_SUITE_P(
    ExtendedReader, Sqldatetodate,
    ::testing::Values(
        DateCase{"exif layout", "2019:06:01 10:11:12", QDateTime(QDate(2019, 6, 1), QTime(10, 11, 12))},
        DateCase{"dashes", "2019-06-01 10:11:12", QDateTime(QDate(2019, 6, 1), QTime(10, 11, 12))},
        DateCase{"iso T", "2019-06-01T23:59:58", QDateTime(QDate(2019, 6, 1), QTime(23, 59, 58))},
        DateCase{"end of february", "2020:02:29 00:00:00", QDateTime(QDate(2020, 2, 29), QTime(0, 0))},
        DateCase{"cut short keeps the rest", "2019:06:01 10:1",
                 QDateTime(QDate(2019, 6, 1), QTime(10, 1, 0))}),
    [](const auto &info) { return caseName(info.param.description); });

TEST(ExtendedReader, ImageioRouteFillsEveryField)
{
    TestBundle bundle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.jpg"));
    Photo photo;
    // Lower case references count as south and west, so 50.5 and 30.25 come back as -50.5 and
    // -30.25.
    photo.gps = Gps{50.5, 30.25, QStringLiteral("s"), QStringLiteral("w")};
    // Comment and description are both set to show which one wins: notes takes the description.
    photo.userComment = QStringLiteral("the comment");
    photo.imageDescription = QStringLiteral("the description");
    photo.artist = QStringLiteral("An Artist");
    photo.copyright = QStringLiteral("(c) Someone");
    photo.dateTimeDigitized = QStringLiteral("2019:06:01 10:11:12");
    photo.keywords = {QStringLiteral("k1")};
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));

    ShellRecorder recorder;
    const auto record = Window1::getgpsinfofromfile1(path);
    EXPECT_EQ(record->latitude, QStringLiteral("-50.5"));
    EXPECT_EQ(record->longitude, QStringLiteral("-30.25"));
    EXPECT_EQ(record->notes, QStringLiteral("the description"));
    EXPECT_EQ(record->artist, QStringLiteral("An Artist"));
    EXPECT_EQ(record->copyright, QStringLiteral("(c) Someone"));
    EXPECT_EQ(record->datetaken, longText(QDateTime(QDate(2019, 6, 1), QTime(10, 11, 12))));
    EXPECT_EQ(record->keywords, QStringLiteral("k1\n"));
    // Keywords are the one field exiftool is asked for here.
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_TRUE(recorder.runs[0].first.endsWith(QStringLiteral(" -keywords -s -s -s")));
}

TEST(ExtendedReader, BlankDescriptionFallsBackToTheUserCommentAndRefsAreNotTrimmed)
{
    TestBundle bundle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.jpg"));
    Photo photo;
    // The blank before S and after W keeps either from matching, so both values stay positive.
    photo.gps = Gps{50.5, 30.25, QStringLiteral(" S"), QStringLiteral("W ")};
    photo.userComment = QStringLiteral("the comment");
    // Blanks alone count as no description, and notes falls back to the user comment.
    photo.imageDescription = QStringLiteral("   ");
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));

    const auto record = Window1::getgpsinfofromfile1(path);
    EXPECT_EQ(record->latitude, QStringLiteral("50.5"));
    EXPECT_EQ(record->longitude, QStringLiteral("30.25"));
    EXPECT_EQ(record->notes, QStringLiteral("the comment"));
    EXPECT_TRUE(record->datetaken.isEmpty());
}

// GPS data is the gate for the rest: without it this photo's comment, description, artist and
// keywords are left out and exiftool is not started, though the date is still read.
TEST(ExtendedReader, WithoutGpsOnlyTheDateIsFilled)
{
    TestBundle bundle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nogps.tif"));
    Photo photo;
    photo.userComment = QStringLiteral("c");
    photo.imageDescription = QStringLiteral("d");
    photo.artist = QStringLiteral("a");
    photo.keywords = {QStringLiteral("k")};
    photo.dateTimeDigitized = QStringLiteral("2019:06:01 10:11:12");
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));

    ShellRecorder recorder;
    const auto record = Window1::getgpsinfofromfile1(path);
    EXPECT_FALSE(record->datetaken.isEmpty());
    for (const QString *field : {&record->latitude, &record->longitude, &record->notes, &record->keywords,
                                 &record->artist, &record->copyright}) {
        EXPECT_TRUE(field->isEmpty()) << field->toStdString();
    }
    EXPECT_TRUE(recorder.runs.empty());
}

TEST(ExtendedReader, UnreadableFileTakesTheExiftoolRoute)
{
    TestBundle bundle;
    QTemporaryDir dir;
    // An exiftool MIE file holds Exif that no image reader here opens; it is named like a photo.
    const QString mie = dir.filePath(QStringLiteral("made.mie"));
    // The output name must end in .mie because exiftool picks the file type to create from it. A
    // failed run is not noticed here but by the rename below, which then finds no file.
    exiftoolSays(bundle.exiftoolPath(),
                 {QStringLiteral("-q"), QStringLiteral("-o"), mie, QStringLiteral("-GPSLatitude#=50.5"),
                  QStringLiteral("-GPSLatitudeRef=S"), QStringLiteral("-GPSLongitude#=30.25"),
                  QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-UserComment=from exiftool"),
                  QStringLiteral("-Keywords=k1")});
    const QString path = dir.filePath(QStringLiteral("not a photo.jpg"));
    ASSERT_TRUE(QFile::rename(mie, path));

    ShellRecorder recorder;
    const auto record = Window1::getgpsinfofromfile1(path);
    // The commands are compared whole, so their order and the number of blanks count: latitude,
    // longitude, the user comment twice, then keywords.
    const QString start = Window1::getcmdfile(bundle.exiftoolPath()) + u' ' + Window1::getcmdfile(path);
    const QStringList options = {QStringLiteral("  -api CoordFormat='%+.6f' -exif:GPSLatitude -s -s -s"),
                                 QStringLiteral("  -api CoordFormat='%+.6f' -exif:GPSLongitude -s -s -s"),
                                 QStringLiteral("  -usercomment -s -s -s"),
                                 QStringLiteral("  -usercomment -s -s -s"),
                                 QStringLiteral(" -keywords -s -s -s")};
    ASSERT_EQ(recorder.runs.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(recorder.runs[i].first, start + options[i]);
        EXPECT_EQ(recorder.runs[i].second, Shell::Mode::RunToCompletion);
    }
    // The answers are stored as printed, closing line break included.
    EXPECT_EQ(record->latitude, QStringLiteral("50.500000\n"));
    EXPECT_EQ(record->longitude, QStringLiteral("30.250000\n"));
    EXPECT_EQ(record->notes, QStringLiteral("from exiftool\n"));
    EXPECT_EQ(record->keywords, QStringLiteral("k1\n"));
    EXPECT_TRUE(record->datetaken.isEmpty());
    EXPECT_TRUE(record->artist.isEmpty());
    EXPECT_TRUE(record->copyright.isEmpty());
}

// Unlike getgpsinfofromfile, this reader does not throw on a file it cannot open; with no exiftool
// to ask, it returns a record whose fields are empty.
TEST(ExtendedReader, UnreadableFileWithoutExiftoolGivesAnEmptyRecord)
{
    TestBundle bundle({.withExiftool = false});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.jpg"));
    ASSERT_TRUE(photofixtures::writeBytes(path, "plain text\n"));
    ShellRecorder recorder;
    const auto record = Window1::getgpsinfofromfile1(path);
    EXPECT_TRUE(recorder.runs.empty());
    for (const QString *field : {&record->latitude, &record->longitude, &record->notes, &record->datetaken,
                                 &record->keywords, &record->artist, &record->copyright}) {
        EXPECT_TRUE(field->isEmpty());
    }
}
