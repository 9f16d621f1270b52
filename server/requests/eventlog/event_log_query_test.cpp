/*
 * Tests the event-log statement built for each filter and the reading of request 12's names. This
 * includes the refusal of a count that is negative or runs past Len, and of a name with no NUL
 * before Len.
 */
#include "requests/eventlog/event_log_query.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"
#include "wire/byte_io.h"
#include "wire/packet.h"

namespace {

// Sizes the message to the names it holds, 47 plus each name's bytes and NUL; "a" gives 49.
QByteArray request(double start, double end, uint8_t mask, const QStringList& names) {
    QByteArray body;
    for (const QString& n : names) {
        body += cp1251::encode(n) + '\0';
    }
    QByteArray m = packet::make(rqSendEventLog, packet::kKindRequest, 47 + body.size());
    wire::putF64(m, 26, start);
    wire::putF64(m, 34, end);
    wire::putU8(m, 42, mask);
    wire::putI32(m, 43, static_cast<int32_t>(names.size()));
    m.replace(47, body.size(), body);
    return m;
}

}  // namespace

TEST(EventLogQuery, ConditionsAsTable) {
    const QString head = QStringLiteral(
        "select a.*, b.channelhardname from eventlog a inner join channellist b on "
        "a.channelcode=b.code");
    struct Case {
        EventLogFilter f;
        QString where;
    };
    // The mask bits stand for type codes: 5 is bits 0 and 2, giving (1, 3), and 31 gives all five.
    // A zero date adds no condition.
    const Case cases[] = {
        {{0, 0, 0, {}}, QString()},
        {{1.5, 0, 0, {}}, " where date_time >= :prmDateTime1"},
        {{0, 2.5, 0, {}}, " where date_time <= :prmDateTime2"},
        {{0, 0, 5, {"L1", "L2"}},
         " where msgtypecode in (1, 3) and b.channelhardname in (:prmStr1, :prmStr2)"},
        {{1, 2, 31, {"x"}},
         " where date_time >= :prmDateTime1 and date_time <= :prmDateTime2 and msgtypecode in "
         "(1, 2, 3, 4, 5) and b.channelhardname in (:prmStr1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eventLogStatement(c.f), head + c.where + "\r\norder by a.code");
    }
}

TEST(EventLogQuery, NamesAreReadWithTheirCountChecked) {
    // The second name contains quotes, so the test shows it is bound as :prmStr rather than
    // spliced into the text.
    const auto f = parseEventLogRequest(request(1, 2, 5, {"Канал 1", "x' or '1'='1"}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->channelNames, QStringList({"Канал 1", "x' or '1'='1"}));
    EXPECT_EQ(f->typeMask, 5);
    EXPECT_DOUBLE_EQ(f->end, 2);
    // Names never reach the statement text.
    EXPECT_FALSE(eventLogStatement(*f).contains("or '1'"));

    // The zero padding of a fixed message holds empty names; a count that runs past
    // Len, or a negative one, is refused.
    for (int32_t lie : {300, -2}) {
        QByteArray m = request(0, 0, 0, {"a"});
        // -2 is refused before any name is read. With 300, the loop reaches Len before the count
        // is met, since each name takes at least its NUL byte.
        wire::putI32(m, 43, lie);
        EXPECT_FALSE(parseEventLogRequest(m)) << lie;
    }
    QByteArray unterminated = request(0, 0, 0, {"abc"});
    // 47 + 3 = 50, so the chop drops just the NUL; setting Len to 50 then leaves no terminator
    // before Len.
    unterminated.chop(unterminated.size() - 50);  // "abc" without its NUL at Len
    wire::putI32(unterminated, 0, 50);
    EXPECT_FALSE(parseEventLogRequest(unterminated));
}

TEST(EventLogQuery, ReportChannelsNeedsATypeList) {
    // Mask 0 leaves no type list, and the statement comes back empty. Mask 21 is bits 0, 2 and 4,
    // giving 1, 3 and 5.
    EXPECT_TRUE(reportChannelsStatement({0, 1, 0, {}}).isEmpty());
    EXPECT_TRUE(reportChannelsStatement({0, 1, 21, {}}).endsWith("msgtypecode in (1, 3, 5))"));
}
