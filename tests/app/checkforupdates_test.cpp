/*
 * Runs the application's update check against a loopback HTTPS server and compares what the user
 * would see with a table of cases. Each case sets the local version in Info.plist, the server's
 * reply and the answer to the question; the scripted message box, dialog and URL opener record
 * what happens. The fixture installs these through process-wide settings and withdraws them again
 * after each test. Two further tests use the same fixture to check the reading of the plist and
 * the yes-or-no dialog directly.
 */
#include "app/App.h"
#include "platform/framework/Resources.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/framework/services/ShowURL.h"
#include "tests/app/UpdateTestSettings.h"
#include "tests/support/HttpsServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{

// Both texts are compared whole, so a change of wording in the application has to be made here as
// well.
const char *const kUnreachable = "Our Update Server cannot be reached at the moment. Please try again later";
const char *const kUpToDate = "You are currently up to date";

// The rows below fill this by position, so a new or moved field means going through the whole
// table.
struct UpdateCase {
    const char *description;
    const char *plistVersion; // nullptr: no Info.plist in the bundle
    HttpsServer::Reply reply;
    bool showmessages;
    // Has no effect in rows where no question is expected.
    int answer;          // 0 Yes, 1 No
    const char *message; // the message box, or nullptr
    // Versions are ordered as text: 2.1.10 comes before 2.1.3 because 1 sorts before 3 at the
    // fifth character, so it is not offered. Without a plist the local version is "Not Found",
    // whose N sorts after the digits, so 2.1.4 is not offered either.
    const char *offered; // the version put in the question, or nullptr
    bool opensInstaller;
};

// GoogleTest finds this by the namespace of the type, so it has to stay beside UpdateCase.
// Failures then name the case instead of printing its raw bytes.
void PrintTo(const UpdateCase &c, std::ostream *os)
{
    *os << c.description;
}

