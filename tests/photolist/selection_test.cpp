// The road of one selection through the real controls: a folder of photos loaded into the list,
// rows clicked, "<" and ">" pressed, and every detail, the preview, the pin and the messages checked.
#include "../map/MapWindowFixture.h"
#include "photolist/FileTypes1.h"
#include "platform/framework/Picture.h"
#include "platform/framework/controls/GroupBox.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/SegmentedControl.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/framework/services/FolderDialog.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/framework/services/MessageDialog.h"
#include "platform/mapkit/MKAnnotation.h"
#include "tests/photolist/PhotoTypes.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawFixtures.h"
#include "tests/support/TestBundle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using photofixtures::Gps;
using photofixtures::Photo;

// Fixture that fills a temporary folder with one photo of each kind, loads it into the real
// window, and hands the tests ways to click a row, press a button and read the preview. The
// scripted message box, folder dialog and question dialog answer in place of the real ones, so
// nothing waits for a user, and messages.shown keeps the texts that the tests compare.
class RoadOfOneSelection : public MapWindowFixture
{
protected:
    void SetUp() override
    {
        registerPhotoTypesOnce();
        ASSERT_TRUE(bundle.isValid());
        MapWindowFixture::SetUp();
        // The three scripted services are members of this fixture, so TearDown must take their
        // pointers out again before the fixture is destroyed.
        MessageBoxService::setInstance(&messages);
        FolderDialogService::setInstance(&folders);
        MessageDialogService::setInstance(&questions);
        window->clearlist();
        makePhotos();
        // Both answers have to be in place before Loadfolders runs, because it asks for the folder
        // and about sub-folders while it works.
        folders.answers = {FolderItem(dir.path())};
        questions.answers = {2}; // "No": this folder only
        window->Loadfolders();
        ASSERT_EQ(list()->RowCount(), rows);
        // Deleted only after loading, so the list keeps a row whose file no longer exists. Deleted
        // earlier, it would never have been listed.
        QFile::remove(dir.filePath("6-gone.jpg"));
    }

    void TearDown() override
    {
        // The window is used again below, so it has to outlive the base class's TearDown.
        MapWindowFixture::TearDown();
        MessageBoxService::setInstance(nullptr);
        FolderDialogService::setInstance(nullptr);
        MessageDialogService::setInstance(nullptr);
        window->clearlist();
    }

