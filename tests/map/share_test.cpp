#include "MapWindowFixture.h"

#include "app/BundlePictures.h"
#include "map/details.h"
#include "platform/appkit/SharingPicker.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Picture.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/ImageWell.h"
#include "platform/framework/controls/ListBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/TextArea.h"
#include "platform/framework/services/Clipboard.h"
#include "platform/framework/services/MessageBox.h"
#include "platform/mapkit/MKMapSnapshotter.h"
#include "tests/support/CaseName.h"

#include <QTimer>

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

namespace
{

struct TextCase {
    const char *description;
    details::Fields fields;
    QString expected;
};

// Names the row in failure messages and test lists.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.description;
}

class ShareText : public ::testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P(ShareText, IsComposedLineByLine)
{
    EXPECT_EQ(details::shareText(GetParam().fields), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareText,
    ::testing::Values(
        TextCase{"every field blank gives an empty text", {" ", "\t", "", "\n", "", " \r\n", ""}, ""},
        TextCase{"note and date only",
                 {"At the lake", "2021:05:01 10:00:00", "", "", "", "", ""},
                 "At the lake\n\nTaken On : 2021:05:01 10:00:00\n"},
        TextCase{"every field, untrimmed",
                 {" note ", "d", "50.4 ", "30.5", "Kyiv", "Kyiv City", "Ukraine"},
                 " note \n\nTaken On : d\nGPS Coordinates : 50.4  30.5\nPlace : Kyiv\nAddress : Kyiv "
                 "City\nCountry : Ukraine\n"},
        TextCase{"a latitude with a blank longitude gives no coordinates line",
                 {"", "", "50.4", " ", "Kyiv", "", ""},
                 "Place : Kyiv\n"},
        TextCase{"a country without an address", {"", "", "", "", "", "", "Ukraine"}, "Country : Ukraine\n"}),
    [](const auto &info) { return caseName(info.param.description); });

namespace
{

const QString message =
    QStringLiteral("The Notes has been Saved to the Clipboard. You can paste it into the text");

QImage previewPicture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return image;
}

class Share : public MapWindowFixture
{
  protected:
    void SetUp() override
    {
        MapWindowFixture::SetUp();
        clipboard.setText(QStringLiteral("before"));
        Clipboard::setInstance(&clipboard);
        MessageBoxService::setInstance(&messages);
        auto scripted = std::make_unique<ScriptedSharingPickerService>();
        picker = scripted.get();
        SharingPickerService::setInstance(std::move(scripted));
        window->picnote()->setText(QString());
        window->DateTakenOn()->setText(QString());
        window->imagepreview()->setImage(std::make_shared<Picture>(previewPicture()));
        window->PhotoList()->RemoveAllRows();
        window->PhotoList()->AddRow({"", "photo.jpg"});
    }
    void TearDown() override
    {
        tiles().setMode(TileServer::Mode::Serve);
        window->PhotoList()->RemoveAllRows();
        window->imagepreview()->setImage(nullptr);
        SharingPickerService::setInstance(nullptr);
        MessageBoxService::setInstance(nullptr);
        Clipboard::setInstance(nullptr);
        MapWindowFixture::TearDown();
    }

    // A photo with a position, as the details reader leaves it: pin at the centre, labels set.
    void showPhotoAt(double latitude, double longitude)
    {
        window->canaddpin = true;
        window->mapview->setRegion(CLLocationCoordinate2DMake(latitude, longitude), false);
        window->zoomtoregion();
        settle();
        ASSERT_EQ(window->Pins.size(), 1u);
        setLabels({text::fromDouble(latitude), text::fromDouble(longitude), "Kyiv", "", ""});
    }

    void press() { window->btnshare_Action(window->btnshare()); }

    ScriptedClipboard clipboard;
    ScriptedMessageBox messages;
    ScriptedSharingPickerService *picker = nullptr;
};

} // namespace

