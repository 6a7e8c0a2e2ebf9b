/*
 * Checks the link that hands the shown coordinates and place to a map service. The first tests
 * call details::mapsLink with example addresses and inspect the URL's parts and encoding. The
 * OpenInMaps tests fill the labels, call the button's handler and read what a scripted opener
 * recorded, so no browser starts. The service address and the opener are shared by the whole
 * process, so whoever sets them has to reset them afterwards.
 */
#include "MapWindowFixture.h"

#include "map/details.h"
#include "platform/mapkit/MapService.h"
#include "platform/framework/services/ShowURL.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace
{

// The coordinates are texts and not numbers because the link takes them exactly as the labels show
// them, blanks included.
struct LinkCase {
    const char *description;
    QString latitude;
    QString longitude;
    QString place;
};

// Names the row in failure messages and test lists.
void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.description;
}

class MapsLink : public ::testing::TestWithParam<LinkCase>
{
};

} // namespace

TEST_P(MapsLink, TheServiceReceivesTheCoordinatesAsLlAndThePlaceAsQ)
{
    const LinkCase &c = GetParam();
    const QUrl url =
        details::mapsLink(QStringLiteral("https://maps.example.test/"), c.latitude, c.longitude, c.place);
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("maps.example.test"));
    EXPECT_EQ(url.path(), QStringLiteral("/"));
    // A null fragment means that the URL has no '#' at all; an empty one would still mean a '#' at
    // its end.
    EXPECT_TRUE(url.fragment().isNull()) << "a '#' must not start a fragment";

    const QUrlQuery query(url);
    // Decoding turns %20 back into a blank but leaves a plus as a plus, so the comparisons below
    // show whether each character was encoded correctly.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // An '&' in the place that was not encoded would split q and give a third item.
    ASSERT_EQ(items.size(), 2) << url.toEncoded().toStdString();
    EXPECT_EQ(items[0].first, QStringLiteral("ll"));
    EXPECT_EQ(items[0].second, c.latitude + QStringLiteral(",") + c.longitude);
    EXPECT_EQ(items[1].first, QStringLiteral("q"));
    EXPECT_EQ(items[1].second, c.place);
    // The link as sent is plain ASCII.
    const QByteArray sent = url.toEncoded();
    // The range leaves out the blank, control characters and DEL. Bytes above 127 fail whether
    // char is signed or not.
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](char ch) { return ch > 0x20 && ch < 0x7f; }))
        << sent.toStdString();
}

// In "A+B%20C" the percent sign is part of the name, so it has to be encoded itself or the place
// would come back as "A+B C".
INSTANTIATE_TEST_SUITE_P(
    Cases, MapsLink,
    ::testing::Values(LinkCase{"plain", "50.447731", "30.542721", "Kyiv"},
                      LinkCase{"empty place gives an empty q", "50.447731", "30.542721", ""},
                      LinkCase{"ampersand, hash and equals stay in q", "48.85", "2.35",
                               "Rock & Roll #1 = a=b"},
                      LinkCase{"blanks and letters outside ASCII", "47.37", "8.54", " Café Zürich, Київ "},
                      LinkCase{"plus is not a blank", "1", "2", "A+B%20C"},
                      LinkCase{"blanks around the coordinates go in as they stand", " 50.1", "30.2 ", "x"},
                      LinkCase{"negative coordinates in reader form", "-33.8688", "-151.2093", "Sydney"}),
    [](const auto &info) { return caseName(info.param.description); });

// Path, query and fragment of the configured address are all dropped, while scheme, host and port
// stay, as the second check shows with port 9.
TEST(MapsLink, TheServiceIsAskedAtItsRootWhateverPathItsAddressHas)
{
    for (const char *address : {"https://maps.example.test", "https://maps.example.test/",
                                "https://maps.example.test/maps", "https://maps.example.test/maps/?x=1#top"}) {
        EXPECT_EQ(details::mapsLink(address, "1.5", "-2", "A").toEncoded(),
                  QByteArray("https://maps.example.test/?ll=1.5,-2&q=A"))
            << address;
    }
    EXPECT_EQ(details::mapsLink("http://127.0.0.1:9", "1", "2", "").toEncoded(),
              QByteArray("http://127.0.0.1:9/?ll=1,2&q="));
}

TEST(MapsLink, TheDefaultServiceIsHttpsAtItsRootAndTheSettingReplacesIt)
{
    setMapServiceAddress(QString());
    // The environment variable can replace the default address, so the default is checked only
    // where the variable is not set.
    if (!qEnvironmentVariableIsSet("ORVANE_MAPS_URL")) {
        const QUrl service(mapServiceAddress());
        EXPECT_EQ(service.scheme(), QStringLiteral("https"));
        EXPECT_EQ(service.path(), QStringLiteral("/"));
    }
    setMapServiceAddress(QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_EQ(mapServiceAddress(), QStringLiteral("http://127.0.0.1:9/"));
    setMapServiceAddress(QString());
}

namespace
{

// Runs the button's handler against a recording opener and an example service.
class OpenInMaps : public MapWindowFixture
{
  protected:
    void SetUp() override
    {
        MapWindowFixture::SetUp();
        UrlOpener::setInstance(&opener);
        setMapServiceAddress(QStringLiteral("https://maps.example.test/"));
    }
    void TearDown() override
    {
        // The steps of SetUp are undone in reverse. The opener is a member of the fixture, so the
        // global pointer to it must be cleared before the fixture is destroyed.
        setMapServiceAddress(QString());
        UrlOpener::setInstance(nullptr);
        MapWindowFixture::TearDown();
    }
    // The fields are latitude, longitude, place, address and country; those left out become empty.
    // The result holds every address opened so far in the test, not only the one from this press.
    QStringList press(const QStringList &fields)
    {
        setLabels(fields);
        window->openmapbtn_Action(window->openmapbtn());
        return opener.opened;
    }

    ScriptedUrlOpener opener;
};

} // namespace

// One blank coordinate is enough to open nothing, and blanks and tabs count as blank. As the list
// accumulates, the last check covers all three presses.
TEST_F(OpenInMaps, ABlankCoordinateOpensNothing)
{
    EXPECT_TRUE(press({"", "30.5", "Kyiv"}).isEmpty());
    EXPECT_TRUE(press({"50.4", " \t", "Kyiv"}).isEmpty());
    EXPECT_TRUE(press({"", "", ""}).isEmpty());
}

TEST_F(OpenInMaps, OpensTheLinkOfTheLabelsOnShow)
{
    EXPECT_EQ(press({"50.447731", "30.542721", ""}),
              QStringList{"https://maps.example.test/?ll=50.447731,30.542721&q="});
    // Cleared so that the next result holds only the second link.
    opener.opened.clear();
    // The leading blank of the latitude is kept and sent as %20. In the place, é becomes its two
    // UTF-8 bytes %C3%A9, '&' becomes %26 and '#' becomes %23.
    EXPECT_EQ(press({" 50.4", "30.5", "Café & Bar #2"}),
              QStringList{"https://maps.example.test/?ll=%2050.4,30.5&q=Caf%C3%A9%20%26%20Bar%20%232"});
}
