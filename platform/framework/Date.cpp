/*
 * Splits a moment into local calendar fields and joins them again, carrying out-of-range values
 * only on reading. Both text forms go through toDateTime, so they show the carried date and are
 * empty when it is invalid.
 */
#include "platform/framework/Date.h"

#include <QLocale>

Date::Date() : Date(QDateTime::currentDateTime()) {}

Date::Date(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    m_year = local.date().year();
    m_month = local.date().month();
    m_day = local.date().day();
    m_hour = local.time().hour();
    m_minute = local.time().minute();
    m_second = local.time().second();
}

QDateTime Date::toDateTime() const
{
    // Starting from 1 January leaves only the year to be checked; QDate has no year 0.
    QDate date(m_year, 1, 1);
    if (!date.isValid()) {
        return {};
    }
    // Months go before days, so the day counts from the first of the carried month: month 14, day
    // 0 of 2023 reaches 1 February 2024, then 31 January 2024.
    date = date.addMonths(m_month - 1).addDays(m_day - 1);
    const qint64 seconds = qint64(m_hour) * 3600 + qint64(m_minute) * 60 + m_second;
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    // Division truncates towards zero, so a negative time has to borrow a day: hour -1 leaves a
    // rest of -3600, which becomes 82800, 23:00 on the day before.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    return QDateTime(date.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest * 1000)));
}

QString Date::longDate() const
{
    const QDateTime moment = toDateTime();
    return moment.isValid() ? QLocale::system().toString(moment.date(), QLocale::LongFormat) : QString();
}

QString Date::longTime() const
{
    const QDateTime moment = toDateTime();
    if (!moment.isValid()) {
        return {};
    }
    // The locale's long time form without its time-zone name: hours, minutes and seconds.
    QString pattern = QLocale::system().timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
        }
        // Quoted letters are literal text in a Qt time format, so a t among them stays.
        if (!quoted && c == u't') {
            continue;
        }
        kept += c;
    }
    return QLocale::system().toString(moment.time(), kept.trimmed());
}
