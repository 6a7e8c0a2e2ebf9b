// An error that leaves a handler of the map control's events, or of a geocoding completion, ends
// that handler only: the event loop goes on and the next event is delivered.
#include "MapFixture.h"
#include "platform/corelocation/CLGeocoder.h"
#include "platform/framework/Errors.h"
#include "platform/mapkit/MKMapView.h"
#include "platform/mapkit/MapControl.h"
#include "tests/support/WaitUntil.h"

#include <QMouseEvent>
#include <QTest>

namespace
{

class MapControlEvents : public MapFixture
{
};

} // namespace

TEST_F(MapControlEvents, AThrowingRegionChangeHandlerDoesNotReachTheEventLoop)
{
    MapControl control(QStringLiteral("map"), loader.get());
    MKMapView *view = control.mapView();
    view->resize(300, 200);
    int calls = 0;
    control.regionDidChangeAnimated = [&calls](MKMapView *, bool) {
        ++calls;
        throw RuntimeException("region handler failed on purpose");
    };
    control.MouseMove = [&calls](int, int) {
        ++calls;
        throw 7; // not even a standard exception
    };
    view->setRegion(MKCoordinateRegion{{48.0, 11.0}, {0.01, 0.01}}, false);
    EXPECT_SOON(calls == 1);
    view->setRegion(MKCoordinateRegion{{49.0, 12.0}, {0.01, 0.01}}, false);
    EXPECT_SOON(calls == 2);
    view->show();
    QTest::mouseMove(view, QPoint(40, 40));
    QTest::mouseMove(view, QPoint(60, 60));
    EXPECT_SOON(calls >= 3);
}

TEST(GeocoderEvents, AThrowingCompletionDoesNotReachTheEventLoop)
{
    struct Throwing : CLGeocoderCompletionHandler {
        int calls = 0;
        void Event_Completed(CLGeocoder *, const std::vector<CLPlacemark> &, const std::optional<CLError> &,
                             const QVariant &) override
        {
            ++calls;
            throw 7; // not even a standard exception
        }
    };
    CLGeocoder geocoder;
    geocoder.setBackend([](const CLLocation &) { return CLGeocoder::Answer(CLError{CLError::GeocodeFoundNoResult, {}}); });
    auto handler = std::make_shared<Throwing>();
    geocoder.reverseGeocodeLocation(CLLocation(50.45, 30.52), handler, {});
    geocoder.reverseGeocodeLocation(CLLocation(50.45, 30.52), handler, {});
    EXPECT_SOON(handler->calls == 2);
    EXPECT_SOON(!geocoder.isGeocoding());
}
