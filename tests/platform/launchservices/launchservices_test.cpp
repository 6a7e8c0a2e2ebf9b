/*
 * Builds small folder trees in a temporary folder and checks which of them LaunchServices takes
 * for bundles and which for applications. In the table, a bundle is a folder with a package
 * extension, in small or capital letters, and a Contents folder inside; the applications are .app
 * bundles that also have Contents/MacOS. A separate test covers links, missing paths and an empty
 * path.
 */
#include "platform/launchservices/LaunchServices.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Shape
{
    const char *description;
    const char *name;
    const char *inner; // folder made inside, or nullptr
    bool isFolder;
    bool bundle;
    bool application;
};

// GoogleTest finds this through the namespace of Shape, so it must stay beside the struct; a
// failure then prints the description instead of raw bytes.
void PrintTo(const Shape &shape, std::ostream *out)
{
    *out << shape.description;
}

class PackageShapes : public ::testing::TestWithParam<Shape>
{};

TEST_P(PackageShapes, TellBundlesAndApplications)
{
    const Shape &shape = GetParam();
    QTemporaryDir root;
    const QString path = root.filePath(QString::fromUtf8(shape.name));
    if (shape.isFolder) {
        ASSERT_TRUE(QDir().mkpath(path));
        if (shape.inner) {
            ASSERT_TRUE(QDir().mkpath(path + "/" + shape.inner));
        }
    } else {
        QFile file(path);
        // Opening for writing is enough to create the empty file, and it is closed at the end of
        // this block, before the checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(LaunchServices::isBundle(path), shape.bundle);
    EXPECT_EQ(LaunchServices::isApplication(path), shape.application);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PackageShapes,
    ::testing::Values(Shape{"application", "Viewer.app", "Contents/MacOS", true, true, true},
                      Shape{"app without MacOS is a bundle only", "Half.app", "Contents", true, true, false},
                      Shape{"app ending in capitals", "LOUD.APP", "Contents/MacOS", true, true, true},
                      Shape{"plug-in bundle", "Filter.bundle", "Contents", true, true, false},
                      Shape{"plugin bundle", "Effects.plugin", "Contents", true, true, false},
                      Shape{"app name without Contents", "Empty.app", nullptr, true, false, false},
                      Shape{"plain folder with Contents", "Holiday", "Contents/MacOS", true, false, false},
                      Shape{"folder named like a photo", "trip.jpg", "Contents", true, false, false},
                      Shape{"a file named .app", "notes.app", nullptr, false, false, false}),
    [](const auto &info) { return caseName(info.param.description); });

TEST(LaunchServices, FollowsLinksAndRejectsMissingPaths)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("Real.app/Contents/MacOS")));
    // The link ends in .app as well, so the name fits either way and the test rests on finding
    // Contents/MacOS through the link.
    ASSERT_TRUE(QFile::link(root.filePath("Real.app"), root.filePath("Alias.app")));
    EXPECT_TRUE(LaunchServices::isApplication(root.filePath("Alias.app")));
    EXPECT_FALSE(LaunchServices::isBundle(root.filePath("Gone.app")));
    EXPECT_FALSE(LaunchServices::isApplication(QString()));
}

} // namespace
