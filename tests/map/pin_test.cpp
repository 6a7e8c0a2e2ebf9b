/*
 * Exercises the rules by which the window's map drops its single pin and looks up the place under
 * it. Two window flags carry a request: canaddpin is consumed by the next finished map move, which
 * puts a pin at the centre, and candoreverse decides whether that drop also writes the coordinate
 * labels and starts a geocode. Tests arm the flags through selectPhoto, a button press or
 * directly, finish a move, then compare Pins with the map's annotations. The inherited spy reports
 * map moves and asked counts lookups, so both must be read after the move has ended.
 */
#include "MapWindowFixture.h"
#include "tests/support/WaitUntil.h"

#include "metadata/coordinate.h"
#include "platform/appkit/NSFont.h"
#include "platform/framework/Text.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"

#include <QMouseEvent>

namespace
{

// Differs from the point the map opens on (50.447731, 30.542721), so selecting it really moves the
// map.
const CLLocationCoordinate2D photo{48.8584, 2.2945};

class PinProtocol : public MapWindowFixture
{
  protected:
    // What the details reader does for a photo with a position.
    void selectPhoto(const CLLocationCoordinate2D &at, bool reverse)
    {
        // The old pin goes first and both flags are set before the map moves, because they are
        // read when the move ends. Nothing waits here: zoomtoregion starts an animation, so a
        // caller that needs the pin has to wait on spy afterwards.
        window->removepins();
        window->candoreverse = reverse;
        window->canaddpin = true;
        window->mapview->setRegion(at, false);
        window->zoomtoregion();
    }

    // Drags from the middle of the map in four equal steps. With dx = -60 and dy = 25 the moves
    // land at offsets (-15, 6.25), (-30, 12.5), (-45, 18.75) and (-60, 25), and the release comes
    // at the last of them.
    void dragMap(int dx, int dy)
    {
        QWidget *w = window->mapview;
        const QPoint from(w->width() / 2, w->height() / 2);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            const QPointF at = QPointF(from) + QPointF(dx * i / 4.0, dy * i / 4.0);
            // A move event has no button of its own; the held left button goes in the separate
            // buttons argument, which is what makes this a drag and not a hover.
            QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(dx, dy));
    }

    // Holds when the map and the window agree on one and the same pin object and it lies on the
    // centre. The sizes are tested first, so front() is not called on an empty list. The tolerance
    // of 1e-9 degrees is about a tenth of a millimetre of latitude.
    bool pinAtCentre() const
    {
        const auto pins = window->mapview->annotations();
        if (pins.size() != 1 || window->Pins.size() != 1 || pins.front() != window->Pins.front()) {
            return false;
        }
        const CLLocationCoordinate2D c = window->mapview->centerCoordinate();
        return std::abs(pins.front()->coordinate.latitude - c.latitude) < 1e-9 &&
               std::abs(pins.front()->coordinate.longitude - c.longitude) < 1e-9;
    }
};

} // namespace

TEST_F(PinProtocol, AfterOpenTheMapIsStandardOverTheStartingPointWithoutAPin)
{
    window->map_Open(window->map());
    settle();
    const CLLocationCoordinate2D c = window->mapview->centerCoordinate();
    EXPECT_NEAR(c.latitude, 50.447731, 1e-9);
    EXPECT_NEAR(c.longitude, 30.542721, 1e-9);
    EXPECT_TRUE(window->Pins.empty());
    EXPECT_TRUE(window->mapview->annotations().empty());
    // An unarmed request means that the user's first move of a freshly opened map drops no pin.
    EXPECT_FALSE(window->canaddpin);
    EXPECT_EQ(window->mapview->mapType(), 0);
    EXPECT_TRUE(window->mapview->showsZoomControls() && window->mapview->showsCompass() &&
                window->mapview->showsScale() && window->mapview->zoomEnabled);
    EXPECT_EQ(window->mapview->size(), QSize(460, 243));
}

// The test does not arm canaddpin itself: zoomtoregion does, and the flag stays set until the
// animated move ends and the pin is dropped.
TEST_F(PinProtocol, ZoomToRegionAsksForTheFixedSpanAndDropsOnePinAtTheCentre)
{
    window->mapview->setRegion(photo, false);
    window->zoomtoregion();
    EXPECT_TRUE(window->canaddpin);
    EXPECT_TRUE(window->mapview->isAnimating());
    ASSERT_TRUE(spy->wait(3000));
    EXPECT_FALSE(window->canaddpin);
    EXPECT_TRUE(pinAtCentre());
    // The 460 x 243 map is limited by the latitude span; the longitude span shows more.
    const MKCoordinateSpan span = window->mapview->region().span;
    // Latitude fits exactly, so it is compared closely. On a Mercator map at 48.86 degrees the
    // same scale makes 460 pixels cover roughly 0.0013371 * 460 / 243 / cos(48.86°), about 0.00385
    // degrees of longitude, more than the 0.0027588 asked for.
    EXPECT_NEAR(span.latitudeDelta, 0.0013371, 1e-8);
    EXPECT_GE(span.longitudeDelta, 0.0027588);
    EXPECT_EQ(asked, 0);
}

