/*
 * Compares, cuts and converts text without consulting the user's locale. The functions keep no
 * state, and unusable input yields a fallback such as an empty string or 0 rather than an
 * exception. Number formatting and parsing rest on Qt's conversions, with scanning by hand
 * deciding which characters count.
 */
#include "platform/framework/Text.h"

#include <cmath>

namespace text
{

namespace
{

bool isTrimmed(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool equals(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype indexOf(const QString &haystack, const QString &needle)
{
    return haystack.indexOf(needle, 0, Qt::CaseInsensitive);
}

QString trim(const QString &value)
{
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && isTrimmed(value.at(start))) {
        ++start;
    }
    while (end > start && isTrimmed(value.at(end - 1))) {
        --end;
    }
    return value.mid(start, end - start);
}

bool isBlank(const QString &value)
{
    return trim(value).isEmpty();
}

QString mid(const QString &value, qsizetype start, qsizetype length)
{
    // QString::mid takes a length of -1 as everything to the end; here it gives an empty piece, as
    // does a negative start.
    if (start < 0 || start >= value.size() || length <= 0) {
        return {};
    }
    return value.mid(start, length);
}

QString fromDouble(double value)
{
    if (value == 0.0) {
        return QStringLiteral("0"); // no "-0"
    }
    return QString::number(value, 'g', 15);
}

// Only the part of the pattern after the point matters: a '0' fixes every decimal place up to it,
// so "0.#0" keeps two decimals and "0.0#" one or two.
QString format(double value, const QString &pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    int maxDecimals = 0;
    int minDecimals = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < pattern.size(); ++i) {
            if (pattern.at(i) == u'#') {
                ++maxDecimals;
            } else if (pattern.at(i) == u'0') {
                ++maxDecimals;
                minDecimals = maxDecimals;
            }
        }
    }
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    QString result = QString::number(value, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        qsizetype drop = 0;
        // The bound protects the '0' places: 2.5 with "0.00#" is first "2.500" and loses one zero,
        // giving "2.50".
        while (drop < maxDecimals - minDecimals && result.at(result.size() - 1 - drop) == u'0') {
            ++drop;
        }
        result.chop(drop);
        if (result.endsWith(u'.')) {
            result.chop(1);
        }
    }
    // A value that rounds to zero is written without a sign.
    if (result.startsWith(u'-')) {
        // With "#.##", -0.004 has come down to "-0" by now and becomes "0".
        bool allZero = true;
        for (qsizetype i = 1; i < result.size(); ++i) {
            if (result.at(i) != u'0' && result.at(i) != u'.') {
                allZero = false;
                break;
            }
        }
        if (allZero) {
            result.remove(0, 1);
        }
    }
    return result;
}

double val(const QString &value)
{
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n && (value.at(i) == u' ' || value.at(i) == u'\t')) {
        ++i;
    }
    const qsizetype start = i;
    if (i < n && (value.at(i) == u'+' || value.at(i) == u'-')) {
        ++i;
    }
    qsizetype digits = 0;
    while (i < n && isDigit(value.at(i))) {
        ++i;
        ++digits;
    }
    if (i < n && value.at(i) == u'.') {
        ++i;
        while (i < n && isDigit(value.at(i))) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point has no digits and reads as 0, while "5." and ".5" are numbers.
    if (digits == 0) {
        return 0.0;
    }
    qsizetype end = i;
    if (i < n && (value.at(i) == u'e' || value.at(i) == u'E')) {
        // The exponent counts only when a digit follows it, so "12em" reads as 12 and "12e-1" as
        // 1.2.
        qsizetype j = i + 1;
        if (j < n && (value.at(j) == u'+' || value.at(j) == u'-')) {
            ++j;
        }
        if (j < n && isDigit(value.at(j))) {
            while (j < n && isDigit(value.at(j))) {
                ++j;
            }
            end = j;
        }
    }
    bool ok = false;
    const double result = value.mid(start, end - start).toDouble(&ok);
    // Overflow such as "1e999" clears ok and gives 0, not infinity.
    return ok ? result : 0.0;
}

} // namespace text
