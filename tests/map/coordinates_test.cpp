/*
 * Checks that a position given as numbers comes out of the map as the right coordinate text in the
 * labels. The map tests arm a pin and recentre through askForPin, wait on the fixture's spy for
 * the region report, and only then read pins and labels. Positions off the globe go the same way
 * and must leave no trace, not even when the map moves later. The last test needs no window and
 * checks the rounding of coordinate::text by itself.
 */
#include "MapWindowFixture.h"
#include "tests/support/WaitUntil.h"

#include "metadata/coordinate.h"
#include "platform/framework/Text.h"
#include "tests/support/CaseName.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace
{

// Comparisons such as latitude < -90 or latitude > 90 are both false for this value, so a plain
// range check lets it through. That is why the tables list it separately.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// What the details reader does for a photo with a position: arm the pin, centre, zoom.
void askForPin(Window1 *window, double latitude, double longitude)
{
    // Old pins go first, so that a pin found afterwards can only come from this request.
    window->removepins();
    // Both flags are set before the map moves, because the tests expect the pin by the time the
    // new region is reported.
    window->candoreverse = true;
    window->canaddpin = true;
    window->mapview->setRegion(CLLocationCoordinate2DMake(latitude, longitude), false);
    window->zoomtoregion();
}

struct PositionCase {
    const char *description;
    double latitude;
    double longitude;
    QString latitudeText;
    QString longitudeText;
};

void PrintTo(const PositionCase &c, std::ostream *os)
{
    *os << c.description;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MapCoordinates : public MapWindowFixture, public ::testing::WithParamInterface<PositionCase>
{
};

using MapPosition = MapWindowFixture;

} // namespace

TEST_P(MapCoordinates, ThePinsPositionIsShownAsCoordinateText)
{
    const PositionCase &c = GetParam();
    askForPin(window, c.latitude, c.longitude);
    // The wait counts only signals that arrive after it starts, so the region report has to come
    // from the event loop and not from within askForPin.
    ASSERT_TRUE(spy->wait(3000));
    ASSERT_EQ(window->Pins.size(), 1u);
    EXPECT_EQ(label(window->gpslatitude()), c.latitudeText);
    EXPECT_EQ(label(window->gpslongitude()), c.longitudeText);
    // The lookup may start later than the region report, so the count is polled. More than one
    // request for one pin would be an error.
    EXPECT_EQ_SOON(asked, 1);
}

// Texts have at most six decimals and no trailing zeros: 12.34567891 gives "12.345679" and
// -0.0000004 gives "0" without a sign. 180 and -180 keep their signs although they are the same
// meridian. Latitude 86.25 lies past the edge of a Web Mercator map, near 85.05, and must still be
// shown unclamped.
INSTANTIATE_TEST_SUITE_P(
    Table, MapCoordinates,
    ::testing::Values(PositionCase{"round-off noise west", 38.7223, -9.1393, "38.7223", "-9.1393"},
                      PositionCase{"round-off noise near the meridian", 39.4699, -0.3713, "39.4699", "-0.3713"},
                      PositionCase{"six decimals", 7.591944, 47.123456, "7.591944", "47.123456"},
                      PositionCase{"more than six decimals are rounded", 12.34567891, -98.7654321, "12.345679",
                                   "-98.765432"},
                      PositionCase{"tiny values are 0 and never -0", 0.0000004, -0.0000004, "0", "0"},
                      PositionCase{"whole numbers", 50.0, -30.0, "50", "-30"},
                      PositionCase{"east edge of the world", 10.0, 180.0, "10", "180"},
                      PositionCase{"west edge of the world", -10.0, -180.0, "-10", "-180"},
                      PositionCase{"north pole", 90.0, 0.0, "90", "0"},
                      PositionCase{"south pole", -90.0, 15.5, "-90", "15.5"},
                      PositionCase{"beyond the map's square", 86.25, -179.999999, "86.25", "-179.999999"}),
    [](const auto &info) { return caseName(info.param.description); });

// Each text becomes a number, passes through the map and must return unchanged. "0.000001" and
// "-0.000001" are the smallest steps that six decimals can hold.
TEST_F(MapPosition, PhotoCoordinatesComeBackFromTheMapAsTheSameText)
{
    // As the reader writes them, and as getgpsinfo reads them back for the map.
    const QList<QPair<QString, QString>> photos{{"38.7223", "-9.1393"},   {"-33.8688", "151.2093"},
                                                {"50.447731", "30.542721"}, {"0.000001", "-0.000001"},
                                                {"64.1466", "-21.9426"},  {"-54.8019", "-68.303"}};
    for (const auto &[latitude, longitude] : photos) {
        spy->clear();
        askForPin(window, text::val(latitude), text::val(longitude));
        ASSERT_TRUE(spy->wait(3000)) << latitude.toStdString();
        EXPECT_EQ(label(window->gpslatitude()), latitude);
        EXPECT_EQ(label(window->gpslongitude()), longitude);
        // The link and the spoken text take the labels as they stand.
        EXPECT_EQ(window->Pins.front()->coordinate,
                  CLLocationCoordinate2DMake(text::val(latitude), text::val(longitude)));
    }
}

TEST_F(MapPosition, ACentreTheUserMovedToHasAtMostSixDecimals)
{
    askForPin(window, 38.7223, -9.1393);
    ASSERT_TRUE(spy->wait(3000));
    spy->clear();
    // The flag is armed again for the drag, since the labels compared below have to follow the new
    // centre.
    window->canaddpin = true;
    QWidget *w = window->mapview;
    const QPoint from(w->width() / 2, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // A move event names no button of its own; the left button is passed as held, which makes this
    // a drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(37, 11)), w->mapToGlobal(QPointF(from + QPoint(37, 11))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(37, 11));
    // Nothing waits here: the drag must have reported its region exactly once by the time the
    // release returns.
    ASSERT_EQ(spy->count(), 1);
    // The new centre depends on the zoom and the widget's size, so the labels are compared with
    // the map's own centre and not with fixed numbers.
    const CLLocationCoordinate2D c = window->mapview->centerCoordinate();
    EXPECT_EQ(label(window->gpslatitude()), coordinate::text(c.latitude));
    EXPECT_EQ(label(window->gpslongitude()), coordinate::text(c.longitude));
    // A fraction has one to six digits and does not end in 0: "-9.14" matches, "-9.140" and "-9."
    // do not.
    static const QRegularExpression form(QStringLiteral("^-?\\d{1,3}(\\.\\d{0,5}[1-9])?$"));
    EXPECT_TRUE(form.match(label(window->gpslatitude())).hasMatch()) << label(window->gpslatitude()).toStdString();
    EXPECT_TRUE(form.match(label(window->gpslongitude())).hasMatch()) << label(window->gpslongitude()).toStdString();
}

namespace
{

struct OffTheGlobe {
    const char *description;
    double latitude;
    double longitude;
};

void PrintTo(const OffTheGlobe &c, std::ostream *os)
{
    *os << c.description;
}

class NoFalsePosition : public MapWindowFixture, public ::testing::WithParamInterface<OffTheGlobe>
{
};

} // namespace

TEST_P(NoFalsePosition, APositionOffTheGlobeNeitherMovesTheMapNorDropsAPinNorWritesTheLabels)
{
    const OffTheGlobe &c = GetParam();
    // The photo before it left its pin and its labels.
    askForPin(window, 48.8584, 2.2945);
    ASSERT_TRUE(spy->wait(3000));
    // The first photo's lookup has to finish before the labels are cleared, or its late answer
    // would fill them again and look like a false position.
    settle();
    setLabels({"", "", "", "", ""});
    asked = 0;
    const CLLocationCoordinate2D before = window->mapview->centerCoordinate();
    spy->clear();

    askForPin(window, c.latitude, c.longitude);
    EXPECT_FALSE(window->mapview->isAnimating());
    // A flag left armed would drop a pin at the next move of the map, at a place that has nothing
    // to do with the photo.
    EXPECT_FALSE(window->canaddpin);
    // The second pass delivers events that were posted while the first one ran.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(window->mapview->centerCoordinate(), before);
    EXPECT_TRUE(window->Pins.empty());
    EXPECT_TRUE(window->mapview->annotations().empty());

    // Nor does the map's next move, nor a lookup asked for that position.
    window->getgpsinfocoord(c.latitude, c.longitude);
    // This valid move around the old centre would bring out a pin or label text still pending from
    // the rejected position.
    window->mapview->setRegion(MKCoordinateRegion{before, {0.01, 0.01}}, true);
    ASSERT_TRUE(spy->wait(3000));
    EXPECT_TRUE(window->Pins.empty());
    EXPECT_EQ(labels(), (QStringList{"", "", "", "", ""}));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, NoFalsePosition,
                         ::testing::Values(OffTheGlobe{"latitude not a number", notANumber, 30.0},
                                           OffTheGlobe{"longitude infinite", 50.0, infinite},
                                           OffTheGlobe{"longitude minus infinite", 50.0, -infinite},
                                           OffTheGlobe{"latitude 91", 91.0, 30.0},
                                           OffTheGlobe{"latitude just below the south pole", -90.000001, 0.0},
                                           OffTheGlobe{"longitude past 180", 10.0, 180.5},
                                           OffTheGlobe{"longitude of a damaged raw", 10.0, -18715.0}),
                         [](const auto &info) { return caseName(info.param.description); });

TEST(CoordinateText, IsTheReadersTextForEveryValue)
{
    struct Row {
        double value;
        const char *text;
    };
    for (const Row &r : {Row{38.7223, "38.7223"}, Row{-9.13929999999999, "-9.1393"},
                         Row{7.59194400000001, "7.591944"}, Row{-0.371299999999998, "-0.3713"},
                         Row{0.0000004, "0"}, Row{-0.0000004, "0"}, Row{-0.0, "0"}, Row{0.0000006, "0.000001"},
                         Row{-0.0000006, "-0.000001"}, Row{180.0, "180"}, Row{-180.0, "-180"},
                         Row{90.0, "90"}, Row{-90.0, "-90"}, Row{45.0, "45"}, Row{179.9999996, "180"},
                         Row{notANumber, ""}, Row{infinite, ""}}) {
        EXPECT_EQ(coordinate::text(r.value), QString::fromLatin1(r.text)) << r.value;
        // Values that are not finite have no text to read back, so they are left out of the round
        // trip.
        if (std::isfinite(r.value)) {
            // It reads back as the rounded number.
            EXPECT_EQ(coordinate::text(text::val(coordinate::text(r.value))), coordinate::text(r.value));
        }
    }
}