TEST_F(PinProtocol, MovingTheMapWhileIdleDropsNothingAndChangesNoLabel)
{
    selectPhoto(photo, false);
    ASSERT_TRUE(spy->wait(3000));
    setLabels({"a", "b", "c", "d", "e"});
    const auto pin = window->Pins.front();
    // Cleared so that the count of 2 below stands for the drag and the wheel step alone.
    spy->clear();
    dragMap(-60, 25);
    const QPoint middle(window->mapview->width() / 2, window->mapview->height() / 2);
    QWheelEvent wheel(middle, window->mapview->mapToGlobal(QPointF(middle)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window->mapview, &wheel);
    // Both moves have to be reported before the checks that nothing changed; run earlier, those
    // would pass without having tested anything.
    EXPECT_EQ_SOON(spy->count(), 2);
    EXPECT_EQ(window->Pins.size(), 1u);
    EXPECT_EQ(window->Pins.front(), pin);
    EXPECT_EQ(labels(), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(asked, 0);
}

TEST_F(PinProtocol, AnArmedRequestIsMetByTheUsersMoveAndGeocodesItsCentre)
{
    CLPlacemark found;
    found.name = QStringLiteral("Moved");
    found.country = QStringLiteral("Somewhere");
    // The answer is scripted before the drag, since the end of the drag already triggers the
    // lookup.
    script({found});
    window->candoreverse = true;
    window->canaddpin = true;
    dragMap(80, 0);
    // No wait is needed: the release ends the move and the pin is dropped before dragMap returns.
    // The coordinate labels are set by then too, while the place name arrives later.
    EXPECT_FALSE(window->canaddpin);
    EXPECT_TRUE(pinAtCentre());
    const CLLocationCoordinate2D c = window->mapview->centerCoordinate();
    EXPECT_EQ(label(window->gpslatitude()), coordinate::text(c.latitude));
    EXPECT_EQ(label(window->gpslongitude()), coordinate::text(c.longitude));
    EXPECT_EQ_SOON(label(window->gpsplace()), QStringLiteral("Moved"));
    EXPECT_EQ(asked, 1);
}

// Each round arms the request three times, for the selection, for a drag that starts without
// waiting for the zoom, and for an animated region change. Every drop has to replace the pin
// before it, in Pins and on the map alike.
TEST_F(PinProtocol, ThereIsNeverMoreThanOnePin)
{
    for (int i = 0; i < 4; ++i) {
        selectPhoto({photo.latitude + i * 0.01, photo.longitude}, false);
        window->canaddpin = true;
        dragMap(10, 10);
        window->canaddpin = true;
        window->mapview->setRegion(MKCoordinateRegion{window->mapview->centerCoordinate(), {0.01, 0.01}},
                                   true);
        ASSERT_TRUE(spy->wait(3000));
        EXPECT_EQ(window->Pins.size(), 1u);
        EXPECT_EQ(window->mapview->annotations().size(), 1u);
    }
    EXPECT_TRUE(pinAtCentre());
}

TEST_F(PinProtocol, RemovingPinsLeavesTheRequestStandingAndTheMapEmpty)
{
    window->removepins();
    EXPECT_TRUE(window->Pins.empty());
    selectPhoto(photo, false);
    ASSERT_TRUE(spy->wait(3000));
    // Armed again because the finished selection used up the request; removepins must then clear
    // the pins but not this flag.
    window->canaddpin = true;
    window->removepins();
    EXPECT_TRUE(window->Pins.empty());
    EXPECT_TRUE(window->mapview->annotations().empty());
    EXPECT_TRUE(window->canaddpin);
}

TEST_F(PinProtocol, CentralizeMapWithoutAPinDoesNothing)
{
    const MKCoordinateRegion before = window->mapview->region();
    QTest::mouseClick(window->centermap()->widget(), Qt::LeftButton);
    // Gives work queued by the click a chance to run before the checks that nothing happened.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 0);
    EXPECT_FALSE(window->mapview->isAnimating());
    EXPECT_FALSE(window->canaddpin);
    EXPECT_FALSE(window->candoreverse);
    EXPECT_EQ(window->mapview->region().center, before.center);
}

TEST_F(PinProtocol, CentralizeMapWithAPinRedropsItAtTheCentreAndGeocodesAgain)
{
    CLPlacemark found;
    found.name = QStringLiteral("Tower");
    script({found});
    selectPhoto(photo, true);
    ASSERT_TRUE(spy->wait(3000));
    EXPECT_EQ_SOON(asked, 1);
    settle();
    // The user wanders off; the pin stays where it was.
    dragMap(120, -40);
    // Widens the span to 0.05 so that finding 0.0013371 again after the press shows the zoom was
    // reapplied. The request is already used up, so this move leaves the pin in place.
    window->mapview->setRegion(MKCoordinateRegion{window->mapview->centerCoordinate(), {0.05, 0.05}}, false);
    settle();
    // Kept across the press to tell the new pin from the old one by pointer, while their latitudes
    // must agree.
    const auto oldPin = window->Pins.front();
    spy->clear();
    QTest::mouseClick(window->centermap()->widget(), Qt::LeftButton);
    // A reported move is not enough, as the map may still be animating; the span and centre are
    // final once it stops.
    EXPECT_SOON(spy->count() >= 1 && !window->mapview->isAnimating());
    EXPECT_TRUE(pinAtCentre());
    EXPECT_NE(window->Pins.front(), oldPin);
    EXPECT_NEAR(window->Pins.front()->coordinate.latitude, oldPin->coordinate.latitude, 1e-9);
    const MKCoordinateSpan span = window->mapview->region().span;
    EXPECT_NEAR(span.latitudeDelta, 0.0013371, 1e-8);
    const CLLocationCoordinate2D c = window->mapview->centerCoordinate();
    EXPECT_EQ(label(window->gpslatitude()), coordinate::text(c.latitude));
    EXPECT_EQ_SOON(asked, 2);
}

// With candoreverse false from the selection, the press still redrops the pin but writes no label
// and asks for no lookup.
TEST_F(PinProtocol, CentralizeMapForAPhotoWithItsOwnPlaceLeavesTheLabelsAlone)
{
    selectPhoto(photo, false);
    ASSERT_TRUE(spy->wait(3000));
    setLabels({"48.8584", "2.2945", "Tour", "Champ", "France"});
    QTest::mouseClick(window->centermap()->widget(), Qt::LeftButton);
    // The spy was not cleared after the selection, so its count already starts above zero and the
    // threshold is two.
    EXPECT_SOON(spy->count() >= 2 && !window->mapview->isAnimating());
    EXPECT_TRUE(pinAtCentre());
    EXPECT_EQ(labels(), (QStringList{"48.8584", "2.2945", "Tour", "Champ", "France"}));
    EXPECT_EQ(asked, 0);
}

TEST_F(PinProtocol, TheMapTypeSurvivesANewPhoto)
{
    window->maptype()->Press(2);
    EXPECT_EQ(window->mapview->mapType(), 2);
    selectPhoto(photo, false);
    ASSERT_TRUE(spy->wait(3000));
    EXPECT_EQ(window->mapview->mapType(), 2);
    window->maptype()->Press(0);
    EXPECT_EQ(window->mapview->mapType(), 0);
    // Its open handler gave the segments their bold 12-point face.
    EXPECT_EQ(window->maptype()->segmentFont(),
              NSFont::fontWithName(QStringLiteral("SF Pro Bold"), 12, true));
    // The comparison above would also pass if both sides were the same face without bold, so
    // boldness is checked separately.
    EXPECT_TRUE(window->maptype()->segmentFont().bold());
}

TEST_F(PinProtocol, ADraggedPinWritesItsCoordinatesAndGeocodesTheLastPin)
{
    selectPhoto(photo, false);
    ASSERT_TRUE(spy->wait(3000));
    // This annotation is not among the window's pins, so its position and the last pin's can be
    // told apart in the labels. The view is given its address, so it is declared first and
    // outlives the view.
    MKPointAnnotation moved({10.5, 20.25});
    MKAnnotationView view(&moved);
    window->map_annotationViewDidChangeDragState(window->map(), window->mapview, &view, 4, 2);
    const CLLocationCoordinate2D last = window->Pins.back()->coordinate;
    // Both labels end with the last pin's position, which is then looked up.
    EXPECT_EQ(label(window->gpslatitude()), coordinate::text(last.latitude));
    EXPECT_EQ_SOON(asked, 1);
    EXPECT_NEAR(lastAsked.latitude, last.latitude, 1e-12);

    // With no pins left there is no last pin to overwrite the labels: they keep the dragged
    // annotation's 10.5 and 20.25, and no second lookup starts.
    window->removepins();
    window->map_annotationViewDidChangeDragState(window->map(), window->mapview, &view, 0, 4);
    EXPECT_EQ(label(window->gpslatitude()), QStringLiteral("10.5"));
    EXPECT_EQ(label(window->gpslongitude()), QStringLiteral("20.25"));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window->map_viewForAnnotation(window->map(), window->mapview, &moved), nullptr);
}
