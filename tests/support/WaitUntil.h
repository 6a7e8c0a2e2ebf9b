#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTest>

// Handles events until the condition holds or the time is up, and tells whether it holds.
//
// GoogleTest never sees QtTest's QTRY_ macros fail: outside a QtTest run they report to QtTest's
// log and return from the test, which GoogleTest then counts as passed. Tests wait with this.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

// Waits for the condition, then checks it (the ASSERT forms end the test when it does not hold).
#define EXPECT_SOON(condition, ...)                                                                \
    EXPECT_TRUE(waitUntil([&] { return bool(condition); } __VA_OPT__(, ) __VA_ARGS__))              \
        << "waited in vain for: " #condition
#define ASSERT_SOON(condition, ...)                                                                \
    ASSERT_TRUE(waitUntil([&] { return bool(condition); } __VA_OPT__(, ) __VA_ARGS__))              \
        << "waited in vain for: " #condition
#define EXPECT_EQ_SOON(actual, expected, ...)                                                      \
    do {                                                                                           \
        waitUntil([&] { return (actual) == (expected); } __VA_OPT__(, ) __VA_ARGS__);              \
        EXPECT_EQ(actual, expected);                                                               \
    } while (false)
