/*
 * Checks getgpsinfofromfile, which reads one photo into a record of texts: coordinates and notes
 * come from the image's metadata, keywords from the output of an exiftool run. The tests set up a
 * path in a temporary folder, call the reader and compare the record or expect an exception. The
 * reader throws when the photo cannot be read or the resources folder is missing, but a missing
 * exiftool only leaves the keywords empty. Where the commands matter, a ShellRecorder is created
 * before the read and inspected after it.
 */
#include "mainwindow/Window1.h"

#include "ShellRecorder.h"
#include "platform/framework/Resources.h"
#include "platform/framework/Text.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/TestBundle.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using photofixtures::Gps;
using photofixtures::Photo;

namespace
{

// A photo's GPS tags and the two texts they must give. Values and references are separate
// optionals, so a case can leave out either one.
struct GpsCase {
    const char *description;
    const char *fileName;
    Gps gps;
    const char *latitude; // expected text; "" for none
    const char *longitude;
};

class ReaderGps : public ::testing::TestWithParam<GpsCase>
{
  protected:
    TestBundle bundle;
    QTemporaryDir dir;
};

} // namespace

TEST_P(ReaderGps, CoordinateTextsFollowValuesAndReferences)
{
    const GpsCase &c = GetParam();
    const QString path = dir.filePath(QString::fromUtf8(c.fileName));
    // Must come before makePhoto, which could not write this case without an encoder and would
    // fail the test instead of skipping it.
    if (path.endsWith(QLatin1String(".heic")) && !photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    Photo photo;
    photo.gps = c.gps;
    QString error;
    ASSERT_TRUE(photofixtures::makePhoto(path, photo, &error)) << error.toStdString();

    const auto record = Window1::getgpsinfofromfile(path);
    EXPECT_EQ(record->latitude.toStdString(), c.latitude);
    EXPECT_EQ(record->longitude.toStdString(), c.longitude);
    // The optional is read only when a latitude text came back. The tolerance is half a unit of
    // the sixth decimal: 37.77492949 gives 37.774929, off by 0.00000049. The sign comes from the
    // reference, hence the absolute value.
    if (!record->latitude.isEmpty()) {
        EXPECT_NEAR(std::abs(text::val(record->latitude)), *c.gps.latitude, 5e-7);
    }
    EXPECT_TRUE(record->datetaken.isEmpty());
    EXPECT_TRUE(record->artist.isEmpty());
    EXPECT_TRUE(record->copyright.isEmpty());
}

// References count without regard to case or surrounding blanks, and S and W make the value
// negative. A value without a reference gives no text, and each coordinate stands alone. At most
// six decimals are kept, so 50.5 stays 50.5 and 122.41941549 west becomes -122.419415. Zero gives
// 0 rather than an empty text.
INSTANTIATE_TEST_SUITE_P(
    Reader, ReaderGps,
    ::testing::Values(GpsCase{"north east", "ne.jpg",
                              Gps{50.5, 30.25, QStringLiteral("N"), QStringLiteral("E")}, "50.5", "30.25"},
                      GpsCase{"south west", "sw.jpg",
                              Gps{50.5, 30.25, QStringLiteral("S"), QStringLiteral("W")}, "-50.5", "-30.25"},
                      GpsCase{"lower case refs", "lc.jpg",
                              Gps{50.5, 30.25, QStringLiteral("s"), QStringLiteral("w")}, "-50.5", "-30.25"},
                      GpsCase{"blanks around refs", "blank.jpg",
                              Gps{50.5, 30.25, QStringLiteral(" s "), QStringLiteral(" w")}, "-50.5",
                              "-30.25"},
                      GpsCase{"lower case north", "n.jpg",
                              Gps{1.5, 2.5, QStringLiteral("n"), QStringLiteral("e")}, "1.5", "2.5"},
                      GpsCase{"latitude without ref", "noref.jpg",
                              Gps{50.5, 30.25, std::nullopt, QStringLiteral("E")}, "", "30.25"},
                      GpsCase{"latitude without longitude", "nolon.jpg",
                              Gps{50.5, std::nullopt, QStringLiteral("N"), std::nullopt}, "50.5", ""},
                      GpsCase{"six decimals rounded", "round.jpg",
                              Gps{37.77492949, 122.41941549, QStringLiteral("N"), QStringLiteral("W")},
                              "37.774929", "-122.419415"},
                      GpsCase{"zero is a position", "zero.jpg",
                              Gps{0.0, 0.0, QStringLiteral("N"), QStringLiteral("E")}, "0", "0"},
                      GpsCase{"png", "sw.png", Gps{50.5, 30.25, QStringLiteral("S"), QStringLiteral("W")},
                              "-50.5", "-30.25"},
                      GpsCase{"tiff with blanks", "blank.tif",
                              Gps{50.5, 30.25, QStringLiteral("S "), QStringLiteral(" W ")}, "-50.5",
                              "-30.25"},
                      GpsCase{"heic", "sw.heic", Gps{50.5, 30.25, QStringLiteral("S"), QStringLiteral("W")},
                              "-50.5", "-30.25"}),
    [](const auto &info) { return caseName(info.param.description); });

// The blanks around the note must survive: this reader trims references, not notes.
TEST(Reader, NotesAndKeywordsAreKeptUnchanged)
{
    TestBundle bundle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noted.jpg"));
    Photo photo;
    photo.userComment = QStringLiteral("  Morning in Київ  ");
    photo.keywords = {QStringLiteral("Sea"), QStringLiteral("Straße")};
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));

    const auto record = Window1::getgpsinfofromfile(path);
    EXPECT_EQ(record->notes, QStringLiteral("  Morning in Київ  "));
    // This is exiftool's printed line as it stands: values joined by a comma and a blank, then the
    // line break.
    EXPECT_EQ(record->keywords, QStringLiteral("Sea, Straße\n"));
    EXPECT_TRUE(record->latitude.isEmpty());
    EXPECT_TRUE(record->longitude.isEmpty());
}

