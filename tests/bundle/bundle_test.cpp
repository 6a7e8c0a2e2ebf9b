/*
 * Checks the built app bundle at the path ORVANE_TEST_BUNDLE by running its exiftool and by
 * looking up its other files on disk.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

// The built bundle carries a working exiftool and half_mt.
TEST(Bundle, ExiftoolRunsFromTheBundle)
{
    const QString exiftool = QString(ORVANE_TEST_BUNDLE) + "/Contents/Resources/exiftool/exiftool";
    ASSERT_TRUE(QFileInfo(exiftool).isExecutable());
    QProcess p;
    p.start(exiftool, {"-ver"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(p.readAllStandardOutput().trimmed().isEmpty());
}

TEST(Bundle, HalfMtAndInfoPlistArePresent)
{
    const QString contents = QString(ORVANE_TEST_BUNDLE) + "/Contents";
    EXPECT_TRUE(QFileInfo(contents + "/Resources/half_mt").isExecutable());
    QFile plist(contents + "/Info.plist");
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    const QByteArray text = plist.readAll();
    // Compares key, single newline and value byte for byte, so a reindented plist or another
    // version number fails here.
    EXPECT_TRUE(text.contains("<key>CFBundleVersion</key>\n<string>2.1.3</string>"));
}
