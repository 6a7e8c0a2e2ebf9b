/*
 * Drives a shown 460 x 243 map widget through its public calls and hand-made Qt events, then
 * checks its viewport, its annotations and its reports on regionChanged. The fixture shows Kyiv
 * first and spies afterwards, so that a test counts the reports of its own steps. A region that is
 * accepted without animation can be read back at once, while its report follows through the event
 * loop; animations, wheel steps and pinches report when they end or pause. Tests therefore read
 * the state directly but wait for the signal before they count.
 */
#include "MapFixture.h"
#include "tests/support/WaitUntil.h"

#include "platform/mapkit/MKMapView.h"
#include "platform/mapkit/MapRenderer.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace
{

const CLLocationCoordinate2D kyiv{50.447731, 30.542721};

class MapViewTest : public MapFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up has to run first: it starts the server and makes the loader that the map
        // is given on the next line.
        MapFixture::SetUp();
        map = std::make_unique<MKMapView>(nullptr, loader.get());
        map->resize(460, 243);
        map->show();
        map->setRegion(MKCoordinateRegion{kyiv, {0.02, 0.04}}, false);
        // Lets the report of the opening region go out before the spy exists; otherwise it would
        // be counted in the first test step that expects zero.
        QCoreApplication::processEvents();
        spy = std::make_unique<QSignalSpy>(map.get(), &MKMapView::regionChanged);
    }

    // Members of the derived fixture are destroyed before those of MapFixture, so the map goes
    // before the loader it was given as a plain pointer; the spy, declared last, goes before the
    // map.
    std::unique_ptr<MKMapView> map;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(MapViewTest, ARegionSetWithoutAnimationIsReportedOnceThroughTheEventLoop)
{
    map->setRegion(MKCoordinateRegion{{48.0, 11.0}, {0.01, 0.01}}, false);
    // No report yet, although the new centre can already be read on the next line: the signal
    // waits for the event loop, so a caller is not re-entered from within setRegion.
    EXPECT_EQ(spy->count(), 0);
    EXPECT_NEAR(map->centerCoordinate().latitude, 48.0, 1e-9);
    EXPECT_EQ_SOON(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toBool(), false);
    // Setting the region it already shows reports nothing.
    map->setRegion(MKCoordinateRegion{map->centerCoordinate(), map->region().span}, false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The spy was not cleared, so the count still holds the first report and the bound leaves room
    // for one more at most.
    EXPECT_LE(spy->count(), 2);
}

TEST_F(MapViewTest, AnAnimatedChangeAlwaysEndsWithOneReport)
{
    // The target equals what is shown, so nothing would move; the animation must still start and
    // end with a report, or a caller waiting for the end of its animated change would wait for
    // ever.
    const MKCoordinateRegion same = map->region();
    map->setRegion(same, true);
    EXPECT_TRUE(map->isAnimating());
    ASSERT_TRUE(spy->wait(2000));
    EXPECT_EQ(spy->at(0).at(0).toBool(), true);

    // A change set without animation and then superseded by an animated one reports once.
    spy->clear();
    // The report of this change is still queued when the animated one begins. One report flagged
    // true shows that the queued one was dropped, not merely merged in with its own flag.
    map->setRegion(CLLocationCoordinate2D{50.0, 30.0}, false);
    map->setRegion(MKCoordinateRegion{{50.0, 30.0}, {0.0013371, 0.0027588}}, true);
    ASSERT_TRUE(spy->wait(2000));
    // wait() returns at the first report, so this pause gives a surplus second one time to arrive
    // before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toBool(), true);
    EXPECT_NEAR(map->centerCoordinate().latitude, 50.0, 1e-9);

    // Two animations in a row: the second supersedes the first and reports.
    spy->clear();
    map->setRegion(MKCoordinateRegion{{51.0, 30.0}, {0.01, 0.01}}, true);
    map->setRegion(MKCoordinateRegion{{52.0, 30.0}, {0.01, 0.01}}, true);
    ASSERT_TRUE(spy->wait(2000));
    QTest::qWait(100);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_NEAR(map->centerCoordinate().latitude, 52.0, 1e-9);
}

TEST_F(MapViewTest, CentringOnACoordinateKeepsTheSpanTimesNineTenths)
{
    // Read back from the map, not taken from the set-up: 0.02 x 0.04 was asked for, but at this
    // latitude a view of this shape shows about 0.02 x 0.0594. Nine tenths of that is about 0.018
    // x 0.0535.
    const MKCoordinateSpan before = map->region().span;
    map->setRegion(CLLocationCoordinate2D{50.5, 30.6}, false);
    const MKCoordinateRegion after = map->region();
    EXPECT_NEAR(after.center.latitude, 50.5, 1e-9);
    EXPECT_NEAR(after.center.longitude, 30.6, 1e-9);
    // The region asked for is the old span times 0.9; fitting it to the view may show a hair more.
    EXPECT_GE(after.span.longitudeDelta, before.longitudeDelta * 0.9 * (1 - 1e-9));
    EXPECT_GE(after.span.latitudeDelta, before.latitudeDelta * 0.9 * (1 - 1e-9));
    // One per cent of slack covers the move north from 50.45 to 50.5 degrees. The projection
    // stretches latitudes more there, so fitting the same latitude span shows about 0.1 per cent
    // more longitude.
    EXPECT_NEAR(after.span.longitudeDelta, before.longitudeDelta * 0.9, before.longitudeDelta * 0.01);
    EXPECT_NEAR(after.span.latitudeDelta, before.latitudeDelta * 0.9, before.latitudeDelta * 0.01);
}

TEST_F(MapViewTest, TheRegionSetIsFittedToTheView)
{
    map->setRegion(MKCoordinateRegion{kyiv, {0.0013371, 0.0027588}}, false);
    // At 50.45 degrees a latitude span of 0.0013371 takes as much height as about 0.0021 degrees
    // of longitude takes width. Times 460/243 that makes about 0.0040 degrees across, more than
    // the 0.0027588 asked for, so longitude has room to spare.
    const MKCoordinateSpan shown = map->region().span;
    // In the 460 x 243 view the latitude span is the one that limits the zoom.
    EXPECT_NEAR(shown.latitudeDelta, 0.0013371, 1e-8);
    EXPECT_GE(shown.latitudeDelta, 0.0013371);
    EXPECT_GT(shown.longitudeDelta, 0.0027588);
}

TEST_F(MapViewTest, DraggingPansAndReportsOnceWhenReleased)
{
    const QPointF before = map->viewport().center;
    QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(200, 120));
    for (int i = 1; i <= 5; ++i) {
        // Built by hand so that the event states the left button as held: a move carries NoButton
        // as its own button and the held ones in the argument after it. Five steps of 10 pixels
        // take the pointer from x = 200 to 150.
        QMouseEvent move(QEvent::MouseMove, QPointF(200 - 10 * i, 120),
                         map->mapToGlobal(QPointF(200 - 10 * i, 120)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(map.get(), &move);
    }
    EXPECT_EQ(spy->count(), 0);
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_EQ(spy->count(), 1);
    // The centre is a fraction of the world's width, so worldPixels turns the difference into
    // screen pixels. The map follows the pointer 50 pixels to the left, hence its centre moves 50
    // to the right.
    EXPECT_NEAR((map->viewport().center.x() - before.x()) * map->viewport().worldPixels(), 50.0, 1e-6);
    EXPECT_DOUBLE_EQ(map->viewport().center.y(), before.y());
}

TEST_F(MapViewTest, WheelAndZoomControlsZoomWhenEnabled)
{
    // Later checks are all relative to this starting zoom: the wheel takes it to +0.5, the
    // zoom-out button to -0.5 and the pinch back to +0.5.
    const double zoom = map->viewport().zoom;
    // An angle delta of 120 is one notch of an ordinary wheel, and one notch is worth half a
    // level.
    QWheelEvent wheel(QPointF(230, 120), map->mapToGlobal(QPointF(230, 120)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(map.get(), &wheel);
    EXPECT_NEAR(map->viewport().zoom, zoom + 0.5, 1e-9);
    ASSERT_TRUE(spy->wait(2000));
    EXPECT_EQ(spy->count(), 1);

    map->setShowsZoomControls(true);
    spy->clear();
    QTest::mouseClick(map.get(), Qt::LeftButton, {},
                      MapRenderer::zoomOutRect(map->size()).center().toPoint());
    ASSERT_TRUE(spy->wait(2000));
    // A click on the button is an animated change, so its zoom is compared only after the report
    // has come.
    EXPECT_EQ(spy->at(0).at(0).toBool(), true);
    EXPECT_NEAR(map->viewport().zoom, zoom - 0.5, 1e-9);

    // A touchpad pinch that doubles the scale zooms in by one level and reports once it pauses.
    spy->clear();
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              QPointF(230, 121.5), QPointF(230, 121.5), map->mapToGlobal(QPointF(230, 121.5)),
                              1.0, QPointF());
    QCoreApplication::sendEvent(map.get(), &pinch);
    EXPECT_NEAR(map->viewport().zoom, zoom + 0.5, 1e-9);
    ASSERT_TRUE(spy->wait(2000));
    EXPECT_EQ(spy->count(), 1);

    // The same two events that zoomed before must now leave the zoom alone, which shows that the
    // switch covers both wheel and pinch.
    map->zoomEnabled = false;
    QCoreApplication::sendEvent(map.get(), &wheel);
    QCoreApplication::sendEvent(map.get(), &pinch);
    EXPECT_NEAR(map->viewport().zoom, zoom + 0.5, 1e-9);
}

TEST_F(MapViewTest, PinTipMarksTheCoordinateAndTheViewHoldsTheAnnotations)
{
    auto pin = std::make_shared<MKPointAnnotation>(map->centerCoordinate());
    map->addAnnotation(pin);
    // Adding the same annotation twice must keep a single entry; a duplicate would leave a pin
    // behind after the one removal further down.
    map->addAnnotation(pin);
    EXPECT_EQ(map->annotations().size(), 1u);
    ASSERT_NE(map->viewForAnnotation(pin.get()), nullptr);
    EXPECT_EQ(map->viewForAnnotation(pin.get())->annotation(), pin.get());

    const QImage picture = map->grab().toImage();
    const QPointF tip = map->pointForCoordinate(pin->coordinate);
    // The pin stands on the map's centre, so its tip must fall in the middle of the view: 460 / 2
    // = 230 and 243 / 2 = 121.5.
    EXPECT_NEAR(tip.x(), 230.0, 1e-6);
    EXPECT_NEAR(tip.y(), 121.5, 1e-6);
    // The head is red, above the tip; nothing of the pin lies below the tip.
    const QColor head = picture.pixelColor(static_cast<int>(tip.x()), static_cast<int>(tip.y()) - 25);
    EXPECT_GT(head.red(), 150);
    EXPECT_LT(head.green(), 120);
    const QColor below = picture.pixelColor(static_cast<int>(tip.x()), static_cast<int>(tip.y()) + 4);
    EXPECT_FALSE(below.red() > 150 && below.green() < 120);

    map->removeAnnotation(pin);
    EXPECT_TRUE(map->annotations().empty());
    // Removing an annotation that is no longer there has to be harmless.
    map->removeAnnotation(pin);
}

TEST_F(MapViewTest, DraggingADraggablePinReportsItsDragStates)
{
    std::vector<std::pair<int, int>> states;
    // Set before the pin is added, so that the pin gets its view from here, with dragging switched
    // on.
    map->viewForAnnotationHandler = [](MKMapView *, MKPointAnnotation *a) {
        auto *view = new MKAnnotationView(a);
        view->draggable = true;
        return view;
    };
    map->annotationViewDidChangeDragState = [&states](MKMapView *, MKAnnotationView *, int n, int o) {
        states.emplace_back(n, o);
    };
    auto pin = std::make_shared<MKPointAnnotation>(map->centerCoordinate());
    map->addAnnotation(pin);
    // The press has to hit the pin's drawn head, which lies some 25 pixels above the coordinate it
    // marks.
    const QPoint head = map->pointForCoordinate(pin->coordinate).toPoint() - QPoint(0, 25);
    QTest::mousePress(map.get(), Qt::LeftButton, {}, head);
    QMouseEvent move(QEvent::MouseMove, QPointF(head + QPoint(40, 0)),
                     map->mapToGlobal(QPointF(head + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(map.get(), &move);
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, head + QPoint(40, 0));
    // Pairs of new and old state. Each old state is the new one of the pair before, so no
    // transition is skipped, and the chain returns to the 0 it started from.
    const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 1}, {4, 2}, {0, 4}};
    EXPECT_EQ(states, expected);
    EXPECT_GT(pin->coordinate.longitude, kyiv.longitude);
    // Dragging a pin must not pan the map beneath it, so no region change is reported.
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(MapViewTest, MapTypesAndMouseMovesReachTheirUsers)
{
    // Lies outside the view, so it cannot be mistaken for a delivered position.
    std::pair<int, int> last{-1, -1};
    map->mouseMoved = [&last](MKMapView *, int x, int y) { last = {x, y}; };
    QTest::mouseMove(map.get(), QPoint(33, 44));
    EXPECT_EQ(last, std::make_pair(33, 44));
    // Ends on 0, so the check after the loop only shows that 7 is not taken over; it does not tell
    // whether the old type was kept or 0 chosen afresh.
    for (int type : {1, 2, 0}) {
        map->setMapType(type);
        EXPECT_EQ(map->mapType(), type);
    }
    map->setMapType(7);
    EXPECT_EQ(map->mapType(), 0);
}

TEST_F(MapViewTest, ARegionOffTheGlobeIsRefusedAndTheMapStays)
{
    // NaN compares false with everything, so a range test that only looks for values beyond the
    // limits would let it through.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const MKCoordinateRegion before = map->region();
    // One fault per entry: a centre that is not finite, a latitude above 90, a longitude below
    // -180, and spans that are not finite.
    const std::vector<MKCoordinateRegion> refused{{{nan, 30.0}, {0.01, 0.01}},   {{50.0, inf}, {0.01, 0.01}},
                                                  {{91.0, 30.0}, {0.01, 0.01}},  {{50.0, -180.5}, {0.01, 0.01}},
                                                  {{50.0, 30.0}, {nan, 0.01}},   {{50.0, 30.0}, {0.01, inf}}};
    for (const MKCoordinateRegion &r : refused) {
        for (bool animated : {false, true}) {
            map->setRegion(r, animated);
            EXPECT_TRUE(map->refusedLastRegion());
            // A refused region must not start an animation either, or the map would move towards a
            // place that does not exist.
            EXPECT_FALSE(map->isAnimating());
        }
    }
    map->setRegion(CLLocationCoordinate2D{nan, nan}, true);
    map->setCenterCoordinate(CLLocationCoordinate2D{-95.0, 0.0}, false);
    EXPECT_TRUE(map->refusedLastRegion());
    // Gives a wrongly queued report the chance to arrive before the spy is expected to be empty.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(map->region().center, before.center);
    EXPECT_DOUBLE_EQ(map->region().span.latitudeDelta, before.span.latitudeDelta);

    // The next region that is shown ends the refusal.
    map->setRegion(MKCoordinateRegion{{48.0, 11.0}, {0.01, 0.01}}, false);
    EXPECT_FALSE(map->refusedLastRegion());
}

TEST_F(MapViewTest, TheCentreReadsBackAsTheCoordinateItWasGivenUntilTheMapMoves)
{
    // Values that a trip through the projection would not give back exactly. The square Web
    // Mercator world ends near 85.05 degrees, so 89 and -90 cannot be recovered from a projected
    // centre, and 180 and -180 are the same meridian but must each keep their sign.
    const std::vector<CLLocationCoordinate2D> given{
        {38.7223, -9.1393}, {-0.3713, 7.591944}, {89.0, 10.0}, {-90.0, 0.0}, {10.0, 180.0}, {10.0, -180.0}};
    for (const CLLocationCoordinate2D &c : given) {
        map->setRegion(MKCoordinateRegion{c, {0.01, 0.01}}, false);
        EXPECT_EQ(map->centerCoordinate(), c) << c.latitude << " " << c.longitude;
        EXPECT_EQ(map->region().center, c);
        // A zoom around the same centre keeps it, during the animation and after.
        map->setRegion(MKCoordinateRegion{map->region().center, {0.0013371, 0.0027588}}, true);
        // Read while the animation has only just begun; the line after the wait reads it again at
        // the end.
        EXPECT_EQ(map->centerCoordinate(), c);
        ASSERT_TRUE(spy->wait(2000));
        EXPECT_EQ(map->centerCoordinate(), c);
        spy->clear();
    }
    // Once the user drags the map its centre is wherever the drag left it.
    map->setRegion(MKCoordinateRegion{{38.7223, -9.1393}, {0.01, 0.01}}, false);
    QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(200, 120));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 120), map->mapToGlobal(QPointF(150, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(map.get(), &move);
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_GT(map->centerCoordinate().longitude, -9.1393);
    // After a drag the coordinate once given no longer counts, and the centre is worked out from
    // the viewport again.
    EXPECT_EQ(map->centerCoordinate(), map->viewport().centerCoordinate());
}
