/*
 * Checks that a path becomes one shell word and that exiftool commands are built from such words.
 * getcmdfile quotes a path, and printedByShell hands the word to a shell and returns what arrives.
 * startengine and getgpsinfofromfile join quoted paths with fixed options, and a ShellRecorder
 * keeps each command with its mode for comparison.
 */
#include "mainwindow/Window1.h"

#include "ShellRecorder.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/ShellWords.h"
#include "tests/support/TestBundle.h"

#include "platform/framework/Resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{

QString quoted(const QString &path)
{
    return Window1::getcmdfile(path);
}

} // namespace

TEST(Getcmdfile, EveryNastyPathComesBackWhole)
{
    // Quotes, blanks, line breaks, a leading dash and $(id) must all arrive as plain text, with
    // nothing expanded or split; the comparison is by UTF-8 bytes.
    const char *paths[] = {"/tmp/a b/it's.jpg",
                           "/tmp/$(id)`id`$HOME.jpg",
                           "/tmp/a\\b\\'c\".jpg",
                           "/tmp/x & y; z | w.jpg",
                           "/tmp/line\nbreak\r.jpg",
                           "-rf",
                           "/tmp/Київ ☃ café.heic",
                           "'",
                           "''\\''"};
    for (const char *raw : paths) {
        const QString path = QString::fromUtf8(raw);
        EXPECT_EQ(printedByShell(Window1::getcmdfile(path)), path.toUtf8()) << raw;
    }
}

// For a link the word holds the path of the file it points to, not that of the link.
TEST(Getcmdfile, FollowsLinks)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.jpg"));
    ASSERT_TRUE(photofixtures::writeBytes(real, "x"));
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("link.jpg"))));
    EXPECT_EQ(printedByShell(Window1::getcmdfile(dir.filePath(QStringLiteral("link.jpg")))), real.toUtf8());
}

TEST(Startengine, StartsTheBundledExiftoolWithSixBlanksBeforeVer)
{
    TestBundle bundle;
    ASSERT_TRUE(bundle.isValid());
    ShellRecorder recorder;
    Window1::startengine();
    ASSERT_EQ(recorder.runs.size(), 1u);
    // The bundle's path holds blanks, quotes and a dollar sign.
    EXPECT_EQ(recorder.runs[0].first, quoted(bundle.exiftoolPath()) + QStringLiteral("      -ver"));
    // The start does not wait for exiftool to end, unlike the keyword read, which uses
    // RunToCompletion.
    EXPECT_EQ(recorder.runs[0].second, Shell::Mode::NotWaitedFor);
    EXPECT_TRUE(recorder.runs[0].first.startsWith(u'\''));
}

TEST(Startengine, DoesNothingWithoutExiftool)
{
    TestBundle bundle({.withExiftool = false});
    ASSERT_TRUE(bundle.isValid());
    ShellRecorder recorder;
    Window1::startengine();
    EXPECT_TRUE(recorder.runs.empty());
}

TEST(Startengine, FailsWithoutAResourcesFolder)
{
    QTemporaryDir dir;
    // The override would stay in force for later tests, so the last line sets it back; the checks
    // in between are EXPECT, which do not leave the test early.
    resources::setResourcesFolderOverride(dir.filePath(QStringLiteral("none")));
    ShellRecorder recorder;
    EXPECT_ANY_THROW(Window1::startengine());
    EXPECT_TRUE(recorder.runs.empty());
    resources::setResourcesFolderOverride(QString());
}

TEST(ExiftoolRun, PhotoAndBundleWithNastyPathsReachExiftoolAsOneArgument)
{
    TestBundle bundle;
    QTemporaryDir dir;
    // Folder and file name both hold characters a shell acts on. If quoting failed, exiftool would
    // get other arguments and the keywords would not come back.
    const QString folder = dir.filePath(QStringLiteral("it's $HOME & `x`; (1)"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Київ \"фото\".jpg");
    photofixtures::Photo photo;
    photo.keywords = {QStringLiteral("alpha"), QStringLiteral("beta")};
    ASSERT_TRUE(photofixtures::makePhoto(path, photo));

    ShellRecorder recorder;
    const auto record = Window1::getgpsinfofromfile(path);
    EXPECT_EQ(record->keywords, QStringLiteral("alpha, beta\n"));
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_EQ(recorder.runs[0].first,
              quoted(bundle.exiftoolPath()) + u' ' + quoted(path) + QStringLiteral(" -keywords -s -s -s"));
    EXPECT_EQ(recorder.runs[0].second, Shell::Mode::RunToCompletion);
}
