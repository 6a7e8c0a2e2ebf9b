#include "app/updatecheck.h"
#include "tests/app/UpdateTestSettings.h"
#include "tests/support/HttpsServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>

using namespace updatecheck;

namespace
{

struct PlistCase {
    const char *description;
    QByteArray content; // empty: no file at all
    const char *key;
    const char *expected;
};

void PrintTo(const PlistCase &c, std::ostream *os)
{
    *os << c.description;
}

class PlistReading : public ::testing::TestWithParam<PlistCase>
{
};

TEST_P(PlistReading, GivesTheValueOrNotFound)
{
    const PlistCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("Info.plist");
    if (!c.content.isEmpty()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    EXPECT_EQ(readplistvalue(path, c.key), QString::fromUtf8(c.expected));
}

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlistReading,
    ::testing::Values(
        PlistCase{"one element per line",
                  kHead + "<key>CFBundleVersion</key>\n<string>2.1.3</string>\n</dict>\n</plist>\n",
                  "CFBundleVersion", "2.1.3"},
        PlistCase{"key in another case, indented",
                  kHead + "\t<key>cfbundleversion</key>\n\t<string>2.1.3.0</string>\n", "CFBundleVersion",
                  "2.1.3.0"},
        PlistCase{"key given with blanks", kHead + "<key>CFBundleVersion</key>\n<string>2.1.3</string>\n",
                  "  CFBundleVersion ", "2.1.3"},
        PlistCase{"first match wins",
                  kHead + "<key>CFBundleVersion</key>\n<string>1.0</string>\n<key>CFBundleVersion</"
                          "key>\n<string>9.9</string>\n",
                  "CFBundleVersion", "1.0"},
        PlistCase{"key absent", kHead + "<key>CFBundleName</key>\n<string>Orvane</string>\n",
                  "CFBundleVersion", "Not Found"},
        PlistCase{"not one element per line",
                  "<plist><dict><key>CFBundleVersion</key><string>2.1.3</string></dict></plist>\n",
                  "CFBundleVersion", "Not Found"},
        PlistCase{"key on the last line", kHead + "<key>CFBundleVersion</key>", "CFBundleVersion",
                  "Not Found"},
        PlistCase{"value line too short", kHead + "<key>CFBundleVersion</key>\n<string>\n", "CFBundleVersion",
                  "Not Found"},
        PlistCase{"Windows line ends", kHead + "<key>CFBundleVersion</key>\r\n<string>2.1.3</string>\r\n",
                  "CFBundleVersion", "2.1.3"},
        PlistCase{"not UTF-8 around the key",
                  "\xff\xfe<junk>\n<key>CFBundleVersion</key>\n<string>2.1.3</string>\n", "CFBundleVersion",
                  "2.1.3"},
        PlistCase{"missing file", "", "CFBundleVersion", "Not Found"}));

TEST(PlistReadingFile, AFolderInPlaceOfTheFileIsNotFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Info.plist"));
    EXPECT_EQ(readplistvalue(dir.filePath("Info.plist"), "CFBundleVersion"), kNotFound);
}

TEST(VersionText, CutBeforeTheThirdDotAndCompareAsText)
{
    EXPECT_EQ(cutversion("2.1.3.7"), "2.1.3");
    EXPECT_EQ(cutversion("2.1.3"), "2.1.3");
    EXPECT_EQ(cutversion("2.1.3."), "2.1.3");
    EXPECT_EQ(cutversion("Not Found"), "Not Found");
    EXPECT_EQ(cutversion(""), "");

    EXPECT_FALSE(isnewer("2.1.3", "2.1.3"));
    EXPECT_TRUE(isnewer("2.1.4", "2.1.3"));
    EXPECT_FALSE(isnewer("2.1.10", "2.1.3")); // text, not numbers
    EXPECT_TRUE(isnewer("3.0", "2.1.3"));
    EXPECT_TRUE(isnewer("2.1.3.1", "2.1.3"));
    EXPECT_FALSE(isnewer("2.1.2", "2.1.3"));
    EXPECT_FALSE(isnewer("2.1.3B", "2.1.3b")); // case is ignored
    EXPECT_FALSE(isnewer("9.9", "Not Found"));
}

// The server of these tests, with the client's settings pointed at it.
class VersionFetch : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        pointUpdateCheckAt(server);
    }
    void TearDown() override { forgetUpdateServer(); }
    HttpsServer server;
};

TEST_F(VersionFetch, AddressesLieUnderTheConfiguredServer)
{
    EXPECT_EQ(versionfileurl(), server.baseUrl() + "/ver/orvane.txt");
    EXPECT_EQ(installerurl(), server.baseUrl() + "/download/orvane.dmg");
    EXPECT_EQ(siblingproducturl(), server.baseUrl() + "/apps/plumeris/");
}

TEST_F(VersionFetch, RepliesThatCountAsUnreachableGiveNoText)
{
    struct Row {
        const char *description;
        HttpsServer::Reply reply;
        const char *expected;
    };
    const Row rows[] = {
        {"current version with a line break", {200, "2.1.3\n", false}, "2.1.3"},
        {"blanks around", {200, "  2.1.4 \r\n", false}, "2.1.4"},
        {"empty body", {200, "", false}, ""},
        {"not found", {404, "2.9.9", false}, ""},
        {"server error page", {500, "<html>9.9</html>", false}, ""},
        {"a megabyte body", {200, QByteArray(1024 * 1024, '9'), false}, ""},
        {"not UTF-8", {200, "2.1.\xff\xfe", false}, ""},
        {"stalled server", {200, "", true}, ""},
    };
    for (const Row &row : rows) {
        server.setReply("/ver/orvane.txt", row.reply);
        EXPECT_EQ(fetchversiontext(versionfileurl()), QString::fromUtf8(row.expected)) << row.description;
    }
}

TEST_F(VersionFetch, AServerWithoutATrustedCertificateIsUnreachable)
{
    server.setReply("/ver/orvane.txt", {200, "9.9", false});
    unsetenv("ORVANE_UPDATE_CA"); // the system's store does not know the test certificate
    EXPECT_EQ(fetchversiontext(versionfileurl()), "");
    EXPECT_EQ(server.requestCount("/ver/orvane.txt"), 0);
}

TEST(VersionFetchOffline, TheDefaultServerNeverResolves)
{
    unsetenv("ORVANE_UPDATE_SERVER");
    EXPECT_TRUE(versionfileurl().startsWith("https://"));
    EXPECT_TRUE(QUrl(versionfileurl()).host().endsWith(".invalid"));
    EXPECT_EQ(fetchversiontext(versionfileurl()), "");
}

} // namespace
