/*
 * Checks that a date keeps its fields as they were set and carries them over when it is read, and
 * that its texts follow the system locale or are empty for an invalid date.
 */
#include "platform/framework/Date.h"

#include <gtest/gtest.h>

#include <QLocale>

TEST(Date, FieldsSetInOrderGiveThatMoment)
{
    Date date(QDateTime(QDate(2023, 1, 31), QTime(23, 59, 59)));
    // From the 31st, setting the month first must not leave an invalid 31 June behind.
    date.setYear(2019);
    // The day is still 31 here; setDay(1) then gives 1 June, not 1 July.
    date.setMonth(6);
    date.setDay(1);
    date.setHour(10);
    date.setMinute(11);
    date.setSecond(12);
    EXPECT_EQ(date.toDateTime(), QDateTime(QDate(2019, 6, 1), QTime(10, 11, 12)));
}

TEST(Date, OutOfRangeFieldsCarryOver)
{
    Date date(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    date.setMonth(13);
    date.setDay(32);
    EXPECT_EQ(date.toDateTime().date(), QDate(2021, 2, 1));
    // The year set is still 2020 although the date read as 2021, so month 0 means December 2019
    // and day 0 the day before its first, 30 November. Hour 25 then leads to 1:00 on 1 December.
    date.setMonth(0);
    date.setDay(0);
    EXPECT_EQ(date.toDateTime().date(), QDate(2019, 11, 30));
    date.setHour(25);
    EXPECT_EQ(date.toDateTime(), QDateTime(QDate(2019, 12, 1), QTime(1, 0)));
}

TEST(Date, LongTextsFollowTheLocaleAndCarryNoZone)
{
    const Date date(QDateTime(QDate(2019, 6, 1), QTime(10, 11, 12)));
    EXPECT_EQ(date.longDate(), QLocale::system().toString(QDate(2019, 6, 1), QLocale::LongFormat));
    EXPECT_TRUE(date.longTime().contains(QStringLiteral("11"))) << date.longTime().toStdString();
    EXPECT_TRUE(date.longTime().contains(QStringLiteral("12"))) << date.longTime().toStdString();
    EXPECT_FALSE(date.longTime().contains(QStringLiteral("UTC")));
}

TEST(Date, InvalidDateGivesEmptyTexts)
{
    Date date;
    date.setYear(0); // there is no year 0
    EXPECT_FALSE(date.toDateTime().isValid());
    EXPECT_TRUE(date.longDate().isEmpty());
    EXPECT_TRUE(date.longTime().isEmpty());
}
