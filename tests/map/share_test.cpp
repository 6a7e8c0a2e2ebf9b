#include "map/details.h"

#include <gtest/gtest.h>

namespace
{

struct TextCase {
    const char *description;
    details::Fields fields;
    QString expected;
};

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
    [](const auto &info) {
        std::string name = info.param.description;
        for (char &ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });
