/*
 * Tests the two static readers that fetch a single field from a photo file: the rotation word and
 * the user's notes. Each test makes its own file in a temporary directory, so no window and no
 * shared state are involved. Files that are missing or are no images must give the same neutral
 * answers as photos without the field.
 */
#include "mainwindow/Window1.h"

#include "ShellRecorder.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using photofixtures::Photo;

namespace
{

struct OrientationCase {
    const char *description;
    const char *fileName;
    int orientation; // 0: none written
    const char *expected;
};

class Getorientation : public ::testing::TestWithParam<OrientationCase>
{
};

} // namespace

// The words count counter-clockwise: Exif 6 needs a quarter turn clockwise, which is rotate270,
// and 8 needs the opposite, rotate90. Orientation 3, a half turn, gives "no" just like 1 and a
// missing tag.
TEST_P(Getorientation, MapsTheExifOrientationToARotationWord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    // Making a HEIC file depends on an encoder on the machine, so its absence skips the case and
    // does not fail it.
    if (path.endsWith(QLatin1String(".heic")) && !photofixtures::canMakeHeic()) {
        GTEST_SKIP() << "no HEIC encoder here";
    }
    Photo photo;
    photo.orientation = GetParam().orientation;
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));
    EXPECT_EQ(Window1::getorientation(path).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SingleFields, Getorientation,
                         ::testing::Values(OrientationCase{"six", "six.jpg", 6, "rotate270"},
                                           OrientationCase{"eight", "eight.jpg", 8, "rotate90"},
                                           OrientationCase{"upside down", "three.jpg", 3, "no"},
                                           OrientationCase{"normal", "one.jpg", 1, "no"},
                                           OrientationCase{"none", "none.jpg", 0, "no"},
                                           OrientationCase{"tiff six", "six.tif", 6, "rotate270"},
                                           OrientationCase{"heic eight", "eight.heic", 8, "rotate90"}),
                         [](const auto &info) { return caseName(info.param.description); });

TEST(SingleFields, NotesAreTheUserCommentOrEmpty)
{
    QTemporaryDir dir;
    const QString noted = dir.filePath(QStringLiteral("noted.png"));
    Photo photo;
    photo.userComment = QStringLiteral("A note\nwith two lines");
    ASSERT_TRUE(photofixtures::makePhoto(noted, photo));
    EXPECT_EQ(Window1::getnotes(noted), QStringLiteral("A note\nwith two lines"));

    const QString bare = dir.filePath(QStringLiteral("bare.jpg"));
    ASSERT_TRUE(photofixtures::makePhoto(bare));
    EXPECT_EQ(Window1::getnotes(bare), QString());
}

// Covers both a file whose name promises a JPEG but whose bytes are text, and a path with no file
// behind it.
TEST(SingleFields, NonImagesGiveEmptyNotesAndNoTurnWithoutAnError)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.jpg"));
    ASSERT_TRUE(photofixtures::writeBytes(text, "not a photo"));
    EXPECT_EQ(Window1::getnotes(text), QString());
    EXPECT_EQ(Window1::getorientation(text), QStringLiteral("no"));
    EXPECT_EQ(Window1::getnotes(dir.filePath(QStringLiteral("missing.jpg"))), QString());
    EXPECT_EQ(Window1::getorientation(dir.filePath(QStringLiteral("missing.jpg"))), QStringLiteral("no"));
}
