#pragma once

#include <QString>

// The framework's text semantics. Text equality and searching ignore letter case; positions and
// lengths count characters (UTF-16 code units, as QString does); numbers use '.' as the decimal
// point whatever the user's locale.
namespace text
{

// Equality ignoring letter case.
bool equals(const QString &a, const QString &b);

// The position of needle in haystack counted from 0, ignoring letter case; -1 when absent.
// An empty needle is found at 0.
qsizetype indexOf(const QString &haystack, const QString &needle);

// The text without blanks, tabs and line ends at either end.
QString trim(const QString &value);

// True when the text is empty after trimming.
bool isBlank(const QString &value);

// The piece of at most length characters from start (counted from 0); shorter or empty when it
// reaches past the end.
QString mid(const QString &value, qsizetype start, qsizetype length);

// The default text form of a double: up to 15 significant digits, so that it reads back as the
// same number; no exponent for everyday magnitudes, '.' as the decimal point, no grouping.
QString fromDouble(double value);

// Formats value with a pattern of '#' and '0' digits around an optional '.', e.g. "####.######":
// at most as many decimals as the pattern has after the point (rounded), trailing zeros dropped
// for '#', no grouping, '.' as the decimal point, "-" for negative values.
QString format(double value, const QString &pattern);

// Reads the leading number of a text with '.' as the decimal point (blanks before it are skipped,
// an optional sign and exponent are taken); 0 when the text does not begin with a number.
double val(const QString &value);

} // namespace text
