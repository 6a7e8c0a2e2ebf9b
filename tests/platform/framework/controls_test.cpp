/*
 * Exercises the segmented control, the image well, drawing into pictures, named pictures and the
 * replaceable services behind dialogs, links and the clipboard. Results are read back as geometry,
 * pixel colours or recorded calls, so nobody has to answer a dialog or look at the screen. The
 * resources folder override, the named pictures and the service instances outlive a single test,
 * so the tests that set them also reset them at their end.
 */
#include "platform/framework/Graphics.h"
#include "platform/framework/Picture.h"
#include "platform/framework/Resources.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/framework/services/Clipboard.h"
#include "platform/framework/services/FolderDialog.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/framework/services/ShowURL.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace
{

TEST(SegmentedControls, PressingASegmentReportsItsIndexAndSelectsIt)
{
    QWidget host;
    SegmentedControl control(QStringLiteral("maptype"));
    control.widget()->setParent(&host);
    control.setDesignedGeometry(0, 0, 236, 24, {});
    control.AddSegment(QStringLiteral("Standard"), 78, true);
    control.AddSegment(QStringLiteral("Satellite"), 78);
    control.AddSegment(QStringLiteral("Hybrid"), 78);
    // Three segments of 78 make 234, two short of the control's 236, so the rest must have been
    // shared out before the widths are summed.
    control.SizeToFit();
    int widths = 0;
    for (int i = 0; i < control.SegmentCount(); ++i) {
        widths += control.segment(i).Width;
    }
    EXPECT_EQ(widths, 236) << "the segments fill the control";
    EXPECT_EQ(control.SelectedSegmentIndex(), 0);

    std::vector<int> pressed;
    control.Pressed = [&](int index) { pressed.push_back(index); };
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Segment 0 is selected at the start, so in the order 2, 1, 0 each click lands on a segment
    // that is not the selected one.
    for (int i : {2, 1, 0}) {
        QTest::mouseClick(control.widget(), Qt::LeftButton, {}, control.segmentRect(i).center());
    }
    EXPECT_EQ(pressed, (std::vector<int>{2, 1, 0}));
    control.Press(2);
    EXPECT_EQ(control.SelectedSegmentIndex(), 2);
    // Segment 0 was selected by the last click and has to lose its flag when 2 is pressed, as only
    // one segment is selected at a time here.
    EXPECT_FALSE(control.segment(0).Selected);
    control.Press(7); // no such segment
    // Three clicks and Press(2) make four reports; Press(7) adds none.
    EXPECT_EQ(pressed.size(), 4u);
}

// One row of the scaling table: the picture's size in pixels, the scaling mode and the size
// expected on screen.
struct WellCase {
    const char *description;
    QSize picture;
    int scaling;
    QSizeF shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WellCase; without it a failing row is printed as raw bytes.
void PrintTo(const WellCase &row, std::ostream *out)
{
    *out << row.description;
}

class ImageWellScaling : public ::testing::TestWithParam<WellCase>
{
};

TEST_P(ImageWellScaling, KeepsTheAspectInsideTheBezel)
{
    ImageWell well(QStringLiteral("imagepreview"));
    well.setDesignedGeometry(0, 0, 208, 108, {}); // 200 x 100 inside the frame
    well.setScaling(GetParam().scaling);
    QImage image(GetParam().picture, QImage::Format_RGB32);
    image.fill(Qt::green);
    well.setImage(std::make_shared<Picture>(image));
    EXPECT_EQ(well.pictureRect().size(), GetParam().shown) << GetParam().description;
    // This is the middle of 208 x 108, so the picture is centred whatever its scale.
    EXPECT_EQ(well.pictureRect().center(), QPointF(104, 54));
    // Scaling changes only the rectangle it is shown in; the picture itself keeps its pixels.
    EXPECT_EQ(well.Image()->Width(), GetParam().picture.width()) << "the picture is held as given";
}

// The room is 200 x 100. Mode 0 shrinks 400 x 400 by the smaller of 200/400 and 100/400, giving
// 100 x 100, and leaves 50 x 20 alone. Mode 3 may also enlarge: 50 x 20 allows factors 4 and 5,
// and the smaller gives 200 x 80. Mode 1 uses both factors, one for each axis, and so gives up the
// aspect.
INSTANTIATE_TEST_SUITE_P(
    Well, ImageWellScaling,
    ::testing::Values(WellCase{"a larger picture is scaled down", QSize(400, 400), 0, QSizeF(100, 100)},
                      WellCase{"a smaller picture keeps its size", QSize(50, 20), 0, QSizeF(50, 20)},
                      WellCase{"up or down fills one side", QSize(50, 20), 3, QSizeF(200, 80)},
                      WellCase{"both axes fill the room", QSize(50, 20), 1, QSizeF(200, 100)}));

TEST(GraphicsDrawing, DrawsPicturesFromSourceToDestinationAndMeasuresText)
{
    Picture target(40, 40);
    target.image().fill(Qt::white);
    QImage source(20, 10, QImage::Format_RGB32);
    source.fill(Qt::blue);
    {
        // The inner block ends the life of g before the pixels are read back.
        Graphics g(target);
        EXPECT_EQ(g.Width(), 40);
        // The destination comes first, then the source: all 20 x 10 pixels go into 10 x 5 at (5,
        // 5), which covers x 5 to 14. Point (7, 7) is inside; (16, 7) would be blue only if the
        // picture were drawn at full size.
        g.DrawPicture(Picture(source), 5, 5, 10, 5, 0, 0, 20, 10);
        g.setDrawingColor(Qt::red);
        g.FillRect(30, 30, 5, 5);
        g.setFontSize(12);
        g.setBold(false);
        // Only the order of the widths is compared, since the widths themselves depend on the
        // fonts installed.
        EXPECT_GT(g.TextWidth(QStringLiteral("wide text")), g.TextWidth(QStringLiteral("w")));
    }
    EXPECT_EQ(target.image().pixelColor(7, 7), QColor(Qt::blue));
    EXPECT_EQ(target.image().pixelColor(16, 7), QColor(Qt::white)) << "drawn at half size";
    EXPECT_EQ(target.image().pixelColor(32, 32), QColor(Qt::red));
}

TEST(GraphicsDrawing, CondensedTextStaysWithinItsWidth)
{
    Picture target(100, 30);
    target.image().fill(Qt::white);
    {
        Graphics g(target);
        g.setDrawingColor(Qt::black);
        // The text starts at x 6 with 40 to fit in, so it should end by 46; the check below starts
        // at 48, two columns further on.
        g.DrawText(QStringLiteral("a name far too long to fit in the room it is given"), 6, 20, 40, true);
    }
    for (int x = 48; x < 100; ++x) {
        for (int y = 0; y < 30; ++y) {
            // ASSERT stops at the first wrong pixel; EXPECT could report up to 52 x 30 of them.
            ASSERT_EQ(target.image().pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
        }
    }
}

TEST(Pictures, BundlePicturesAreLoadedByNameOnce)
{
    QTemporaryDir dir;
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("flag.png"))));
    resources::setResourcesFolderOverride(dir.path());
    // Pictures remembered from an earlier lookup would hide the new folder, so they are dropped
    // after the override is set, and once more at the end.
    Picture::forgetNamed();
    const auto first = Picture::named(QStringLiteral("flag"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 4);
    // Compares the pointers, so the second lookup has to give the same object and not an equal
    // copy.
    EXPECT_EQ(Picture::named(QStringLiteral("flag")), first);
    EXPECT_FALSE(Picture::named(QStringLiteral("missing")));
    EXPECT_FALSE(Picture::named(QStringLiteral("../flag")));
    resources::setResourcesFolderOverride(QString());
    Picture::forgetNamed();
}

TEST(Services, ScriptedStandInsAnswerInsteadOfModals)
{
    ScriptedMessageBox box;
    MessageBoxService::setInstance(&box);
    MessageBox(QStringLiteral("This Photo is inaccessible"));
    EXPECT_EQ(box.shown, QStringList{QStringLiteral("This Photo is inaccessible")});
    MessageBoxService::setInstance(nullptr);

    ScriptedMessageDialog dialogs;
    // Answers are taken from the front: 2 stands for the alternate button and 0 for the action
    // button. The third call finds none left.
    dialogs.answers = {2, 0};
    MessageDialogService::setInstance(&dialogs);
    MessageDialog dialog;
    dialog.Message = QStringLiteral("Include sub-folders?");
    dialog.ActionButton.Caption = QStringLiteral("Yes");
    dialog.AlternateActionButton.Visible = true;
    EXPECT_EQ(dialog.ShowModal(), &dialog.AlternateActionButton);
    EXPECT_EQ(dialog.ShowModal(), &dialog.ActionButton);
    EXPECT_EQ(dialog.ShowModal(), &dialog.CancelButton) << "a dry queue cancels";
    ASSERT_EQ(dialogs.shown.size(), 3u);
    // Each ShowModal leaves a record, the unanswered one included, with the captions the dialog
    // had.
    EXPECT_EQ(dialogs.shown.front().ActionButton.Caption, QStringLiteral("Yes"));
    MessageDialogService::setInstance(nullptr);

    ScriptedFolderDialog folders;
    folders.answers = {FolderItem(QStringLiteral("/tmp"))};
    FolderDialogService::setInstance(&folders);
    EXPECT_EQ(FolderDialog().ShowModal(), FolderItem(QStringLiteral("/tmp")));
    // The only answer is used up, so the second dialog gives a null item.
    EXPECT_TRUE(FolderDialog().ShowModal().isNull());
    FolderDialogService::setInstance(nullptr);

    ScriptedUrlOpener urls;
    UrlOpener::setInstance(&urls);
    EXPECT_TRUE(ShowURL(QStringLiteral("mailto:someone@example.invalid")));
    EXPECT_EQ(urls.opened, QStringList{QStringLiteral("mailto:someone@example.invalid")});
    UrlOpener::setInstance(nullptr);

    ScriptedClipboard clipboard;
    Clipboard::setInstance(&clipboard);
    Clipboard::instance().setText(QStringLiteral("copied"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied"));
    Clipboard::setInstance(nullptr);
}

} // namespace
