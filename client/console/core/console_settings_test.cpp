/*
 * Tests the console settings readers and writers against an INI file in a fresh temporary folder
 * for each test. The tests cover defaults on an empty file, trimming on write, round trips through
 * the file, and the replacement of stored report values a report cannot use. Each test gets its
 * own fixture, so every file starts empty.
 */
#include "console_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct SettingsFile : ::testing::Test {
    QTemporaryDir dir;
    // `dir` is declared first so it is constructed before `s` uses its path. Both go away with the
    // fixture.
    IniSettings s{dir.filePath("porterly.ini")};
};

TEST_F(SettingsFile, NothingStoredMeansFirstUseOnThisComputer) {
    const LoginSettings r = readLoginSettings(s);
    // These are login::kLocalHost and login::kDefaultPort.
    EXPECT_EQ(r.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(r.port, 21234);
    EXPECT_TRUE(r.login.isEmpty());
    EXPECT_TRUE(r.firstUse);
    EXPECT_FALSE(r.keepPassword) << "remembering a password is the user's choice";
}

TEST_F(SettingsFile, StoredLoginWinsOverIsServer) {
    // IsServer with no Last_Login counts as a first use on the service's own computer, so the
    // superuser login is filled in.
    s.setValue("IsServer", true);
    EXPECT_EQ(readLoginSettings(s).login, QStringLiteral("TULPO"));
    EXPECT_TRUE(isServerFirstUse(s));
    // Once any login is stored, it wins over IsServer.
    s.setValue("Last_Login", "IVANOV");
    EXPECT_EQ(readLoginSettings(s).login, QStringLiteral("IVANOV"));
    EXPECT_FALSE(isServerFirstUse(s));
}

TEST_F(SettingsFile, WrittenLoginReadsBackTrimmed) {
    // The padded host and login show that writeLoginSettings trims them. It also saves the file.
    writeLoginSettings(s, "  10.0.0.5 ", 4000, " petrov ", true);
    const LoginSettings r = readLoginSettings(s);
    EXPECT_EQ(r.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(r.port, 4000);
    EXPECT_EQ(r.login, QStringLiteral("petrov"));
    EXPECT_TRUE(r.keepPassword);
    EXPECT_FALSE(r.firstUse);
    // No password key is ever written.
    EXPECT_FALSE(s.contains("Last_Pswd")) << "no password in the settings file";
}

TEST_F(SettingsFile, PortOutOfRangeKeepsTheDefault) {
    // 70000 is above 65535, and "abc" does not parse as an integer; both keep the default port.
    s.setValue("Last_Port", 70000);
    EXPECT_EQ(readLoginSettings(s).port, 21234);
    s.setValue("Last_Port", "abc");
    EXPECT_EQ(readLoginSettings(s).port, 21234);
}

TEST_F(SettingsFile, ReportDefaultsAndStoredValues) {
    // A fixed `now` makes the default period predictable.
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 30));
    ReportSettings r = readReportSettings(s, now);
    EXPECT_DOUBLE_EQ(r.dateBegin, tdt::fromDate(QDate(2026, 3, 4)));
    EXPECT_DOUBLE_EQ(r.dateEnd, tdt::fromDateTime(now));
    EXPECT_EQ(r.timeCell, 60);
    EXPECT_EQ(r.eventTypes, 1);
    r.timeCell = 15;
    r.eventTypes = 512;
    r.channelName = QStringLiteral("Линия 2");
    // Only the begin changes. The end stays the default `now`, and the test expects this begin to
    // survive every check.
    r.dateBegin = 46000.5;
    writeReportSettings(s, r);
    // This overrides the stored cell after the write. The reader refuses negatives, so the default
    // 60 comes back.
    s.setValue("ReportTimeCell", -5);  // negative: the default stays
    const ReportSettings back = readReportSettings(s, now);
    EXPECT_EQ(back.timeCell, 60);
    // 512 is a single bit, so it is kept.
    EXPECT_EQ(back.eventTypes, 512);
    EXPECT_EQ(back.channelName, QStringLiteral("Линия 2"));
    EXPECT_DOUBLE_EQ(back.dateBegin, 46000.5);
}

// Stored report values a report cannot use are replaced by the defaults when read.
TEST_F(SettingsFile, StoredReportValuesAreCheckedWhenRead) {
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 30));
    const double today = tdt::fromDate(now.date());
    const double nowValue = tdt::fromDateTime(now);
    const double march1 = tdt::fromDate(QDate(2026, 3, 1));
    struct Case {
        const char* what;
        QVariant begin, end, cell, kind;
        double wantBegin, wantEnd;
        int wantCell, wantKind;
    };
    // Each row gives the stored begin, end, cell and kind, then the values expected back. A bad
    // date resets both dates; a bad cell resets only the cell unless the period still fails.
    const Case cases[] = {
        {"usable values stay", march1, march1 + 2, 30, 2048, march1, march1 + 2, 30, 2048},
        {"no kind", march1, march1 + 2, 30, 0, march1, march1 + 2, 30, 1},
        {"two kinds", march1, march1 + 2, 30, 6, march1, march1 + 2, 30, 1},
        {"beyond the twelve kinds", march1, march1 + 2, 30, 4096, march1, march1 + 2, 30, 1},
        {"zero cell", march1, march1 + 2, 0, 1, march1, march1 + 2, 60, 1},
        {"end before begin", march1 + 2, march1, 30, 1, today, nowValue, 30, 1},
        {"empty period", march1, march1, 30, 1, today, nowValue, 30, 1},
        {"no date", "abc", march1, 30, 1, today, nowValue, 30, 1},
        {"beyond the calendar", 1e300, 2e300, 30, 1, today, nowValue, 30, 1},
        {"too many one-minute cells", march1, march1 + 30, 1, 1, march1, march1 + 30, 60, 1},
        {"too long even in hours", march1 - 2000, march1, 60, 1, today, nowValue, 60, 1},
    };
    // All four keys are set on every row, so no value carries over from the previous row.
    for (const Case& c : cases) {
        s.setValue("ReportDateBegin", c.begin);
        s.setValue("ReportDateEnd", c.end);
        s.setValue("ReportTimeCell", c.cell);
        s.setValue("ReportEventTypes", c.kind);
        const ReportSettings r = readReportSettings(s, now);
        EXPECT_DOUBLE_EQ(r.dateBegin, c.wantBegin) << c.what;
        EXPECT_DOUBLE_EQ(r.dateEnd, c.wantEnd) << c.what;
        EXPECT_EQ(r.timeCell, c.wantCell) << c.what;
        EXPECT_EQ(r.eventTypes, c.wantKind) << c.what;
    }
}

TEST_F(SettingsFile, WindowValuesOnlyWhenStored) {
    // With no key stored, the optional is empty rather than zero.
    EXPECT_FALSE(readWindowSettings(s).width);
    writeWindowSettings(s, 900, 700, 10, 20);
    const WindowSettings w = readWindowSettings(s);
    EXPECT_EQ(*w.width, 900);
    EXPECT_EQ(*w.height, 700);
    EXPECT_EQ(*w.top, 10);
    EXPECT_EQ(*w.left, 20);
}

}  // namespace
