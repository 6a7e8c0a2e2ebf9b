/*
 * Checks which sentences the speak button produces from the seven fields on show, and which of
 * them interrupts speech in progress. Each case fills the note, the date and the five labels,
 * calls the button's handler directly and compares what a recording speech service received. The
 * recorder is installed for each test and removed before the window fixture is torn down.
 */
#include "MapWindowFixture.h"

#include "platform/framework/Speech.h"
#include "platform/framework/controls/TextArea.h"
#include "tests/support/CaseName.h"

namespace
{

using Sentence = RecordingSpeech::Sentence;

struct SpeakCase {
    const char *description;
    QStringList fields; // note, date, latitude, longitude, place, address, country
    // Each sentence pairs the exact text, line breaks included, with whether it interrupts. Order
    // counts in the comparison.
    std::vector<Sentence> expected;
};

// Names the row in failure messages and test lists.
void PrintTo(const SpeakCase &c, std::ostream *os)
{
    *os << c.description;
}

class Speak : public MapWindowFixture, public ::testing::WithParamInterface<SpeakCase>
{
  protected:
    void SetUp() override
    {
        MapWindowFixture::SetUp();
        auto recorder = std::make_unique<RecordingSpeech>();
        // The raw pointer is taken before ownership moves to Speech; it is valid until TearDown
        // replaces the instance.
        speech = recorder.get();
        Speech::setInstance(std::move(recorder));
    }
    void TearDown() override
    {
        Speech::setInstance(nullptr);
        MapWindowFixture::TearDown();
    }

    RecordingSpeech *speech = nullptr;
};

const QStringList everyField{"Lake day", "2021:05:01 10:00:00", "50.447731", "30.542721",
                             "Kyiv",     "Kyiv City",           "Ukraine"};

} // namespace

TEST_P(Speak, SaysTheSentencesOfTheFieldsOnShow)
{
    const QStringList &f = GetParam().fields;
    window->picnote()->setText(f[0]);
    window->DateTakenOn()->setText(f[1]);
    // Drops the note and date, leaving latitude, longitude, place, address and country in the
    // order setLabels takes them.
    setLabels(f.mid(2));
    window->btnSpeak_Action(window->btnSpeak());
    EXPECT_EQ(speech->sentences, GetParam().expected);
}

// Blankness ignores white space, but spoken text is not trimmed: " 50.4" is said as "Latitude
// 50.4" with two spaces. A blank note silences the other fields even when they are filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, Speak,
    ::testing::Values(
        SpeakCase{"every field: five sentences, only the first interrupts",
                  everyField,
                  {{"Lake day\n\n", true},
                   {"Taken On  2021:05:01 10:00:00\n", false},
                   {"GPS Coordinates. Latitude 50.447731 Longitude 30.542721\n", false},
                   {"    Place Kyiv\n", false},
                   {"Address Kyiv City\n Ukraine\n", false}}},
        SpeakCase{"blank notes say nothing at all",
                  {" \n\t", "2021", "50", "30", "Kyiv", "Kyiv City", "Ukraine"},
                  {}},
        SpeakCase{"notes only", {"Just this", "", "", "", "", "", ""}, {{"Just this\n\n", true}}},
        SpeakCase{"a blank date goes straight on to the coordinates",
                  {"n", " ", " 50.4", "30.5 ", "", "", ""},
                  {{"n\n\n", true}, {"GPS Coordinates. Latitude  50.4 Longitude 30.5 \n", false}}},
        SpeakCase{"a latitude without a longitude skips the coordinates",
                  {"n", "", "50.4", "", "Kyiv", "", ""},
                  {{"n\n\n", true}, {"    Place Kyiv\n", false}}},
        SpeakCase{"an address without a country",
                  {"n", "", "", "", "", "Main St", " "},
                  {{"n\n\n", true}, {"Address Main St\n", false}}},
        SpeakCase{"a country without an address is said on its own",
                  {"n", "", "", "", "", "", "Ukraine"},
                  {{"n\n\n", true}, {" Ukraine\n", false}}}),
    [](const auto &info) { return caseName(info.param.description); });
