/*
 * Pins down the text helpers and Dictionary with literal inputs and expected results. Numbers pass
 * both ways: val() reads text, fromDouble() and format() write it, and the tests require that a
 * written coordinate reads back as the same number whatever the user's locale. Dictionary::text()
 * is held to the same written form. One test changes the process-wide default locale and restores
 * it before it ends.
 */
#include "platform/framework/Dictionary.h"
#include "platform/framework/Errors.h"
#include "platform/framework/Text.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cctype>
#include <cmath>
#include <random>

TEST(Text, EqualityAndSearchIgnoreCase)
{
    EXPECT_TRUE(text::equals(QStringLiteral(".jpg"), QStringLiteral(".JPG")));
    EXPECT_TRUE(text::equals(QStringLiteral("Ünïcode"), QStringLiteral("üNÏCODE")));
    EXPECT_FALSE(text::equals(QStringLiteral("S"), QStringLiteral("S ")));

    EXPECT_EQ(text::indexOf(QStringLiteral("a Warning here"), QStringLiteral("WARNING")), 2);
    EXPECT_EQ(text::indexOf(QStringLiteral("warning"), QStringLiteral("Warning")), 0);
    EXPECT_EQ(text::indexOf(QStringLiteral("nothing"), QStringLiteral("warning")), -1);
    EXPECT_EQ(text::indexOf(QString(), QStringLiteral("x")), -1);
}

TEST(Text, TrimRemovesBlanksTabsAndLineEndsOnly)
{
    EXPECT_EQ(text::trim(QStringLiteral(" \t\r\n S \n")), QStringLiteral("S"));
    EXPECT_EQ(text::trim(QStringLiteral("a b")), QStringLiteral("a b"));
    EXPECT_EQ(text::trim(QStringLiteral(" \n\t ")), QString());
    EXPECT_TRUE(text::isBlank(QStringLiteral("\n")));
    EXPECT_FALSE(text::isBlank(QStringLiteral(" x ")));
}

TEST(Text, MidCutsByPositionAndLength)
{
    EXPECT_EQ(text::mid(QStringLiteral("2019:06:01"), 5, 2), QStringLiteral("06"));
    // Positions start at 0, and a cut that runs past the end is shortened: nine characters from
    // position 8 leave one. A start beyond the end gives an empty text.
    EXPECT_EQ(text::mid(QStringLiteral("2019:06:0"), 8, 2), QStringLiteral("0"));
    EXPECT_EQ(text::mid(QStringLiteral("2019"), 8, 2), QString());
}

struct FormatCase {
    const char *description;
    double value;
    const char *expected;
};

class CoordinatePattern : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(CoordinatePattern, FormatsWithAtMostSixDecimals)
{
    EXPECT_EQ(text::format(GetParam().value, QStringLiteral("####.######")).toStdString(),
              GetParam().expected);
}

// The pattern drops unused decimals and a bare point, so 50.0 gives 50. Rounding comes first:
// 1.23456789 has 8 as its seventh decimal and ends in 568, 9.9999999 carries over to 10, and
// -0.0000001 becomes zero and loses its sign.
INSTANTIATE_TEST_SUITE_P(Text, CoordinatePattern,
                         ::testing::Values(FormatCase{"half", 50.5, "50.5"},
                                           FormatCase{"quarter", 30.25, "30.25"},
                                           FormatCase{"whole", 50.0, "50"}, FormatCase{"zero", 0.0, "0"},
                                           FormatCase{"below one", 0.125, "0.125"},
                                           FormatCase{"rounded up", 1.23456789, "1.234568"},
                                           FormatCase{"rounded down", 1.2345641, "1.234564"},
                                           FormatCase{"rounds to whole", 9.9999999, "10"},
                                           FormatCase{"negative", -122.4194156, "-122.419416"},
                                           FormatCase{"tiny negative is zero", -0.0000001, "0"},
                                           FormatCase{"no grouping", 12345.5, "12345.5"}),
                         [](const auto &info) { return caseName(info.param.description); });

