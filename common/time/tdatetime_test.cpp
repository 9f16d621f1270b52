#include "time/tdatetime.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TDateTime, KnownValues) {
    struct Case {
        QDateTime t;
        double v;
    };
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(18, 0)), 2.75},
        {QDateTime(QDate(2026, 12, 12), QTime(12, 0)), 46368.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(tdt::fromDateTime(c.t), c.v) << c.t.toString().toStdString();
        EXPECT_EQ(tdt::toDateTime(c.v), c.t);
    }
}

TEST(TDateTime, RoundTripKeepsMilliseconds) {
    const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    EXPECT_EQ(tdt::toDateTime(tdt::fromDateTime(t)), t);
}

TEST(TDateTime, RussianFormats) {
    const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 3));
    EXPECT_EQ(tdt::dateTime(t), QStringLiteral("07.03.2026 9:05:03"));
    EXPECT_EQ(tdt::dateTimeText(tdt::fromDateTime(t)), QStringLiteral("07.03.2026 9:05:03"));
    // 12:59:59.9996 rounds to the millisecond, not down to the second before.
    EXPECT_EQ(tdt::dateTimeText(tdt::fromDate(QDate(2026, 3, 7)) + 13 / 24.0 - 4e-10),
              QStringLiteral("07.03.2026 13:00:00"));
}

TEST(TDateTime, ValuesWithoutADateGiveNone) {
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e18}) {
        EXPECT_FALSE(tdt::toDateTime(v).isValid()) << v;
        EXPECT_EQ(tdt::dateTimeText(v), QString()) << v;
    }
    EXPECT_TRUE(tdt::toDateTime(2958465.5).isValid());  // 9999-12-31 12:00
}