// A bundle whose Contents folder holds an Info.plist, a loopback server, and scripted services.
class UpdateCheck : public ::testing::TestWithParam<UpdateCase>
{
  protected:
    void SetUp() override
    {
        // The server has to be running before its address is passed on in the next line.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        pointUpdateCheckAt(server);
        // No Info.plist is written here, so a test can begin with a bundle that has none.
        ASSERT_TRUE(QDir(bundle.path()).mkpath("Contents/Resources"));
        resources::setResourcesFolderOverride(bundle.filePath("Contents/Resources"));
        useServices(&box, &dialogs, &urls);
    }
    void TearDown() override
    {
        // The scripted services are members and are destroyed after this method, so the global
        // pointers are cleared while they still exist.
        useServices(nullptr, nullptr, nullptr);
        resources::setResourcesFolderOverride({});
        forgetUpdateServer();
    }
    // The version goes into the XML unescaped, so it must not contain < or &. A failed assertion
    // ends this helper but not the test that called it.
    void writePlist(const char *version)
    {
        QFile file(bundle.filePath("Contents/Info.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                              "<dict>\n<key>CFBundleVersion</key>\n<string>") +
                   version + "</string>\n</dict>\n</plist>\n");
    }

    QTemporaryDir bundle;
    HttpsServer server;
    ScriptedMessageBox box;
    ScriptedMessageDialog dialogs;
    ScriptedUrlOpener urls;
};

TEST_P(UpdateCheck, ShowsWhatTheTableSays)
{
    const UpdateCase &c = GetParam();
    if (c.plistVersion) {
        writePlist(c.plistVersion);
    }
    server.setReply("/ver/orvane.txt", c.reply);
    dialogs.answers = {c.answer};
    App app;

    app.CheckforUpdates(c.showmessages);

    // Exactly one request, in the failing cases too: the check does not try again by itself.
    EXPECT_EQ(server.requestCount("/ver/orvane.txt"), 1);
    if (c.message) {
        EXPECT_EQ(box.shown, QStringList({c.message}));
    } else {
        EXPECT_TRUE(box.shown.isEmpty()) << box.shown.join("|").toStdString();
    }
    if (c.offered) {
        // An assertion and not an expectation, because front() on an empty list is undefined.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        const MessageDialog &question = dialogs.shown.front();
        EXPECT_EQ(question.Message, QString("There is an Updated Version %1 available. Do You Want "
                                            "to Download It Now ?")
                                        .arg(c.offered));
        EXPECT_EQ(question.IconKind, MessageDialog::Icon::Question);
        EXPECT_EQ(question.ActionButton.Caption, "Yes");
        EXPECT_EQ(question.CancelButton.Caption, "No");
        EXPECT_TRUE(question.CancelButton.Visible);
    } else {
        EXPECT_TRUE(dialogs.shown.empty());
    }
    // Compares the complete list, so an address opened without a Yes, or opened twice, fails the
    // case.
    EXPECT_EQ(urls.opened,
              c.opensInstaller ? QStringList({server.baseUrl() + "/download/orvane.dmg"}) : QStringList());
}

// Replies are trimmed before use, so " 2.1.4\r\n" is offered as 2.1.4. Error statuses, empty or
// blank bodies, oversized ones, bytes that are not UTF-8 and web pages all count as an unreachable
// server, which gives a message when loud and nothing when quiet. The stalled case lasts until the
// client's time-out of 1500 ms set by pointUpdateCheckAt().
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateCheck,
    ::testing::Values(
        UpdateCase{
            "current with a line break, loud", "2.1.3", {200, "2.1.3\n"}, true, 1, kUpToDate, nullptr, false},
        UpdateCase{"current, quiet", "2.1.3", {200, "2.1.3\n"}, false, 1, nullptr, nullptr, false},
        UpdateCase{"newer, quiet, No", "2.1.3", {200, "2.1.4"}, false, 1, nullptr, "2.1.4", false},
        UpdateCase{"newer, loud, Yes", "2.1.3", {200, " 2.1.4\r\n"}, true, 0, nullptr, "2.1.4", true},
        UpdateCase{"2.1.10 sorts before 2.1.3", "2.1.3", {200, "2.1.10"}, true, 0, kUpToDate, nullptr, false},
        UpdateCase{"3.0 is offered, quiet, Yes", "2.1.3", {200, "3.0"}, false, 0, nullptr, "3.0", true},
        UpdateCase{"older, loud", "2.1.3", {200, "2.1.2"}, true, 0, kUpToDate, nullptr, false},
        UpdateCase{
            "local 2.1.3.0 is cut to 2.1.3", "2.1.3.0", {200, "2.1.3"}, true, 0, kUpToDate, nullptr, false},
        UpdateCase{"local 2.1.3.7 against 2.1.3.1",
                   "2.1.3.7",
                   {200, "2.1.3.1"},
                   false,
                   1,
                   nullptr,
                   "2.1.3.1",
                   false},
        UpdateCase{"no Info.plist: Not Found sorts after digits",
                   nullptr,
                   {200, "2.1.4"},
                   true,
                   0,
                   kUpToDate,
                   nullptr,
                   false},
        UpdateCase{"empty body, loud", "2.1.3", {200, ""}, true, 0, kUnreachable, nullptr, false},
        UpdateCase{"blank body, quiet", "2.1.3", {200, " \n"}, false, 0, nullptr, nullptr, false},
        UpdateCase{"404 with a version-like body, loud",
                   "2.1.3",
                   {404, "9.9"},
                   true,
                   0,
                   kUnreachable,
                   nullptr,
                   false},
        UpdateCase{
            "500 error page, quiet", "2.1.3", {500, "<html>Error</html>"}, false, 0, nullptr, nullptr, false},
        UpdateCase{"stalled server, loud", "2.1.3", {200, "", true}, true, 0, kUnreachable, nullptr, false},
        UpdateCase{"a megabyte body, loud",
                   "2.1.3",
                   {200, QByteArray(1 << 20, '9')},
                   true,
                   0,
                   kUnreachable,
                   nullptr,
                   false},
        UpdateCase{"not UTF-8, loud", "2.1.3", {200, "9.\xff\xfe"}, true, 0, kUnreachable, nullptr, false},
        UpdateCase{"a login page, quiet",
                   "2.1.3",
                   {200, "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n"},
                   false,
                   0,
                   nullptr,
                   nullptr,
                   false},
        UpdateCase{"a login page, loud",
                   "2.1.3",
                   {200, "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n"},
                   true,
                   0,
                   kUnreachable,
                   nullptr,
                   false},
        UpdateCase{"a version with a trailing newline, quiet, Yes",
                   "2.1.3",
                   {200, "2.1.4\n"},
                   false,
                   0,
                   nullptr,
                   "2.1.4",
                   true}));

TEST_F(UpdateCheck, GetplistinfoReadsTheBundlesInfoPlist)
{
    App app;
    EXPECT_EQ(app.pappversion, "CFBundleVersion");
    EXPECT_EQ(app.getplistinfo(app.pappversion), "Not Found");
    // The same App finds the value afterwards, so the earlier "Not Found" was not remembered.
    writePlist("2.1.3");
    // Keys match regardless of case; a key that is absent gives the same "Not Found" as an absent
    // file.
    EXPECT_EQ(app.getplistinfo("cfbundleversion"), "2.1.3");
    EXPECT_EQ(app.getplistinfo("CFBundleName"), "Not Found");
}

TEST_F(UpdateCheck, MessagedlgIsTrueOnlyForYes)
{
    App app;
    // Used up in order, one per question: Yes, No, and closed without a choice.
    dialogs.answers = {0, 1, -1};
    EXPECT_TRUE(app.messagedlg("  Question?  "));
    EXPECT_FALSE(app.messagedlg("Question?"));
    EXPECT_FALSE(app.messagedlg("Question?")); // closed without a button
    ASSERT_EQ(dialogs.shown.size(), 3u);
    // The spaces around the text are trimmed before it is shown.
    EXPECT_EQ(dialogs.shown[0].Message, "Question?");
    EXPECT_TRUE(dialogs.shown[0].Title.isEmpty());
    EXPECT_TRUE(dialogs.shown[0].Explanation.isEmpty());
}

} // namespace
