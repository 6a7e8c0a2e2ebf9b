#pragma once

#include <QDateTime>
#include <QString>

// A date and time of day in the local time zone, with fields that can be set one at a time.
// Fields are kept as given and combined when the date is read: a month or a day out of range
// carries over into the next (or previous) month or year, a time out of range into the day.
class Date
{
  public:
    Date(); // now
    explicit Date(const QDateTime &moment);

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    void setYear(int value) { m_year = value; }
    void setMonth(int value) { m_month = value; }
    void setDay(int value) { m_day = value; }
    void setHour(int value) { m_hour = value; }
    void setMinute(int value) { m_minute = value; }
    void setSecond(int value) { m_second = value; }

    // The fields combined into one local moment.
    QDateTime toDateTime() const;

    // The date and the time of day as the user's locale writes them in full.
    QString longDate() const;
    QString longTime() const;

  private:
    int m_year = 0;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
};
