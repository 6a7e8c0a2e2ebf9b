/*
 * Opens the about window through the application object or its instance() and checks its texts,
 * layout, lifetime and window flags, using real Qt mouse and key events. The fixture redirects the
 * maker's address, the resources folder and the URL opener, which are shared by the whole process,
 * and puts them back afterwards. The window is shared as well, so a test that leaves it open would
 * pass it on to the next one if TearDown did not close it.
 */
#include "app/App.h"
#include "app/aboutwindow.h"
#include "platform/framework/HttpClient.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/services/ShowURL.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace
{

class AboutWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setMakerServerBase("https://www.maker.example");
        resources::setResourcesFolderOverride(ORVANE_TEST_BUNDLE "/Contents/Resources");
        UrlOpener::setInstance(&urls);
        // Fixed here because the tests expect the label "v 2.1.3".
        app.Version.LongVersion = "2.1.3";
        app.Register();
    }
    void TearDown() override
    {
        if (auto *open = Window::live<aboutwindow>()) {
            open->Close();
            // Closing does not destroy the window at once, so the event loop has to run until no
            // live instance is left.
            EXPECT_TRUE(QTest::qWaitFor([] { return Window::live<aboutwindow>() == nullptr; }));
        }
        // The opener is a member of the fixture and is destroyed after this method, so the global
        // pointer to it has to go first.
        UrlOpener::setInstance(nullptr);
        resources::setResourcesFolderOverride({});
        setMakerServerBase({});
    }

    App app;
    ScriptedUrlOpener urls;
};

TEST_F(AboutWindow, OpensWithVersionYearAndDesign)
{
    EXPECT_TRUE(app._AboutOrvane_Action());
    aboutwindow *about = Window::live<aboutwindow>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->Visible());
    EXPECT_EQ(about->Title(), "About Orvane");
    EXPECT_EQ(about->Width(), 312);
    EXPECT_EQ(about->Height(), 434);

    EXPECT_EQ(about->version()->Text(), "v 2.1.3");
    // Worked out at run time, so the test does not expire at New Year. The check below it makes
    // sure that the placeholder itself is gone from the text.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_TRUE(about->copyright()->Text().contains(year));
    EXPECT_FALSE(about->copyright()->Text().contains("<year>"));
    EXPECT_EQ(about->contactinfo()->Text(), "Support Email\nsupport@maker.example");
    EXPECT_TRUE(about->contactinfo()->Selectable());
    EXPECT_TRUE(about->Label1()->Text().startsWith("Supports JPEG. HEIC and the following RAW"));
    // The ampersand is compared in its doubled form, the way Qt writes a literal one where a
    // single one would mark a shortcut key.
    EXPECT_TRUE(about->Label1()->Text().endsWith("Sony RAW (SR2 && ARW)"));
    EXPECT_EQ(about->version1()->Text(), "Orvane");
    EXPECT_TRUE(about->version1()->font().italic());

    ImageWell *picture = about->aboutpicture();
    ASSERT_NE(picture->Image(), nullptr);
    EXPECT_EQ(picture->FrameStyle(), 0);
    EXPECT_EQ(picture->Scaling(), 1);
    EXPECT_EQ(picture->widget()->geometry(), QRect(30, 0, 250, 250));
    EXPECT_EQ(about->contactinfo()->widget()->geometry(), QRect(0, 377, 310, 37));
}

TEST_F(AboutWindow, ABackgroundClickHidesItAndTheSameInstanceComesBack)
{
    aboutwindow *about = aboutwindow::instance();
    QPointer<aboutwindow> guard(about);
    // Serves as a marker: a second run of the open event would put "v 2.1.3" back.
    about->version()->setText("changed"); // the open event must not run again
    // The point lies on bare background: the picture starts at x 30 and the texts checked above
    // sit further down.
    QTest::mouseClick(about->contentWidget(), Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_FALSE(about->Visible());
    // Still set, so the click hid the window and did not destroy it.
    ASSERT_TRUE(guard);
    EXPECT_TRUE(app._AboutOrvane_Action());
    EXPECT_EQ(aboutwindow::instance(), about);
    EXPECT_TRUE(about->Visible());
    EXPECT_EQ(about->version()->Text(), "changed");
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST_F(AboutWindow, TheSupportLineStartsAnEmailByClickOrKey)
{
    aboutwindow *about = aboutwindow::instance();
    QWidget *contact = about->contactinfo()->widget();
    // The position is in the label's own coordinates, inside its 310 x 37 area.
    QTest::mouseClick(contact, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(about->Visible()); // the click goes no further
    QTest::keyClick(contact, Qt::Key_Return);
    // One entry for the click and one for the Return key; a missing or doubled reaction would
    // change the count.
    EXPECT_EQ(urls.opened, QStringList({"mailto:support@maker.example", "mailto:support@maker.example"}));
}

TEST_F(AboutWindow, ClosingEndsTheInstance)
{
    QPointer<aboutwindow> first(aboutwindow::instance());
    first->Close();
    // Waiting for the guard to clear proves the destruction. Comparing the two addresses would
    // not, since a new window may be given the old one's memory.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    aboutwindow *second = aboutwindow::instance();
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(second->version()->Text(), "v 2.1.3");
}

TEST_F(AboutWindow, TheWindowItselfKeepsItsSizeWithOnlyACloseButton)
{
    aboutwindow *about = aboutwindow::instance();
    QMainWindow *top = about->qtWindow();
    // The native window handle checked below needs the window to have been created on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    const QSize size = top->size();
    EXPECT_EQ(top->minimumSize(), size);
    EXPECT_EQ(top->maximumSize(), size);
    // The window system is told the same, so it offers no resizing, maximising or full screen.
    ASSERT_NE(top->windowHandle(), nullptr);
    EXPECT_EQ(top->windowHandle()->minimumSize(), size);
    EXPECT_EQ(top->windowHandle()->maximumSize(), size);

    const Qt::WindowFlags flags = top->windowFlags();
    // The window type is a value spread over several bits, so it is masked out and compared whole
    // instead of being tested as a flag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowFullscreenButtonHint));

    // Equal minimum and maximum sizes make Qt clamp this request, so neither the window nor the
    // layout inside it may move.
    top->resize(size.width() + 300, size.height() + 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(top->size(), size);
    EXPECT_EQ(about->Width(), 312);
    EXPECT_EQ(about->Height(), 434);
    EXPECT_EQ(about->Label1()->widget()->geometry(), QRect(10, 290, 300, 79));
}

} // namespace
