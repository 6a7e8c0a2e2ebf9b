/*
 * Tests the parts of the update check one by one: reading a value from a property list, cutting
 * and comparing version texts, deciding whether a text is a version at all, and fetching that text
 * from a server. The pure text functions are driven by tables of cases. The fetching tests run
 * against a loopback HTTPS server whose reply is replaced for each case, with the client's
 * settings pointed at it in SetUp and reset in TearDown. Throughout, failure is an ordinary value,
 * "Not Found" for the property list and an empty text for the fetch, so callers have no error to
 * catch.
 */
#include "app/updatecheck.h"
#include "tests/app/UpdateTestSettings.h"
#include "tests/support/CaseName.h"
#include "tests/support/HttpsServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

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

// Writes the case's content to a file in a temporary folder and reads it back. With empty content
// the file is not created, which is how the missing file is tested.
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

// The reader works line by line and is no XML parser: the key has to stand on a line of its own
// with its value on the next. Several cases leave dict and plist unclosed and still give a value,
// while valid XML on a single line gives "Not Found". Case and surrounding blanks in the key do
// not matter, and neither do Windows line ends.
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

// The path exists here but cannot be read as a file, and the result must be the same as for a
// missing one.
TEST(PlistReadingFile, AFolderInPlaceOfTheFileIsNotFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Info.plist"));
    EXPECT_EQ(readplistvalue(dir.filePath("Info.plist"), "CFBundleVersion"), kNotFound);
}

TEST(VersionText, CutBeforeTheThirdDotAndCompareAsText)
{
    // Only a third dot cuts the text. With fewer dots it comes back unchanged, including "Not
    // Found" and the empty text.
    EXPECT_EQ(cutversion("2.1.3.7"), "2.1.3");
    EXPECT_EQ(cutversion("2.1.3"), "2.1.3");
    EXPECT_EQ(cutversion("2.1.3."), "2.1.3");
    EXPECT_EQ(cutversion("Not Found"), "Not Found");
    EXPECT_EQ(cutversion(""), "");

    EXPECT_FALSE(isnewer("2.1.3", "2.1.3"));
    EXPECT_TRUE(isnewer("2.1.4", "2.1.3"));
    // The texts first differ after "2.1.", where "1" sorts before "3", so 2.1.10 does not count as
    // newer than 2.1.3.
    EXPECT_FALSE(isnewer("2.1.10", "2.1.3")); // text, not numbers
    EXPECT_TRUE(isnewer("3.0", "2.1.3"));
    // When one text is the beginning of the other, the longer one sorts later and counts as newer.
    EXPECT_TRUE(isnewer("2.1.3.1", "2.1.3"));
    EXPECT_FALSE(isnewer("2.1.2", "2.1.3"));
    EXPECT_FALSE(isnewer("2.1.3B", "2.1.3b")); // case is ignored
    // Digits sort before letters, so when the local version could not be read, no numeric version
    // counts as newer and no update is offered.
    EXPECT_FALSE(isnewer("9.9", "Not Found"));
}

struct VersionTextCase {
    const char *description;
    QString text;
    bool isVersion;
};

void PrintTo(const VersionTextCase &c, std::ostream *os)
{
    *os << c.description;
}

class VersionTextForm : public ::testing::TestWithParam<VersionTextCase>
{
};

// This check is what keeps an error page or a login page from being taken for a version number.
TEST_P(VersionTextForm, AcceptsDigitsInDottedPartsOnly)
{
    EXPECT_EQ(isversiontext(GetParam().text), GetParam().isVersion);
}

// The limit of 32 characters applies after trimming: two blanks, 32 digits and a line break are 35
// characters, yet they pass. Blanks are tolerated only at the ends, each part between dots needs
// at least one digit, and only ASCII digits count.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionTextForm,
    ::testing::Values(
        VersionTextCase{"three parts", "2.1.3", true},
        VersionTextCase{"one part", "3", true},
        VersionTextCase{"trailing newline", "2.1.3\n", true},
        VersionTextCase{"blanks and tabs around", " \t2.1.4\r\n", true},
        VersionTextCase{"exactly 32 characters", QString(32, QChar('7')), true},
        VersionTextCase{"33 characters", QString(33, QChar('7')), false},
        VersionTextCase{"32 characters after trimming", "  " + QString(32, QChar('1')) + "\n", true},
        VersionTextCase{"empty", "", false},
        VersionTextCase{"whitespace only", " \r\n\t", false},
        VersionTextCase{"an empty part in the middle", "1..2", false},
        VersionTextCase{"leading dot", ".1", false},
        VersionTextCase{"trailing dot", "2.1.", false},
        VersionTextCase{"dots only", "...", false},
        VersionTextCase{"a letter", "2.1.3b", false},
        VersionTextCase{"an inner blank", "2.1 .3", false},
        VersionTextCase{"two lines", "2.1.3\n2.1.4", false},
        VersionTextCase{"an HTML page", "<!DOCTYPE html><html>2.1.4</html>", false},
        VersionTextCase{"a NUL inside", QString("2.1") + QChar(0) + "3", false},
        VersionTextCase{"other digits than ASCII", QString::fromUtf8("\u0662.\u0661"), false}),
    [](const auto &info) { return caseName(info.param.description); });

