// The schedule dialog without its widgets: what it shows for a schedule, the
// schedule it writes back with times in whole minutes, and what "ОК" refuses.

#include "start_plan_values.h"

#include <gtest/gtest.h>

namespace {

// A fixed date, so the expected dates do not depend on the day the tests run.
const QDate kToday(2026, 3, 4);

std::vector<TPrgRec> programs() {
    TPrgRec a;
    a.code = 11;
    a.name = QStringLiteral("Дневной режим");
    TPrgRec b;
    b.code = 12;
    b.name = QStringLiteral("Ночной режим");
    TPrgRec twin = a;  // a second program of the same name
    twin.code = 13;
    // Index 2 shares the name of index 0, so storing it must give code 11, not 13.
    return {a, b, twin};
}

tdt::TDateTime at(const QDate& d, const QTime& t) {
    return tdt::fromDateTime(QDateTime(d, t));
}

TEST(StartPlanValues, ANewScheduleOpensActiveOnWeekDaysWithNothingChosen) {
    TPlanRec fresh;
    fresh.IsOn = true;
    StartPlanValues expected;
    expected.isOn = true;
    expected.dateBegin = expected.dateEnd = kToday;
    // Only isOn and both dates may differ from the defaults. The dates show kToday, as dateOr does
    // for a stored date with no whole-day part, and no program may match.
    EXPECT_EQ(startplan::load(fresh, programs(), kToday), expected);
}

TEST(StartPlanValues, AStoredScheduleShowsItsValues) {
    TPlanRec p;
    p.PrgID = 12;
    p.PlanType = ptPeriod;
    p.Days = 0xFF;  // the bit above Sunday is no day
    p.DTStart = at(QDate(2026, 5, 1), QTime(8, 30));
    p.DTStop = tdt::fromDate(QDate(2026, 5, 3));
    p.DTDuring = 0.5;
    const StartPlanValues v = startplan::load(p, programs(), kToday);
    EXPECT_EQ(v.program, 1);
    EXPECT_EQ(v.kind, ptPeriod);
    EXPECT_EQ(v.days, 0x7F);
    EXPECT_FALSE(v.isOn);
    EXPECT_EQ(v.dateBegin, QDate(2026, 5, 1));
    EXPECT_TRUE(v.timeBeginChecked);
    EXPECT_EQ(v.timeBegin, QTime(8, 30));
    // timeStart is read from DTStart even for a period, so it shows 8:30 too.
    EXPECT_EQ(v.timeStart, QTime(8, 30));
    EXPECT_EQ(v.dateEnd, QDate(2026, 5, 3));
    // DTStop falls at midnight, so its time loads unchecked.
    EXPECT_FALSE(v.timeEndChecked);
    // DTDuring 0.5 is half a day, read as noon.
    EXPECT_EQ(v.timeDurat, QTime(12, 0));
    // A code that no program has leaves the selection at -1.
    p.PrgID = 99;
    EXPECT_EQ(startplan::load(p, programs(), kToday).program, -1);
}

TEST(StartPlanValues, TimesAreStoredInWholeMinutes) {
    struct Case {
        QTime t;
        int minutes;
    };
    // 29.4 s rounds to 29 and is dropped; 59.6 s rounds up to a full minute; 23:59:59.999 rounds
    // to 86400 s, a whole day; midnight is 0.
    for (const Case& c : {Case{QTime(10, 0, 29, 400), 600}, Case{QTime(10, 0, 59, 600), 601},
                          Case{QTime(23, 59, 59, 999), 1440}, Case{QTime(0, 0), 0}}) {
        EXPECT_DOUBLE_EQ(startplan::minuteFraction(c.t), c.minutes / 1440.0)
            << c.t.toString().toStdString();
    }
}

TEST(StartPlanValues, EachKindWritesItsFieldsAndKeepsTheOthers) {
    TPlanRec old;
    old.ID = 5;
    old.ChannelID = 3;
    old.PrgID = 12;
    old.DTStart = 1.0;
    old.DTStop = 46000.75;
    old.DTDuring = 0.125;
    old.Days = 0x10;

    StartPlanValues v;
    v.isOn = true;
    v.program = 2;  // the twin: the first program of its name is taken
    v.days = 0b1000001;
    v.timeStart = QTime(9, 15, 40);
    v.timeDurat = QTime(2, 0);
    v.dateBegin = QDate(2026, 3, 2);
    v.timeBeginChecked = true;
    v.timeBegin = QTime(10, 0);
    v.dateEnd = QDate(2026, 3, 3);
    v.timeEnd = QTime(11, 0);  // not checked: midnight

    TPlanRec week = old;
    startplan::store(v, programs(), week);
    EXPECT_EQ(week.PlanType, ptWeekDays);
    EXPECT_EQ(week.Days, 0b1000001);
    EXPECT_DOUBLE_EQ(week.DTStart, (9 * 60 + 15) / 1440.0);  // its seconds dropped
    EXPECT_DOUBLE_EQ(week.DTDuring, 120 / 1440.0);
    // A week-day schedule leaves DTStop as the old record had it.
    EXPECT_DOUBLE_EQ(week.DTStop, old.DTStop);
    EXPECT_TRUE(week.IsOn);
    // The twin's name is that of code 11, which comes first in the list.
    EXPECT_EQ(week.PrgID, 11);
    // store never writes the record's own ID or channel.
    EXPECT_EQ(week.ID, 5);
    EXPECT_EQ(week.ChannelID, 3);

    v.kind = ptPeriod;
    TPlanRec period = old;
    startplan::store(v, programs(), period);
    EXPECT_EQ(period.PlanType, ptPeriod);
    EXPECT_EQ(period.Days, 0);
    // A checked 10:00 adds 600 minutes to the begin date; the unchecked end adds nothing.
    EXPECT_DOUBLE_EQ(period.DTStart, tdt::fromDate(QDate(2026, 3, 2)) + 600 / 1440.0);
    EXPECT_DOUBLE_EQ(period.DTStop, tdt::fromDate(QDate(2026, 3, 3)));
    // A period keeps the old duration.
    EXPECT_DOUBLE_EQ(period.DTDuring, old.DTDuring);

    v.kind = ptAfterRestart;
    TPlanRec restart = old;
    startplan::store(v, programs(), restart);
    EXPECT_EQ(restart.PlanType, ptAfterRestart);
    EXPECT_EQ(restart.Days, 0);
    EXPECT_EQ(restart.DTStart, 0.0);
    EXPECT_EQ(restart.DTStop, 0.0);
    EXPECT_EQ(restart.DTDuring, 0.0);
}

TEST(StartPlanValues, OkRefusesWhatCannotRun) {
    const QString tooShort = QStringLiteral("Длительность должна быть больше 2 минут.");
    StartPlanValues week;
    week.program = 0;
    week.days = 1;
    week.timeDurat = QTime(0, 3);
    StartPlanValues period = week;
    period.kind = ptPeriod;
    period.dateBegin = period.dateEnd = kToday;
    period.timeBeginChecked = period.timeEndChecked = true;
    period.timeBegin = QTime(10, 0);
    period.timeEnd = QTime(10, 3);

    struct Case {
        const char* what;
        StartPlanValues v;
        QString text;  // empty: accepted
        MsgType type = MsgType::Error;
    };
    std::vector<Case> cases;
    // Each case starts from the accepted week or period values and changes one thing.
    cases.push_back({"week, 3 minutes", week, {}});
    auto c = week;
    c.program = -1;
    cases.push_back({"no program", c, QStringLiteral("Выберите программу!"), MsgType::Warning});
    c = week;
    c.days = 0;
    cases.push_back({"no day", c, QStringLiteral("Не задан день недели.")});
    c = week;
    c.timeDurat = QTime(0, 2);
    cases.push_back({"2 minutes", c, tooShort});
    c.timeDurat = QTime(0, 2, 31);  // rounds to 3
    // Accepted because check rounds the unrounded 151 s to 3 minutes, though store would write 2
    // whole minutes.
    cases.push_back({"2.5 minutes", c, {}});
    cases.push_back({"period, 3 minutes", period, {}});
    c = period;
    c.timeEnd = QTime(10, 2);
    cases.push_back({"period, 2 minutes", c, tooShort});
    c.timeEnd = QTime(9, 0);
    // A negative length is refused with the same too-short message.
    cases.push_back({"period ending before it starts", c, tooShort});
    c = period;
    c.timeBeginChecked = c.timeEndChecked = false;
    c.dateEnd = kToday.addDays(1);
    // Unchecked times put both points at midnight, so one day apart is 1440 minutes.
    cases.push_back({"period, one day without times", c, {}});
    c.dateEnd = kToday;
    cases.push_back({"period, same day without times", c, tooShort});
    c = week;
    c.kind = ptAfterRestart;
    c.days = 0;
    c.timeDurat = QTime(0, 0);
    // After restart ignores days and duration; only the program is checked.
    cases.push_back({"after restart", c, {}});
    c.kind = ptPeriod;
    c.program = -1;
    // The program test runs before any check of the kind's own values.
    cases.push_back({"program first", c, QStringLiteral("Выберите программу!"), MsgType::Warning});

    for (const Case& k : cases) {
        const auto refused = startplan::check(k.v);
        if (k.text.isEmpty()) {
            // gtest builds a streamed message only when the assertion fails, so refused is
            // dereferenced only when it holds a refusal.
            EXPECT_FALSE(refused) << k.what << ": " << refused->text.toStdString();
        } else {
            // ASSERT ends the test here, so the cases after a missing refusal are not checked.
            ASSERT_TRUE(refused) << k.what;
            EXPECT_EQ(refused->text, k.text) << k.what;
            EXPECT_EQ(refused->type, k.type) << k.what;
        }
    }
}

}  // namespace