    void makePhotos()
    {
        QString why;
        Photo paris;
        paris.size = {400, 300};
        // Positions are written as a positive number plus a hemisphere letter, as EXIF stores
        // them. London's 0.1246 with W must therefore come out as -0.1246 in the tests.
        paris.gps = Gps{48.8566, 2.3522, QStringLiteral("N"), QStringLiteral("E")};
        paris.userComment = QStringLiteral("Summer trip");
        paris.keywords = {"tower", "summer"};
        paris.location = "Eiffel Tower";
        paris.creatorAddress = "5 Avenue Anatole France";
        paris.creatorCountry = "France";
        ASSERT_TRUE(photofixtures::makePhoto(dir.filePath("1-paris.jpg"), paris, &why)) << why.toStdString();

        Photo london;
        london.size = {300, 400};
        london.gps = Gps{51.5007, 0.1246, QStringLiteral("N"), QStringLiteral("W")};
        london.creatorCountry = "United Kingdom"; // a country without an address asks the geocoder
        ASSERT_TRUE(photofixtures::makePhoto(dir.filePath("2-london.jpg"), london, &why)) << why.toStdString();

        Photo plain;
        plain.size = {320, 200};
        ASSERT_TRUE(photofixtures::makePhoto(dir.filePath("3-plain.png"), plain, &why)) << why.toStdString();

        // HEIC can't be written on every machine. Without it the folder holds one photo fewer, and
        // tests must look rows up by name instead of relying on fixed numbers after the third.
        hasHeic = photofixtures::canMakeHeic();
        if (hasHeic) {
            Photo phone;
            phone.size = {256, 192};
            phone.gps = Gps{35.6586, 139.7454, QStringLiteral("N"), QStringLiteral("E")};
            ASSERT_TRUE(photofixtures::makePhoto(dir.filePath("4-phone.heic"), phone, &why)) << why.toStdString();
        }

        // A DNG written under the .orf ending, 128 x 96 pixels; HeicAndRawPhotos expects its
        // preview at half that size.
        ASSERT_TRUE(rawfixtures::writeDng(dir.filePath("5-raw.orf"), {128, 96, 1, {}}));
        QProcess tool;
        // The position is added afterwards with exiftool. The -overwrite_original option keeps it
        // from leaving a backup copy in the folder that is about to be loaded.
        tool.start(photofixtures::builtExiftool(),
                   {"-q", "-overwrite_original", "-GPSLatitude=40.6892", "-GPSLatitudeRef=N", "-GPSLongitude=74.0445",
                    "-GPSLongitudeRef=W", dir.filePath("5-raw.orf")});
        ASSERT_TRUE(tool.waitForFinished(30000));

        ASSERT_TRUE(photofixtures::makePhoto(dir.filePath("6-gone.jpg"), Photo{}, &why));
        // 5000 equal bytes hold no picture, yet the file still counts in rows: loading lists it,
        // and the damage shows only when the row is selected.
        ASSERT_TRUE(photofixtures::writeBytes(dir.filePath("7-corrupt.jpg"), QByteArray(5000, '\x5a')));
        // Files 1 to 7 with the HEIC photo, or the same without number 4. The missing and the
        // corrupt photo are included, since SetUp compares this with the list straight after
        // loading.
        rows = hasHeic ? 7 : 6;
    }

    ListBox *list() { return window->PhotoList(); }
    QTableView *view() { return list()->view(); }

    // Column 1 holds the file name. The result is -1 when no row has it, which the tests also use
    // to prove that a row was removed.
    int rowOf(const QString &name)
    {
        for (int row = 0; row < list()->RowCount(); ++row) {
            if (list()->Cell(row, 1) == name) {
                return row;
            }
        }
        return -1;
    }

    // A click on the row, as the user makes it; the photo is read before the click returns.
    void click(const QString &name, bool thenSettle = true)
    {
        const int row = rowOf(name);
        // A failed assertion here leaves only this helper; the calling test goes on with its own
        // checks.
        ASSERT_GE(row, 0) << name.toStdString();
        // A row scrolled out of sight has its rectangle outside the viewport, so the click would
        // miss it.
        view()->scrollTo(view()->model()->index(row, 0));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                          view()->visualRect(view()->model()->index(row, 0)).center());
        // Passing false lets a test change something between the click and the work that settle()
        // lets run.
        if (thenSettle) {
            settle();
        }
    }

    // Segment 0 is "<" and segment 1 is ">".
    void press(int segment)
    {
        window->nactype()->Press(segment);
        settle();
    }

    QSize preview() const
    {
        const auto picture = window->imagepreview()->Image();
        // With no picture this is the invalid QSize of -1 by -1, which can't equal the size of a
        // real photo.
        return picture ? QSize(picture->Width(), picture->Height()) : QSize();
    }

    TestBundle bundle;
    QTemporaryDir dir;
    ScriptedMessageBox messages;
    ScriptedFolderDialog folders;
    ScriptedMessageDialog questions;
    bool hasHeic = false;
    int rows = 0;
};