// The server of these tests, with the client's settings pointed at it.
class VersionFetch : public ::testing::Test
{
  protected:
    // The server must be running before its address is handed to the client's settings.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        pointUpdateCheckAt(server);
    }
    void TearDown() override { forgetUpdateServer(); }
    HttpsServer server;
};

// All three addresses are built from one configurable base, so pointing the client at a test
// server moves them together.
TEST_F(VersionFetch, AddressesLieUnderTheConfiguredServer)
{
    EXPECT_EQ(versionfileurl(), server.baseUrl() + "/ver/orvane.txt");
    EXPECT_EQ(installerurl(), server.baseUrl() + "/download/orvane.dmg");
    EXPECT_EQ(siblingproducturl(), server.baseUrl() + "/apps/plumeris/");
}

// A reply counts only if it arrives in time with a success status and its trimmed body is a
// version text. Anything else gives the empty text, so the caller cannot tell a bad reply from an
// unreachable server.
TEST_F(VersionFetch, RepliesThatCountAsUnreachableGiveNoText)
{
    struct Row {
        const char *description;
        HttpsServer::Reply reply;
        const char *expected;
    };
    // The "not found" row carries a well-formed version in its body, so only the status can be the
    // reason it is refused. The third member of a reply makes the server stall, and the fetch must
    // then give up by itself.
    const Row rows[] = {
        {"current version with a line break", {200, "2.1.3\n", false}, "2.1.3"},
        {"blanks around", {200, "  2.1.4 \r\n", false}, "2.1.4"},
        {"empty body", {200, "", false}, ""},
        {"not found", {404, "2.9.9", false}, ""},
        {"server error page", {500, "<html>9.9</html>", false}, ""},
        {"a megabyte body", {200, QByteArray(1024 * 1024, '9'), false}, ""},
        {"not UTF-8", {200, "2.1.\xff\xfe", false}, ""},
        {"stalled server", {200, "", true}, ""},
        {"a login page instead of the file",
         {200, "<!DOCTYPE html>\n<html><head><title>Wi-Fi 2.4</title></head></html>\n", false},
         ""},
        {"whitespace only", {200, " \t\r\n ", false}, ""},
        {"an empty part", {200, "1..2", false}, ""},
        {"a long digit string", {200, QByteArray(40, '9'), false}, ""},
        {"a version with a trailing newline", {200, "2.1.4\n", false}, "2.1.4"},
    };
    for (const Row &row : rows) {
        server.setReply("/ver/orvane.txt", row.reply);
        EXPECT_EQ(fetchversiontext(versionfileurl()), QString::fromUtf8(row.expected)) << row.description;
    }
}

// The reply holds a valid, higher version, so an empty result can come only from the refused
// connection.
TEST_F(VersionFetch, AServerWithoutATrustedCertificateIsUnreachable)
{
    server.setReply("/ver/orvane.txt", {200, "9.9", false});
    HttpClient::setDefaults(1500, {}); // the system's store does not know the test certificate
    EXPECT_EQ(fetchversiontext(versionfileurl()), "");
    // The TLS handshake fails before a request is sent, so the server must not have counted one.
    EXPECT_EQ(server.requestCount("/ver/orvane.txt"), 0);
}

// Uses no fixture, because it needs the built-in address rather than a test server.
TEST(VersionFetchOffline, TheDefaultServerNeverResolves)
{
    setMakerServerBase({});
    // With this variable set, the address would not be the default one, so there would be nothing
    // to check.
    if (qEnvironmentVariableIsSet("ORVANE_UPDATE_SERVER")) {
        GTEST_SKIP() << "the update server is set in this environment";
    }
    EXPECT_TRUE(versionfileurl().startsWith("https://"));
    // The top-level domain "invalid" is reserved and does not resolve, so the fetch fails without
    // reaching any real server.
    EXPECT_TRUE(QUrl(versionfileurl()).host().endsWith(".invalid"));
    EXPECT_EQ(fetchversiontext(versionfileurl()), "");
}

} // namespace
