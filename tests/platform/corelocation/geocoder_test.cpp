/*
 * Tests the search for the nearest known place and the geocoder that answers from it.
 * Gazetteer::nearest() gives an index into its list, or nothing when no place lies within the
 * limit. CLGeocoder returns from a request at once and delivers placemarks or an error later
 * through the event loop, so the tests look at the state right after the call and then wait for a
 * Recorder to be called.
 */
#include "platform/corelocation/CLGeocoder.h"
#include "tests/support/WaitUntil.h"
#include "platform/corelocation/Gazetteer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <random>

namespace
{

// Keeps the latest answer and counts the calls, so both a missing and a repeated delivery show up.
struct Recorder : CLGeocoderCompletionHandler {
    int calls = 0;
    std::vector<CLPlacemark> placemarks;
    std::optional<CLError> error;
    QVariant tag;
    bool busyDuringCall = false;
    void Event_Completed(CLGeocoder *geocoder, const std::vector<CLPlacemark> &marks,
                         const std::optional<CLError> &err, const QVariant &t) override
    {
        ++calls;
        placemarks = marks;
        error = err;
        tag = t;
        // Read inside the callback, because the state during delivery cannot be seen afterwards.
        busyDuringCall = geocoder->isGeocoding();
    }
};

} // namespace

TEST(Gazetteer, LoadsTheLibraryListOnce)
{
    const Gazetteer &g = Gazetteer::instance();
    EXPECT_GT(g.places().size(), 20000u);
    EXPECT_EQ(&g, &Gazetteer::instance());
}

TEST(Gazetteer, IndexAgreesWithAFullScanEverywhere)
{
    const Gazetteer &g = Gazetteer::instance();
    // The fixed seed gives the same 200 points on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lon(-180.0, 180.0);
    int answered = 0;
    for (int i = 0; i < 200; ++i) {
        const CLLocationCoordinate2D at{lat(random), lon(random)};
        const auto indexed = g.nearest(at, CLGeocoder::maximumDistanceMetres);
        EXPECT_EQ(indexed, g.nearestByScan(at, CLGeocoder::maximumDistanceMetres))
            << at.latitude << "," << at.longitude;
        // Adds 1 for each point with a place in reach. The final check that the sum is above 0
        // rules out a pass in which both searches found nothing everywhere.
        answered += indexed.has_value();
    }
    // Near the places themselves, including across the date line and close to the poles.
    for (const CLLocationCoordinate2D at : {CLLocationCoordinate2D{64.84, -147.72},
                                            {-36.85, 174.76},
                                            {65.0, 179.99},
                                            {65.0, -179.99},
                                            {78.22, 15.65},
                                            {-0.0, 0.0}}) {
        EXPECT_EQ(g.nearest(at, 300000.0), g.nearestByScan(at, 300000.0))
            << at.latitude << "," << at.longitude;
    }
    EXPECT_GT(answered, 0);
}

TEST(Gazetteer, SmallListFindsTheNearestWithinTheLimitOnly)
{
    // Seen from longitude 179.99, the first place is 0.09 degrees away, about 10 km, and the
    // second 0.06 degrees across the date line, about 6.7 km, so index 1 wins. Plain subtraction
    // would put the second 359.94 degrees away.
    Gazetteer g(
        {{"West", "", "Nowhere", "NW", {0.0, 179.9}, 1}, {"East", "", "Nowhere", "NW", {0.0, -179.95}, 1}});
    // Across the date line the eastern place is nearer.
    EXPECT_EQ(g.nearest({0.0, 179.99}, 50000.0), std::optional<std::size_t>(1));
    // The nearest place is 9.9 degrees away, about 1100 km, far over the limit of 50 km. The next
    // line asks from latitude 95, which is off the globe.
    EXPECT_EQ(g.nearest({0.0, 170.0}, 50000.0), std::nullopt);
    EXPECT_EQ(g.nearest({95.0, 0.0}, 50000.0), std::nullopt);
}