// A readable photo without metadata is no error: these fields come back empty, while an unreadable
// file throws.
TEST(Reader, PhotoWithoutExifKeepsWhatExiftoolPrinted)
{
    TestBundle bundle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.jpg"));
    ASSERT_TRUE(photofixtures::makePhoto(path));
    const auto record = Window1::getgpsinfofromfile(path);
    EXPECT_TRUE(record->latitude.isEmpty());
    EXPECT_TRUE(record->longitude.isEmpty());
    EXPECT_TRUE(record->notes.isEmpty());
    EXPECT_TRUE(record->keywords.isEmpty()); // exiftool prints nothing for a missing tag
}

// Only the keywords depend on exiftool. With none in the bundle no command is started, and
// coordinates and notes are still read from the image.
TEST(Reader, WithoutExiftoolKeywordsStayEmptyAndNothingRuns)
{
    TestBundle bundle({.withExiftool = false});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagged.jpg"));
    Photo photo;
    photo.gps = Gps{50.5, 30.25};
    photo.userComment = QStringLiteral("note");
    photo.keywords = {QStringLiteral("one")};
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));

    ShellRecorder recorder;
    const auto record = Window1::getgpsinfofromfile(path);
    EXPECT_TRUE(recorder.runs.empty());
    EXPECT_TRUE(record->keywords.isEmpty());
    EXPECT_EQ(record->latitude, QStringLiteral("50.5"));
    EXPECT_EQ(record->notes, QStringLiteral("note"));
}

TEST(Reader, ExiftoolDiagnosticsBecomePartOfTheKeywords)
{
    TestBundle bundle;
    QTemporaryDir dir;
    // Qt and exiv2 read this JPEG, but its end is missing; exiftool warns about what it finds.
    const QString path = dir.filePath(QStringLiteral("cut.jpg"));
    Photo photo;
    photo.keywords = {QStringLiteral("kept")};
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A JPEG ends with a two-byte end marker; cutting exactly that leaves the picture data and the
    // keywords in place.
    file.resize(file.size() - 2);
    file.close();
    // The same question is put to exiftool directly, with both output channels merged, so the test
    // compares against whatever this exiftool prints and need not know its wording.
    QProcess direct;
    direct.setProcessChannelMode(QProcess::MergedChannels);
    direct.start(bundle.exiftoolPath(), {QStringLiteral("-keywords"), QStringLiteral("-s"),
                                         QStringLiteral("-s"), QStringLiteral("-s"), path});
    ASSERT_TRUE(direct.waitForFinished(60000));
    const auto record = Window1::getgpsinfofromfile(path);
    EXPECT_EQ(record->keywords, QString::fromUtf8(direct.readAll()));
    EXPECT_TRUE(record->keywords.contains(QStringLiteral("kept")));
}

namespace
{

// A path the reader cannot open as a photo; make says what is put there before the read.
struct UnreadableCase {
    const char *description;
    const char *fileName;
    enum { Text, Empty, Folder, Missing } make;
};

class ReaderUnreadable : public ::testing::TestWithParam<UnreadableCase>
{
};

} // namespace

TEST_P(ReaderUnreadable, FailsWithAnErrorAndRunsNothing)
{
    TestBundle bundle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    switch (GetParam().make) {
    case UnreadableCase::Text:
        ASSERT_TRUE(photofixtures::writeBytes(path, "just some text\n"));
        break;
    case UnreadableCase::Empty:
        ASSERT_TRUE(photofixtures::writeBytes(path, QByteArray()));
        break;
    case UnreadableCase::Folder:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    // Nothing is created, so the path names no file at all.
    case UnreadableCase::Missing:
        break;
    }
    ShellRecorder recorder;
    EXPECT_THROW(Window1::getgpsinfofromfile(path), std::exception);
    EXPECT_TRUE(recorder.runs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reader, ReaderUnreadable,
    ::testing::Values(UnreadableCase{"text named jpg", "text.jpg", UnreadableCase::Text},
                      UnreadableCase{"zero bytes", "zero.jpg", UnreadableCase::Empty},
                      UnreadableCase{"folder named jpg", "x.jpg", UnreadableCase::Folder},
                      UnreadableCase{"vanished file", "gone.jpg", UnreadableCase::Missing}),
    [](const auto &info) { return caseName(info.param.description); });

TEST(Reader, NoResourcesFolderIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    // The photo itself is readable, so the missing resources folder is what must cause the
    // exception.
    ASSERT_TRUE(photofixtures::makePhoto(path));
    // The override outlives this test, so it must be set back at the end. EXPECT_THROW lets the
    // test go on to that line even when it fails, where ASSERT_THROW would return early.
    resources::setResourcesFolderOverride(dir.filePath(QStringLiteral("no such folder")));
    EXPECT_THROW(Window1::getgpsinfofromfile(path), std::exception);
    resources::setResourcesFolderOverride(QString());
}