TEST_F(RoadOfOneSelection, PhotoWithItsOwnPlaceFields)
{
    EXPECT_EQ(window->numberofphotos()->Text(), QString::number(rows));
    click("1-paris.jpg");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(window->currentrow, 0);
    EXPECT_EQ(window->thefilename()->Text(), "1-paris.jpg");
    EXPECT_FALSE(window->DateTakenOn()->Text().trimmed().isEmpty());
    EXPECT_EQ(window->picnote()->Text(), "Summer trip");
    EXPECT_TRUE(window->pickeywords()->Text().contains("tower")) << window->pickeywords()->Text().toStdString();
    EXPECT_EQ(window->gpslatitude()->Text(), "48.8566");
    EXPECT_EQ(window->gpslongitude()->Text(), "2.3522");
    EXPECT_EQ(window->gpsplace()->Text().trimmed(), "Eiffel Tower");
    EXPECT_EQ(window->gpsaddress()->Text().trimmed(), "5 Avenue Anatole France");
    EXPECT_EQ(window->gpscountry()->Text().trimmed(), "France");
    EXPECT_FALSE(window->candoreverse);
    EXPECT_EQ(asked, 0) << "no reverse geocoding for a photo with its own place";
    EXPECT_EQ(preview(), QSize(400, 300));
    EXPECT_TRUE(window->GroupBox3()->enabled());
    // Asserted and not just expected, because front() on an empty vector is undefined.
    ASSERT_EQ(window->Pins.size(), 1u);
    EXPECT_NEAR(window->Pins.front()->coordinate.latitude, 48.8566, 1e-4);
    EXPECT_NEAR(window->Pins.front()->coordinate.longitude, 2.3522, 1e-4);
}

TEST_F(RoadOfOneSelection, PhotoWithoutAddressIsReverseGeocoded)
{
    CLPlacemark mark;
    mark.name = "Westminster";
    mark.country = "United Kingdom";
    // The geocoder's answer must be scripted before the click, as the click is what asks for it.
    script({mark});
    click("2-london.jpg");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->candoreverse);
    EXPECT_EQ(window->gpsplace()->Text(), "Westminster");
    EXPECT_EQ(window->gpscountry()->Text(), "United Kingdom");
    // The coordinates are now the map centre's, in the default text of a double.
    EXPECT_NEAR(window->gpslatitude()->Text().toDouble(), 51.5007, 1e-3);
    EXPECT_NEAR(window->gpslongitude()->Text().toDouble(), -0.1246, 1e-3);
    EXPECT_EQ(preview(), QSize(300, 400));
    ASSERT_EQ(window->Pins.size(), 1u);
    EXPECT_NEAR(window->Pins.front()->coordinate.longitude, -0.1246, 1e-3);
}

TEST_F(RoadOfOneSelection, PhotoWithoutPositionGetsNoPin)
{
    // Selecting a photo that has a pin, keywords and a position first gives the next click
    // something to clear.
    click("1-paris.jpg");
    click("3-plain.png");
    EXPECT_EQ(window->thefilename()->Text(), "3-plain.png");
    EXPECT_EQ(window->gpslatitude()->Text(), "");
    EXPECT_EQ(window->gpslongitude()->Text(), "");
    EXPECT_EQ(window->gpsplace()->Text(), "");
    EXPECT_TRUE(window->Pins.empty());
    // Small photos are not enlarged. Fitting 320 x 200 into 496 x 496 gives 496 x 310, and
    // bounding that by the original brings it back to 320 x 200.
    EXPECT_EQ(preview(), QSize(320, 200).scaled(496, 496, Qt::KeepAspectRatio).boundedTo(QSize(320, 200)));
    EXPECT_EQ(window->pickeywords()->Text(), "") << "the new photo's keywords replace the old ones";
}

TEST_F(RoadOfOneSelection, HeicAndRawPhotos)
{
    if (hasHeic) {
        click("4-phone.heic");
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(preview(), QSize(256, 192));
        EXPECT_EQ(window->gpslatitude()->Text(), "35.6586");
    }
    click("5-raw.orf");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join("|").toStdString();
    EXPECT_EQ(preview(), QSize(64, 48)) << "half_mt's half-size picture";
    EXPECT_EQ(window->gpslatitude()->Text(), "40.6892");
    EXPECT_EQ(window->gpslongitude()->Text(), "-74.0445");
    // Reading the HEIC and raw photos must leave no converted picture behind in the user's folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QRegularExpression("\\.(ppm|tiff)$")), QStringList());
}

