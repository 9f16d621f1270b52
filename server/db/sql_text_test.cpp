/*
 * Checks the sqltext helpers: named parameters turned into positional "?" marks while quoted text,
 * bracketed names, comments and "::" casts are left as written, plus the number-list, Boolean and
 * date-time texts and the fast date-time reader.
 */
#include "db/sql_text.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlTextTest, NamedParametersBecomePositionalOutsideQuotesAndComments) {
    struct Case {
        const char* in;
        const char* text;
        QStringList names;
    };
    const Case cases[] = {
        {"select * from users where login = :prmStr",
         "select * from users where login = ?",
         {"prmstr"}},
        {"values (:prmDatetime1, :prmDateTime1)",
         "values (?, ?)",
         {"prmdatetime1", "prmdatetime1"}},
        {"where a = ':prmStr' and b=:prmInt2", "where a = ':prmStr' and b=?", {"prmint2"}},
        {"where a = 'it''s :x' and b=:y", "where a = 'it''s :x' and b=?", {"y"}},
        {"select \":odd\", [a:b] from t -- :no\nwhere c=:c",
         "select \":odd\", [a:b] from t -- :no\nwhere c=?",
         {"c"}},
        {"/* :no */ select '12:30', x::int", "/* :no */ select '12:30', x::int", {}},
        {"update t set a=:p,b=:p", "update t set a=?,b=?", {"p", "p"}},
    };
    // Text and names are checked apart, each streaming the input so a failure shows which case
    // broke.
    for (const Case& c : cases) {
        const sqltext::Positional p = sqltext::toPositional(QString::fromUtf8(c.in));
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.in;
        EXPECT_EQ(p.names, c.names) << c.in;
    }
}

TEST(SqlTextTest, ListsBooleansAndDateTimes) {
    EXPECT_EQ(sqltext::numberList({4, 7}), "(4, 7)");
    // An empty list gives a subquery with no rows instead of "()", so an "in" over it matches
    // nothing.
    EXPECT_EQ(sqltext::numberList({}), "(select null where 1 = 0)");

    EXPECT_EQ(sqltext::boolText(true), "true");
    EXPECT_EQ(sqltext::boolText(false), "false");
    // Reading trims blanks and ignores case; "1" and "-1" count as true, while "yes" and the empty
    // text are false.
    for (const char* t : {"true", "TRUE", " True ", "1", "-1"}) {
        EXPECT_TRUE(sqltext::boolFromText(QString::fromLatin1(t))) << t;
    }
    for (const char* t : {"false", "0", "", "yes"}) {
        EXPECT_FALSE(sqltext::boolFromText(QString::fromLatin1(t))) << t;
    }

    const QDateTime t(QDate(2026, 3, 9), QTime(7, 5, 3, 250));
    // Each part is zero-padded and milliseconds take three digits, so 7:05:03 and 250 ms become
    // "07:05:03.250"; fixed widths are what let the texts sort in time order.
    EXPECT_EQ(sqltext::dateTimeText(t), "2026-03-09 07:05:03.250");
    EXPECT_EQ(sqltext::dateTimeFromText(sqltext::dateTimeText(t)), t);
    // Texts sort in time order.
    EXPECT_LT(sqltext::dateTimeText(t), sqltext::dateTimeText(t.addSecs(3600 * 5)));

    // The fast reader agrees with the full one and refuses anything else.
    QDate d;
    int ms = 0;
    // The time comes back as milliseconds since midnight: 07:05:03.250 gives 25503250.
    ASSERT_TRUE(sqltext::parseDateTimeText(sqltext::dateTimeText(t), &d, &ms));
    EXPECT_EQ(QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms)), t);
    // Only the exact layout passes: no milliseconds, month 13, a "T" between date and time, or
    // hour 24 are each refused.
    for (const char* bad : {"2026-03-09 07:05:03", "2026-13-09 07:05:03.250",
                            "2026-03-09T07:05:03.250", "2026-03-09 24:05:03.250"}) {
        EXPECT_FALSE(sqltext::parseDateTimeText(QString::fromLatin1(bad), &d, &ms)) << bad;
    }
}

}  // namespace
