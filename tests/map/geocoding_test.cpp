/*
 * Checks the lookups between positions and addresses. One table tests how composeaddress joins the
 * parts of a placemark. The window tests call getgpsinfocoord, which writes the coordinate labels
 * at once, while place, address and country follow when the geocoder answers from the event loop;
 * they therefore wait for isGeocoding to turn false. The answers come from the fixture's script or
 * from the gazetteer. The last test hands results straight to the forward handler, which moves the
 * map.
 */
#include "MapWindowFixture.h"
#include "tests/support/WaitUntil.h"

#include "map/clgeocodercomplete.h"
#include "map/clreversegeocodercomplete.h"
#include "tests/support/CaseName.h"

#include <QTest>

namespace
{

// The city is kept apart from the mark because it goes into the address dictionary: null leaves
// the key out, while "" stores the key with an empty value.
struct AddressRow {
    const char *what;
    CLPlacemark mark;
    const char *city;
    QString expected;
};

// Name and country are the same in each row and must not turn up in the address, so a mark with no
// other part composes to an empty text.
CLPlacemark mark(QString subLocality, QString number, QString street, QString area, QString postal)
{
    CLPlacemark m;
    m.name = QStringLiteral("Place");
    m.country = QStringLiteral("Country");
    m.subLocality = subLocality;
    m.subThoroughfare = number;
    m.thoroughfare = street;
    m.administrativeArea = area;
    m.postalCode = postal;
    return m;
}

void PrintTo(const AddressRow &row, std::ostream *os)
{
    *os << row.what;
}

class AddressTable : public ::testing::TestWithParam<AddressRow>
{
};

} // namespace

TEST_P(AddressTable, ComposesTheAddressFromThePartsPresent)
{
    // The row is copied because GetParam returns a constant and the city still has to be put into
    // its mark.
    AddressRow row = GetParam();
    if (row.city) {
        row.mark.addressDictionary.insert(QStringLiteral("City"), QString::fromUtf8(row.city));
    }
    EXPECT_EQ(clreversegeocodercomplete::composeaddress(row.mark).toStdString(), row.expected.toStdString());
}

// An area brings a blank after it even when no postal code follows, hence "Kyiv City ". A postal
// code counts only from four characters: "123" is dropped and "3000" kept. A street number is
// followed by a blank and not a comma, which gives "7 Lviv". A part is present when it is not
// empty, so a single blank counts.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddressTable,
    ::testing::Values(
        AddressRow{"all six parts", mark("Pechersk", "12", "Khreshchatyk", "Kyiv City", "01001"), "Kyiv",
                   "Pechersk, 12 Khreshchatyk, Kyiv, Kyiv City 01001"},
        AddressRow{"no postal code keeps the trailing blank",
                   mark("Pechersk", "12", "Khreshchatyk", "Kyiv City", ""), "Kyiv",
                   "Pechersk, 12 Khreshchatyk, Kyiv, Kyiv City "},
        AddressRow{"a postal code of three characters is left out", mark("", "", "Main St", "Ohio", "123"),
                   "Akron", "Main St, Akron, Ohio "},
        AddressRow{"a postal code of four characters is kept", mark("", "", "", "Vic", "3000"), "Melbourne",
                   "Melbourne, Vic 3000"},
        AddressRow{"neither area nor postal code ends with the city", mark("", "", "Main St", "", "12"),
                   "Akron", "Main St, Akron"},
        AddressRow{"a street number without a street", mark("", "7", "", "", ""), "Lviv", "7 Lviv"},
        AddressRow{"only a country and a name", mark("", "", "", "", ""), nullptr, ""},
        AddressRow{"a part of blanks counts", mark(" ", "", "", "", ""), nullptr, " "},
        AddressRow{"a city key holding nothing", mark("", "", "Way", "", ""), "", "Way"}),
    [](const auto &info) { return caseName(info.param.what); });

using Geocoding = MapWindowFixture;

