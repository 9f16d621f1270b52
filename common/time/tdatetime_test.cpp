#include "time/tdatetime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "time/zone_test_util.h"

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
    EXPECT_EQ(tdt::shortDateText(tdt::fromDateTime(t)), QStringLiteral("07.03.2026"));
    EXPECT_EQ(tdt::longTimeText(tdt::fromDateTime(t)), QStringLiteral("9:05:03"));
    // 12:59:59.9996 rounds to the millisecond, not down to the second before.
    EXPECT_EQ(tdt::dateTimeText(tdt::fromDate(QDate(2026, 3, 7)) + 13 / 24.0 - 4e-10),
              QStringLiteral("07.03.2026 13:00:00"));
}

TEST(TDateTime, ValuesWithoutADateGiveNone) {
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e18}) {
        EXPECT_FALSE(tdt::toDateTime(v).isValid()) << v;
        EXPECT_EQ(tdt::dateTimeText(v), QString()) << v;
        EXPECT_FALSE(tdt::wallClock(v).isValid()) << v;
    }
    EXPECT_TRUE(tdt::toDateTime(2958465.5).isValid());  // 9999-12-31 12:00
}

namespace {

double reading(int year, int month, int day, int hour, int minute) {
    return tdt::fromWallClock(QDate(year, month, day), QTime(hour, minute));
}

// The moment as UTC text with the local offset it was read under, e.g. "01:00Z +2".
std::string momentText(const QDateTime& t) {
    return (t.toUTC().toString(QStringLiteral("dd.MM HH:mmZ ")) +
            QString::asprintf("%+d", t.offsetFromUtc() / 3600))
        .toStdString();
}

struct ZoneCase {
    const char* name;
    double value;
    const char* moment;  // momentText of the moment the reading means
};

void expectMoments(const ZoneCase* begin, const ZoneCase* end) {
    for (const ZoneCase* c = begin; c != end; ++c) {
        const QDateTime t = tdt::toDateTime(c->value);
        ASSERT_TRUE(t.isValid()) << c->name;
        EXPECT_EQ(momentText(t), c->moment) << c->name;
    }
}

}  // namespace

// A reading the clock skips means the first moment after the gap; one it shows twice, the first
// of the two. Every reading has a moment.
TEST(TDateTimeZones, EveryReadingOfTheChangeDaysMeansAMomentInBerlin) {
    const TimeZoneScope berlin("Europe/Berlin");
    const ZoneCase cases[] = {
        {"spring, before the gap", reading(2026, 3, 29, 1, 59), "29.03 00:59Z +1"},
        {"spring, the gap's start", reading(2026, 3, 29, 2, 0), "29.03 01:00Z +2"},
        {"spring, inside the gap", reading(2026, 3, 29, 2, 30), "29.03 01:00Z +2"},
        {"spring, the gap's last millisecond",
         tdt::fromWallClock(QDate(2026, 3, 29), QTime(2, 59, 59, 999)), "29.03 01:00Z +2"},
        {"spring, after the gap", reading(2026, 3, 29, 3, 0), "29.03 01:00Z +2"},
        {"spring, an hour later", reading(2026, 3, 29, 4, 0), "29.03 02:00Z +2"},
        {"autumn, before the repeat", reading(2026, 10, 25, 1, 59), "24.10 23:59Z +2"},
        {"autumn, the repeated hour's start", reading(2026, 10, 25, 2, 0), "25.10 00:00Z +2"},
        {"autumn, inside the repeated hour", reading(2026, 10, 25, 2, 30), "25.10 00:30Z +2"},
        {"autumn, after the repeat", reading(2026, 10, 25, 3, 0), "25.10 02:00Z +1"},
    };
    expectMoments(std::begin(cases), std::end(cases));

    // A duration across either change keeps its real length.
    EXPECT_EQ(tdt::toDateTime(reading(2026, 3, 29, 1, 30))
                  .secsTo(tdt::toDateTime(reading(2026, 3, 29, 3, 30))),
              3600);
    EXPECT_EQ(tdt::toDateTime(reading(2026, 10, 25, 1, 30))
                  .secsTo(tdt::toDateTime(reading(2026, 10, 25, 3, 30))),
              3 * 3600);
}

TEST(TDateTimeZones, SkippedMidnightAndRepeatedEveningInSantiago) {
    const TimeZoneScope santiago("America/Santiago");
    const ZoneCase cases[] = {
        {"the skipped midnight", reading(2026, 9, 6, 0, 0), "06.09 04:00Z -3"},
        {"inside the skipped hour", reading(2026, 9, 6, 0, 45), "06.09 04:00Z -3"},
        {"after it", reading(2026, 9, 6, 1, 0), "06.09 04:00Z -3"},
        {"the evening before", reading(2026, 9, 5, 23, 59), "06.09 03:59Z -4"},
        {"the repeated 23:30, first", reading(2026, 4, 4, 23, 30), "05.04 02:30Z -3"},
    };
    expectMoments(std::begin(cases), std::end(cases));
}

// The reading is what counts: a local time that Qt calls invalid keeps its date and time, and a
// moment gives back the reading the clock shows at it.
TEST(TDateTimeZones, ReadingsAreKeptAsGiven) {
    const TimeZoneScope berlin("Europe/Berlin");
    const QDateTime skipped(QDate(2026, 3, 29), QTime(2, 30));
    EXPECT_DOUBLE_EQ(tdt::fromDateTime(skipped), reading(2026, 3, 29, 2, 30));
    EXPECT_EQ(tdt::dateTimeText(reading(2026, 3, 29, 2, 30)), "29.03.2026 2:30:00");
    const tdt::WallClock w = tdt::wallClock(reading(2026, 3, 29, 2, 30));
    EXPECT_EQ(w.date, QDate(2026, 3, 29));
    EXPECT_EQ(w.time, QTime(2, 30));

    // Both moments of the repeated 02:30 read 02:30; a moment in UTC is read on the local clock.
    const QDateTime first = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC);
    EXPECT_DOUBLE_EQ(tdt::fromDateTime(first), reading(2026, 10, 25, 2, 30));
    EXPECT_DOUBLE_EQ(tdt::fromDateTime(first.addSecs(3600)), reading(2026, 10, 25, 2, 30));
    EXPECT_DOUBLE_EQ(tdt::fromDateTime(first.addSecs(3600).toLocalTime()),
                     reading(2026, 10, 25, 2, 30));
}