TEST_F(RoadOfOneSelection, MissingAndCorruptPhotosAreReportedAndRemoved)
{
    click("1-paris.jpg");
    click("6-gone.jpg");
    // Comparing the whole list also proves that the message came exactly once.
    EXPECT_EQ(messages.shown, QStringList{"This Photo has been moved or deleted"});
    EXPECT_EQ(rowOf("6-gone.jpg"), -1);
    EXPECT_EQ(list()->RowCount(), rows - 1);
    EXPECT_EQ(window->numberofphotos()->Text(), QString::number(rows)) << "the count is not refreshed";

    // Messages pile up in the list, so it is emptied before the next step is checked.
    messages.shown.clear();
    click("7-corrupt.jpg");
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.front(), "This Photo is inaccessible");
    EXPECT_EQ(rowOf("7-corrupt.jpg"), -1);
}

TEST_F(RoadOfOneSelection, PreviousAndNext)
{
    // ">" with nothing shown yet selects the first row.
    press(1);
    EXPECT_EQ(window->currentrow, 0);
    EXPECT_EQ(window->thefilename()->Text(), "1-paris.jpg");
    EXPECT_EQ(window->picnote()->Text(), "Summer trip");
    // The flag has to be down again once a press has been handled.
    EXPECT_FALSE(window->btntrigger);

    // "<" on the first row: the labels and notes are emptied and stay empty; the rest stays.
    press(0);
    EXPECT_EQ(window->currentrow, 0);
    EXPECT_EQ(window->thefilename()->Text(), "");
    EXPECT_EQ(window->picnote()->Text(), "");
    EXPECT_EQ(window->gpslatitude()->Text(), "");
    EXPECT_EQ(preview(), QSize(400, 300));
    EXPECT_EQ(window->Pins.size(), 1u);
    EXPECT_FALSE(window->btntrigger);
    EXPECT_TRUE(messages.shown.isEmpty());

    // The step counts from currentrow, which is still 0, and not from the emptied name label, so
    // it reaches row 1.
    press(1);
    EXPECT_EQ(window->thefilename()->Text(), "2-london.jpg");
    EXPECT_EQ(list()->ListIndex(), 1);

    // A row whose file is gone, reached with ">".
    while (window->thefilename()->Text() != "5-raw.orf") {
        press(1);
        // Ends the loop if a photo on the way is refused. From London it takes two presses to
        // reach the raw photo, or three when the HEIC photo is there.
        ASSERT_TRUE(messages.shown.isEmpty());
    }
    press(1);
    EXPECT_EQ(messages.shown, QStringList{"This Photo has been moved or deleted"});
    EXPECT_EQ(rowOf("6-gone.jpg"), -1);

    // The corrupt photo now follows; reached with ">" it gets the same message.
    messages.shown.clear();
    // Puts the selection one row before the corrupt photo so that a single ">" lands on it. With
    // the HEIC photo present and the missing one removed, that photo is row 5 and currentrow
    // becomes 4.
    window->currentrow = rowOf("7-corrupt.jpg") - 1;
    list()->setListIndex(int(window->currentrow));
    settle();
    // Drops whatever selecting the row before may have reported, so only the press is judged.
    messages.shown.clear();
    press(1);
    EXPECT_EQ(messages.shown, QStringList{"This Photo has been moved or deleted"});
    EXPECT_EQ(rowOf("7-corrupt.jpg"), -1);
}

TEST_F(RoadOfOneSelection, DetailsFailureKeepsTheGroupDisabled)
{
    MKMapView *map = window->mapview;
    window->mapview = nullptr; // the details reader fails when it moves the map
    // Not settled yet, so that the map is back in place before any waiting work runs.
    click("1-paris.jpg", false);
    window->mapview = map;
    settle();
    EXPECT_EQ(messages.shown, QStringList{"This Photo is inaccessible"});
    EXPECT_EQ(rowOf("1-paris.jpg"), -1);
    // What ran before the failure stays: the removed photo's preview and name, and the disabled group.
    EXPECT_EQ(preview(), QSize(400, 300));
    EXPECT_EQ(window->thefilename()->Text(), "1-paris.jpg");
    EXPECT_FALSE(window->GroupBox3()->enabled());

    messages.shown.clear();
    click("3-plain.png");
    EXPECT_TRUE(messages.shown.isEmpty());
    // One photo read to the end is enough to enable the group again after a failure.
    EXPECT_TRUE(window->GroupBox3()->enabled());
}