TEST_F(Geocoding, TheAnswerFillsPlaceAddressAndCountryFromTheFirstPlacemark)
{
    CLPlacemark first = mark("", "3", "Rue", "Region", "75001");
    first.addressDictionary.insert(QStringLiteral("City"), QStringLiteral("Paris"));
    first.name = QStringLiteral("Louvre");
    first.country = QStringLiteral("France");
    // The second placemark differs only in its name, so the place label shows which of the two was
    // used.
    CLPlacemark second = first;
    second.name = QStringLiteral("Other");
    script({first, second});
    window->getgpsinfocoord(48.8606, 2.3376);
    // Written before the request is answered.
    EXPECT_EQ(label(window->gpslatitude()), QStringLiteral("48.8606"));
    EXPECT_EQ(label(window->gpslongitude()), QStringLiteral("2.3376"));
    // The answer must not arrive inside the call; until the event loop runs, the request is open
    // and the place label stays empty.
    EXPECT_TRUE(window->getcoord->isGeocoding());
    EXPECT_TRUE(label(window->gpsplace()).isEmpty());
    EXPECT_SOON(!window->getcoord->isGeocoding());
    EXPECT_EQ(label(window->gpsplace()), QStringLiteral("Louvre"));
    EXPECT_EQ(label(window->gpscountry()), QStringLiteral("France"));
    EXPECT_EQ(label(window->gpsaddress()), QStringLiteral("3 Rue, Paris, Region 75001"));
    EXPECT_EQ(asked, 1);
}

TEST_F(Geocoding, AnErrorOrNoPlacemarkChangesNoneOfTheFiveLabels)
{
    setLabels({"1", "2", "place", "address", "country"});
    // The geocoder can fail in two ways, with an error or with an empty list of placemarks, and
    // both must leave the labels alone.
    for (bool asError : {true, false}) {
        scriptError(asError);
        window->getgpsinfocoord(-40.0, -120.0);
        // The coordinates change even though the answer will be an error.
        EXPECT_EQ(label(window->gpslatitude()), QStringLiteral("-40"));
        EXPECT_EQ(label(window->gpslongitude()), QStringLiteral("-120"));
        // The request has just overwritten the two coordinates, so all five labels are set again.
        // Any change after this comes from the answer.
        setLabels({"1", "2", "place", "address", "country"});
        EXPECT_SOON(!window->getcoord->isGeocoding());
        EXPECT_EQ(labels(), (QStringList{"1", "2", "place", "address", "country"}));
    }
}

// Only the country is compared with a fixed name. The place just has to exist and to begin the
// address, so the test does not depend on which nearby place is found.
TEST_F(Geocoding, TheGazetteerAnswersForTheRealGeocoder)
{
    useGazetteer();
    window->getgpsinfocoord(50.447731, 30.542721);
    EXPECT_SOON(!window->getcoord->isGeocoding());
    EXPECT_EQ(label(window->gpscountry()), QStringLiteral("Ukraine"));
    EXPECT_FALSE(label(window->gpsplace()).isEmpty());
    EXPECT_TRUE(label(window->gpsaddress()).startsWith(label(window->gpsplace())));
}

TEST_F(Geocoding, ForwardAnswersCentreTheMapWithoutAPin)
{
    clgeocodercomplete forward;
    CLPlacemark found;
    found.location = CLLocation(48.0, 11.0);
    // Near the answer, so that the span compared below is not bent by Mercator's stretch.
    window->mapview->setRegion(MKCoordinateRegion{{47.9, 11.5}, {0.02, 0.04}}, false);
    // The span is read after the map has come to rest, because the one it shows may differ from
    // the one requested.
    settle();
    const MKCoordinateSpan before = window->mapview->region().span;
    // The handler is called directly, so no request runs and the centre can be checked without
    // waiting.
    forward.Event_Completed(window->getcoord.get(), {found}, std::nullopt, QVariant());
    EXPECT_NEAR(window->mapview->centerCoordinate().latitude, 48.0, 1e-9);
    // The forward answer also zooms in to nine tenths of the span: from 0.04 degrees the result
    // must lie within 0.0004 of 0.036.
    EXPECT_NEAR(window->mapview->region().span.longitudeDelta, before.longitudeDelta * 0.9,
                before.longitudeDelta * 0.01);
    // Neither a placemark without a location nor an error may move the map; a position taken from
    // an empty placemark would shift the centre away from 48.
    forward.Event_Completed(window->getcoord.get(), {CLPlacemark()}, std::nullopt, QVariant());
    forward.Event_Completed(window->getcoord.get(), {}, CLError{}, QVariant());
    EXPECT_NEAR(window->mapview->centerCoordinate().latitude, 48.0, 1e-9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->Pins.empty());
}
