// Request 12 as the filter and the report build it, byte for byte, and the
// period the filter dialog's pickers make.

#include "event_filter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "text/cp1251.h"

namespace {

// Names whose wire length (characters + NUL each) is `total`: names of 36
// characters, then one shorter name for the rest.
QStringList namesOfLength(int total) {
    // Each pass takes one name of chars characters plus its NUL (chars + 1 wire bytes) from the
    // total, until nothing is left.
    QStringList names;
    int i = 0;
    while (total > 0) {
        // Every name but the last fills the 36-character field. For example, a total of 231 gives
        // six names of 36 (6 × 37 = 222), then min(9, 37) - 1 = 8 characters for the last 9 bytes.
        const int chars = std::min(total, 37) - 1;
        // The index keeps the names distinct. Padding with 'x' reaches the length, and left() cuts
        // a prefix that is already longer; each letter here is one byte in Windows-1251.
        names << QStringLiteral("К%1").arg(i++).leftJustified(chars, QLatin1Char('x')).left(chars);
        total -= chars + 1;
    }
    return names;
}

TEST(EventQuery, RequestIsLaidOutByteForByte) {
    EventFilter f;
    f.from = 46027.5;
    f.to = 46028.25;
    f.typeMask = 0x15;
    f.channels = {QStringLiteral("CH1"), QStringLiteral("Линия 2")};

    // Every byte the request does not set stays zero, and the names are short enough that Len
    // stays at the fixed 277.
    QByteArray expected(277, '\0');
    const int32_t len = 277, code = 12, count = 2;
    std::memcpy(expected.data() + 0, &len, 4);
    expected[4] = 1;
    std::memcpy(expected.data() + 5, &code, 4);
    std::memcpy(expected.data() + 26, &f.from, 8);
    std::memcpy(expected.data() + 34, &f.to, 8);
    expected[42] = 0x15;
    std::memcpy(expected.data() + 43, &count, 4);
    // The second name's NUL is not appended here; it comes from the zero-filled buffer.
    const QByteArray names = "CH1" + QByteArray(1, '\0') + cp1251::encode("Линия 2");
    expected.replace(47, names.size(), names);
    EXPECT_EQ(eventquery::request(f), expected);
}

TEST(EventQuery, LengthGrowsOnlyPastTheFixedSize) {
    struct Case {
        int namesLength;
        int32_t len;
    };
    // 47 + 229 = 276 and 47 + 230 = 277 both give the fixed size, 231 gives 278, and forty
    // 36-character names give 47 + 1480 = 1527.
    for (const Case& c : {Case{0, 277}, Case{229, 277}, Case{230, 277}, Case{231, 278},
                          Case{37 * 40, 47 + 37 * 40}}) {
        EventFilter f;
        f.channels = namesOfLength(c.namesLength);
        const QByteArray m = eventquery::request(f);
        int32_t len = 0;
        std::memcpy(&len, m.constData(), 4);
        EXPECT_EQ(len, c.len) << c.namesLength;
        EXPECT_EQ(m.size(), c.len) << "sent with Len bytes";
        int32_t count = 0;
        std::memcpy(&count, m.constData() + 43, 4);
        EXPECT_EQ(count, f.channels.size());
        if (c.namesLength > 0) {
            // The last name's NUL is the final byte of the names' length.
            EXPECT_EQ(m[47 + c.namesLength - 1], '\0');
        }
    }
}

TEST(EventQuery, ANameLongerThanItsFieldIsCutTo36Characters) {
    EventFilter f;
    f.channels = {QString(40, QChar(0x0416))};  // "Ж" x 40
    const QByteArray m = eventquery::request(f);
    // A name of 40 characters keeps 36, each one byte, and then its NUL.
    EXPECT_EQ(m.mid(47, 37), QByteArray(36, '\xC6') + QByteArray(1, '\0'));
    // Byte 84 = 47 + 37 is past the only name and stays zero.
    EXPECT_EQ(m[84], '\0');
}

TEST(EventFilterPeriod, PickersMakeTheEndsOfThePeriod) {
    const QDate d(2026, 3, 14);
    const QTime t(13, 45, 30);
    const double day = tdt::fromDate(d);
    struct Case {
        const char* what;
        PeriodPicker picker;
        double expected;
    };
    const Case cases[] = {
        {"date unticked: open", {d, false, t, true}, 0},
        {"date only: midnight", {d, true, t, false}, day},
        {"date and time", {d, true, t, true}, day + (13 * 3600 + 45 * 60 + 30) / 86400.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(periodValue(c.picker), c.expected, 1e-9) << c.what;
    }
}

TEST(EventFilterTypes, MaskHasBitNMinus1ForTypeN) {
    EXPECT_EQ(typeMaskOf({}), 0);
    // Types 1, 3 and 5 set bits 0, 2 and 4: 1 + 4 + 16 = 21.
    EXPECT_EQ(typeMaskOf({1, 3, 5}), 21);
    // Types 2 and 4 give 2 + 8 = 10.
    EXPECT_EQ(typeMaskOf({2, 4, 9, 0}), 10) << "numbers outside 1..5 are ignored";
}

}  // namespace