TEST(Text, PatternIgnoresTheUsersLocale)
{
    // A default-constructed QLocale holds the current default. German writes a decimal comma, so a
    // helper that used the default locale would give 1234,5.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(text::format(1234.5, QStringLiteral("####.######")), QStringLiteral("1234.5"));
    EXPECT_EQ(text::fromDouble(1234.5), QStringLiteral("1234.5"));
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("1234.5")), 1234.5);
    QLocale::setDefault(saved);
}

TEST(Text, ValReadsTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("50.5")), 50.5);
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("  -12.25abc")), -12.25);
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("+3")), 3.0);
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral(".5")), 0.5);
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("1e-06")), 1e-06);
    // An e without digits after it is not an exponent, so reading stops at 2. In the same way 1,5
    // gives 1: the comma ends the number.
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("2e")), 2.0);
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("06\n")), 6.0);
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("1,5")), 1.0);
    // Text that does not start with a number gives 0 rather than an error, so a caller cannot tell
    // it from a real 0.
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("abc")), 0.0);
    EXPECT_DOUBLE_EQ(text::val(QString()), 0.0);
    EXPECT_DOUBLE_EQ(text::val(QStringLiteral("-")), 0.0);
}

TEST(Text, DefaultFormOfADoubleReadsBackAsTheSameNumber)
{
    EXPECT_EQ(text::fromDouble(50.5), QStringLiteral("50.5"));
    EXPECT_EQ(text::fromDouble(-0.0), QStringLiteral("0"));
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> degrees(-180.0, 180.0);
    for (int i = 0; i < 2000; ++i) {
        // A coordinate with six decimals, as cameras and the map give them.
        const double value = std::round(degrees(random) * 1e6) / 1e6;
        const QString written = text::fromDouble(value);
        EXPECT_DOUBLE_EQ(text::val(written), value) << written.toStdString();
        // EXPECT_DOUBLE_EQ allows a few units in the last place; comparing the six-decimal texts
        // shows that such a difference does not reach the output.
        EXPECT_EQ(text::format(text::val(written), QStringLiteral("####.######")),
                  text::format(value, QStringLiteral("####.######")));
    }
}

// Dictionary values read as text use the default text form of a double.
TEST(Dictionary, LookupsWithAndWithoutDefaults)
{
    auto gps = std::make_shared<Dictionary>();
    gps->setValue(QStringLiteral("Latitude"), 50.5);
    gps->setValue(QStringLiteral("LatitudeRef"), QStringLiteral(" S "));
    Dictionary properties;
    properties.setDictionary(QStringLiteral("{GPS}"), gps);
    properties.setValue(QStringLiteral("Orientation"), 6);

    EXPECT_EQ(properties.lookupDictionary(QStringLiteral("{GPS}")), gps);
    // A missing key and a key holding a plain value both give null, without an exception.
    EXPECT_FALSE(properties.lookupDictionary(QStringLiteral("{Exif}")));
    EXPECT_FALSE(properties.lookupDictionary(QStringLiteral("Orientation"))); // a plain value
    EXPECT_EQ(gps->text(QStringLiteral("Latitude")), QStringLiteral("50.5"));
    EXPECT_EQ(gps->text(QStringLiteral("LatitudeRef")), QStringLiteral(" S "));
    EXPECT_EQ(properties.text(QStringLiteral("Orientation")), QStringLiteral("6"));
    EXPECT_THROW(gps->value(QStringLiteral("Longitude")), KeyNotFoundException);
    EXPECT_THROW(gps->text(QStringLiteral("Longitude")), KeyNotFoundException);
    // value() and text() throw for a missing key; lookup() returns the fallback, or an invalid
    // value when none is given.
    EXPECT_EQ(gps->lookup(QStringLiteral("Longitude"), 1.0).toDouble(), 1.0);
    EXPECT_FALSE(gps->lookup(QStringLiteral("Longitude")).isValid());
}