TEST(CLGeocoder, AnswersFromTheGazetteerThroughTheEventLoop)
{
    CLGeocoder geocoder;
    auto recorder = std::make_shared<Recorder>();
    geocoder.reverseGeocodeLocation(CLLocation(50.447731, 30.542721), recorder);
    // Nothing is delivered before the request returns.
    EXPECT_EQ(recorder->calls, 0);
    EXPECT_TRUE(geocoder.isGeocoding());
    EXPECT_EQ_SOON(recorder->calls, 1);
    EXPECT_FALSE(geocoder.isGeocoding());
    ASSERT_FALSE(recorder->error.has_value());
    ASSERT_EQ(recorder->placemarks.size(), 1u);
    const CLPlacemark &mark = recorder->placemarks.front();
    EXPECT_TRUE(mark.name.contains("Kyiv") || mark.name.contains("Kiev")) << mark.name.toStdString();
    EXPECT_EQ(mark.addressDictionary.value("City").toString(), mark.name);
    EXPECT_EQ(mark.country, QStringLiteral("Ukraine"));
    EXPECT_FALSE(mark.administrativeArea.isEmpty());
    // The answer names a town, not an address, so street and postcode stay empty.
    EXPECT_TRUE(mark.thoroughfare.isEmpty());
    EXPECT_TRUE(mark.postalCode.isEmpty());
}

TEST(CLGeocoder, FarFromEveryPlaceOrOffTheGlobeEndsWithAnError)
{
    CLGeocoder geocoder;
    // An empty stretch of ocean, a latitude above 90 and a NaN must all end in the same error,
    // with the caller's tag still handed back.
    for (const CLLocation &where :
         {CLLocation(-40.0, -120.0), CLLocation(91.0, 0.0), CLLocation(qQNaN(), 1.0)}) {
        auto recorder = std::make_shared<Recorder>();
        geocoder.reverseGeocodeLocation(where, recorder, QStringLiteral("tag"));
        EXPECT_EQ_SOON(recorder->calls, 1);
        ASSERT_TRUE(recorder->error.has_value());
        EXPECT_EQ(recorder->error->code, CLError::GeocodeFoundNoResult);
        EXPECT_TRUE(recorder->placemarks.empty());
        EXPECT_EQ(recorder->tag.toString(), QStringLiteral("tag"));
    }
}

TEST(CLGeocoder, EveryRequestInFlightGetsOneAnswerAndBusyLastsUntilTheLast)
{
    CLGeocoder geocoder;
    int asked = 0;
    geocoder.setBackend([&asked](const CLLocation &at) -> CLGeocoder::Answer {
        ++asked;
        CLPlacemark mark;
        // The latitude becomes the name, 1.0 giving "1" and 3.0 giving "3", so each answer can be
        // matched to its request.
        mark.name = QString::number(at.coordinate().latitude);
        return std::vector<CLPlacemark>{mark};
    });
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    geocoder.reverseGeocodeLocation(CLLocation(1.0, 2.0), first);
    geocoder.reverseGeocodeLocation(CLLocation(3.0, 4.0), second);
    EXPECT_EQ_SOON(second->calls, 1);
    // Not waited for: the first request must already have been answered by the time the second is.
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(first->placemarks.front().name, QStringLiteral("1"));
    EXPECT_EQ(second->placemarks.front().name, QStringLiteral("3"));
    // The first answer was delivered while the second was still out; busy holds during delivery.
    EXPECT_TRUE(first->busyDuringCall);
    EXPECT_FALSE(geocoder.isGeocoding());
    // One more pass of the loop would bring out a second delivery of the same answer.
    QCoreApplication::processEvents();
    EXPECT_EQ(first->calls, 1);
}

TEST(CLGeocoder, ScriptedEmptyAnswerBecomesAnError)
{
    CLGeocoder::setDefaultBackend(
        [](const CLLocation &) { return CLGeocoder::Answer(std::vector<CLPlacemark>{}); });
    CLGeocoder geocoder;
    // The default is shared by the whole process, so it is cleared at once to keep it from
    // geocoders made in other tests.
    CLGeocoder::setDefaultBackend(nullptr);
    auto recorder = std::make_shared<Recorder>();
    geocoder.reverseGeocodeLocation(CLLocation(1.0, 2.0), recorder);
    EXPECT_EQ_SOON(recorder->calls, 1);
    EXPECT_TRUE(recorder->error.has_value());
}

TEST(CLGeocoder, AGeocoderDestroyedWithRequestsOutDeliversNothing)
{
    auto recorder = std::make_shared<Recorder>();
    {
        CLGeocoder geocoder;
        // The geocoder goes out of scope before any event is handled, so the request is still
        // waiting when it is destroyed. The recorder lives on outside and can be checked.
        geocoder.reverseGeocodeLocation(CLLocation(50.0, 30.0), recorder);
    }
    // Two passes, so that a delivery queued during the first would be seen as well.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder->calls, 0);
}