TEST_F(Share, APressWithoutAPreviewOrWithoutRowsDoesNothing)
{
    // The window lives on from test to test, with the picker of an earlier share.
    const auto pickerBefore = window->picker;
    window->picnote()->setText(QStringLiteral("note"));
    window->imagepreview()->setImage(nullptr);
    press();
    window->imagepreview()->setImage(std::make_shared<Picture>(previewPicture()));
    window->PhotoList()->RemoveAllRows();
    press();
    EXPECT_EQ(clipboard.text(), QStringLiteral("before"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(picker->shown.empty());
    EXPECT_EQ(window->picker, pickerBefore);
}

TEST_F(Share, BlankFieldsShareAnEmptyTextAndThePreview)
{
    press();
    EXPECT_EQ(clipboard.text(), QString());
    EXPECT_FALSE(clipboard.text().isNull() && clipboard.text() == QStringLiteral("before"));
    ASSERT_EQ(picker->shown.size(), 1u);
    const auto &shown = picker->shown[0];
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.items[0].toString(), QString());
    EXPECT_EQ(shown.items[1].value<QImage>(), previewPicture());
    // Beside the button: its bounds moved by (22, 15), on the maximum-Y edge.
    QWidget *button = window->btnshare()->widget();
    EXPECT_EQ(shown.view, button);
    EXPECT_EQ(shown.rect, QRect(QPoint(22, 15), button->size()));
    EXPECT_EQ(shown.rect, QRect(22, 15, 80, 22));
    EXPECT_EQ(shown.preferredEdge, 3);
    EXPECT_EQ(messages.shown, QStringList{message});
    ASSERT_NE(window->picker, nullptr);
    EXPECT_EQ(window->shares.size(), 2u);
}

TEST_F(Share, APhotoWithoutAPositionLeavesTheMapAlone)
{
    window->picnote()->setText(QStringLiteral("At the lake"));
    window->DateTakenOn()->setText(QStringLiteral("2021:05:01"));
    setLabels({"50.4", " ", "Kyiv", "", ""}); // a latitude alone is no position
    const CLLocationCoordinate2D before = window->mapview->centerCoordinate();
    press();
    EXPECT_EQ(clipboard.text(), QStringLiteral("At the lake\n\nTaken On : 2021:05:01\nPlace : Kyiv\n"));
    ASSERT_EQ(picker->shown.size(), 1u);
    EXPECT_EQ(picker->shown[0].items.size(), 2u);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(window->mapview->centerCoordinate().latitude, before.latitude);
    EXPECT_EQ(messages.shown, QStringList{message});
}

namespace
{

struct TileCase {
    const char *description;
    TileServer::Mode mode;
};

// Names the row in failure messages and test lists.
void PrintTo(const TileCase &c, std::ostream *os)
{
    *os << c.description;
}

class ShareMap : public Share, public ::testing::WithParamInterface<TileCase>
{
};

} // namespace

// The map picture is made at twice the map control's size and carries the pin with its tip on
// the centre, whatever the tile server does.
TEST_P(ShareMap, OffersTheMapPictureWithThePinAtItsCentre)
{
    showPhotoAt(50.447731, 30.542721);
    tiles().setMode(GetParam().mode);
    press();

    EXPECT_TRUE(clipboard.text().contains(QStringLiteral("GPS Coordinates : 50.447731 30.542721\n")));
    ASSERT_EQ(picker->shown.size(), 1u);
    const auto &items = picker->shown[0].items;
    ASSERT_EQ(items.size(), 3u);
    const QImage map = items[2].value<QImage>();
    const QSize control = window->map()->widget()->size();
    EXPECT_EQ(control, QSize(460, 243));
    ASSERT_EQ(map.size(), 2 * control);

    const QImage pin = thepin()->image().convertToFormat(QImage::Format_ARGB32);
    const int x0 = (map.width() - pin.width()) / 2;
    const int y0 = (map.height() - 2 * pin.height()) / 2;
    int tipRow = -1;
    for (int y = 0; y < pin.height(); ++y) {
        for (int x = 0; x < pin.width(); ++x) {
            const QColor c = pin.pixelColor(x, y);
            if (c.alpha() == 255) {
                ASSERT_EQ(map.pixelColor(x0 + x, y0 + y).rgb(), c.rgb()) << "pin pixel " << x << "," << y;
                if (x == pin.width() / 2 || x == pin.width() / 2 - 1) {
                    tipRow = y;
                }
            }
        }
    }
    // The lowest opaque pixel of the pin's middle column sits just above the middle line.
    ASSERT_GE(tipRow, 0);
    EXPECT_GE(y0 + tipRow, map.height() / 2 - 4);
    EXPECT_LT(y0 + tipRow, map.height() / 2);
    EXPECT_EQ(messages.shown, QStringList{message});
}

INSTANTIATE_TEST_SUITE_P(Tiles, ShareMap,
                         ::testing::Values(TileCase{"served", TileServer::Mode::Serve},
                                           TileCase{"every_tile_404", TileServer::Mode::NotFound},
                                           TileCase{"every_tile_garbage", TileServer::Mode::Garbage},
                                           TileCase{"every_tile_stalls", TileServer::Mode::Stall}),
                         [](const auto &info) { return std::string(info.param.description); });

TEST_F(Share, WithoutAPinTheSnapshotShowsTheCurrentRegion)
{
    setLabels({"50.4", "30.5", "", "", ""});
    window->removepins();
    const MKCoordinateRegion before = window->mapview->region();
    press();
    ASSERT_EQ(picker->shown.size(), 1u);
    EXPECT_EQ(picker->shown[0].items.size(), 3u);
    EXPECT_EQ(window->mapview->region().center.latitude, before.center.latitude);
}

TEST_F(Share, AFailedSnapshotLeavesTheHandlerWithTheTextOnTheClipboard)
{
    showPhotoAt(50.447731, 30.542721);
    // A map control too large for a snapshot picture gives no snapshot.
    QWidget *mapWidget = window->map()->widget();
    const QSize size = mapWidget->size();
    mapWidget->resize(MKMapSnapshotter::maxPixels, size.height());
    ASSERT_EQ(mapWidget->width(), MKMapSnapshotter::maxPixels);
    EXPECT_THROW(press(), RuntimeException);
    EXPECT_TRUE(clipboard.text().startsWith(QStringLiteral("GPS Coordinates : ")));
    EXPECT_TRUE(picker->shown.empty());
    EXPECT_TRUE(messages.shown.isEmpty());
    // Clicked the user's way, the error ends the handler only: the window and its list stay.
    EXPECT_NO_THROW(window->btnshare()->Push());
    mapWidget->resize(size);
    EXPECT_EQ(window->PhotoList()->RowCount(), 1);
    EXPECT_TRUE(picker->shown.empty());
}

// A second press during the wait replaces the list; the first press then finishes on that list.
TEST_F(Share, ASecondPressDuringTheWaitReplacesTheList)
{
    showPhotoAt(50.447731, 30.542721);
    QTimer::singleShot(0, window, [this] { press(); });
    press();
    ASSERT_EQ(picker->shown.size(), 2u);
    EXPECT_EQ(picker->shown[0].items.size(), 3u);
    ASSERT_EQ(picker->shown[1].items.size(), 4u);
    EXPECT_EQ(window->shares.size(), 4u);
    EXPECT_EQ(messages.shown.size(), 2);
}

TEST_F(Share, TheOpenHandlerGivesTheButtonItsIcon)
{
    QWidget *button = window->btnshare()->widget();
    window->btnshare_Open(window->btnshare());
    EXPECT_FALSE(button->property("icon").value<QIcon>().isNull());
    EXPECT_EQ(button->property("iconSize").toSize(), QSize(16, 16));
}

// Closing the window while the press waits for a map picture that a stalled tile server holds
// up ends the press quietly once the window is gone; a later window shares as usual.
TEST_F(Share, ClosingTheWindowDuringTheWaitEndsThePress)
{
    // A place no other test has drawn, so no tile of it is in the cache.
    showPhotoAt(-33.856784, 151.215297);
    tiles().setMode(TileServer::Mode::Stall);
    const QPointer<Window1> pressedIn(window);
    QTimer::singleShot(0, window, [this] { window->Close(); });
    press();
    // It goes once the press that was running in it has returned.
    EXPECT_SOON(pressedIn.isNull()) << "the window was to go during the wait";
    EXPECT_TRUE(picker->shown.empty());
    EXPECT_TRUE(messages.shown.isEmpty());

    tiles().setMode(TileServer::Mode::Serve);
    window = Window1::instance();
    ASSERT_NE(window, nullptr);
    window->imagepreview()->setImage(std::make_shared<Picture>(previewPicture()));
    window->PhotoList()->AddRow({"", "photo.jpg"});
    press();
    EXPECT_EQ(picker->shown.size(), 1u);
}