TEST_F(RoadOfOneSelection, ArrowKeysMoveTheSelectionAndClearListEmptiesAll)
{
    click("1-paris.jpg");
    // Moving by keyboard must load the details just as a click does.
    QTest::keyClick(view(), Qt::Key_Down);
    settle();
    EXPECT_EQ(window->thefilename()->Text(), "2-london.jpg");

    const QString keywords = window->pickeywords()->Text();
    window->clearlist();
    EXPECT_EQ(list()->RowCount(), 0);
    EXPECT_EQ(window->numberofphotos()->Text(), "0");
    EXPECT_EQ(window->currentrow, -1);
    EXPECT_EQ(window->thefilename()->Text(), "");
    EXPECT_EQ(window->gpslatitude()->Text(), "");
    EXPECT_FALSE(window->imagepreview()->Image());
    EXPECT_TRUE(window->Pins.empty());
    EXPECT_EQ(window->pickeywords()->Text(), keywords) << "clearing leaves the keywords";

    // Both handlers on an empty list only empty the labels.
    window->picnote()->setText("x");
    // The "x" was typed after clearing, so it can only have been emptied by this press.
    press(1);
    EXPECT_EQ(window->picnote()->Text(), "");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(RoadOfOneSelection, RowsShowTheirThumbnailCentredOverTheName)
{
    // The pixel positions below hold only for a list of this width.
    ASSERT_EQ(list()->widget()->width(), 284);
    const QImage shot = view()->viewport()->grab().toImage();
    // A grab is in device pixels while cell rectangles are in logical ones. On a screen with ratio
    // 2, x = 181 is read at pixel 362.
    const double ratio = shot.width() / double(view()->viewport()->width());
    const auto pixelAt = [&](int row, int x, int y) {
        const QRect cell = view()->visualRect(view()->model()->index(row, 0));
        return shot.pixelColor(int((cell.x() + x) * ratio), int((cell.y() + y) * ratio));
    };
    // 1-paris.jpg is 400 x 300: a 240 x 179 thumbnail drawn 120 x 89.5 at (81, -4).
    const QColor inside = pixelAt(0, 81 + 100, 60);
    // The point (181, 60) lies inside the thumbnail, which spans x from 81 to 201 and y down to
    // 85.5. The photo is red there, while the bare background has a high green value, so green
    // tells them apart.
    EXPECT_GT(inside.red(), 150);
    EXPECT_LT(inside.green(), 90);
    // x = 70 is 11 pixels left of the thumbnail's edge.
    const QColor leftOfIt = pixelAt(0, 70, 60);
    EXPECT_GT(leftOfIt.green(), 200) << "nothing is drawn left of the thumbnail";
    // The row of a file that is gone is painted the default way: no thumbnail.
    const int goneRow = rowOf("6-gone.jpg");
    view()->scrollTo(view()->model()->index(goneRow, 0), QAbstractItemView::PositionAtTop);
    // Scrolling moved the rows, so both the picture and the cell rectangle have to be taken again.
    const QImage later = view()->viewport()->grab().toImage();
    const QRect cell = view()->visualRect(view()->model()->index(goneRow, 0));
    // A row near the end may not reach the top of the view, so the point is checked to lie within
    // the picture before its colour is read.
    ASSERT_TRUE(later.rect().contains(int((cell.x() + 181) * ratio), int((cell.y() + 60) * ratio)));
    // The same spot in the cell that was red in the first row must show the light background here.
    EXPECT_GT(later.pixelColor(int((cell.x() + 181) * ratio), int((cell.y() + 60) * ratio)).green(), 200);
}

} // namespace
