#include <gtest/gtest.h>

#include "requests/programs/request_bodies.h"
#include "text/cp1251.h"
#include "wire/byte_io.h"

using namespace programs;

namespace {

// A message of max(277, 30 + tail) bytes with `first` at 30 and `tail` from 34.
QByteArray message(int32_t first, const QByteArray& tail, qsizetype size = 0) {
    QByteArray m(std::max<qsizetype>(277, 34 + tail.size()), '\0');
    if (size > 0) {
        m.resize(size, '\0');
    }
    wire::putI32(m, 0, int32_t(m.size()));
    wire::putI32(m, 30, first);
    m.replace(34, std::min(tail.size(), m.size() - 34), tail.left(m.size() - 34));
    return m;
}

QByteArray pattern(qsizetype n) {
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i) {
        b[i] = char(i * 7 + 1);
    }
    return b;
}

}  // namespace

// The stored bytes are the count and exactly the records it names: never the
// padding after them, never more than the message holds.
TEST(RequestBodies, CountedRecords) {
    const QByteArray twoLinks = pattern(24);
    const auto stored = countedRecords(message(2, twoLinks), 12);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 28);
    EXPECT_EQ(wire::getI32(*stored, 0), 2);
    EXPECT_EQ(stored->mid(4), twoLinks);

    const auto none = countedRecords(message(0, {}), 453);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, QByteArray(4, '\0'));

    struct Bad {
        const char* what;
        QByteArray m;
        qsizetype recordSize;
    };
    const Bad bad[] = {
        {"negative count", message(-1, pattern(453)), 12},
        {"one record more than the message holds", message(2, pattern(453), 34 + 453), 453},
        {"count far past the end", message(0x7fffffff, pattern(12)), 12},
        {"count that overflows 32 bits when multiplied", message(9'500'000, pattern(453)), 453},
        {"message too short for the count", QByteArray(31, '\0'), 453},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(countedRecords(b.m, b.recordSize)) << b.what;
    }
    // A single record that exactly reaches Len is taken.
    EXPECT_TRUE(countedRecords(message(1, pattern(453), 34 + 453), 453));
}

TEST(RequestBodies, MenuLevels) {
    // No levels: the count alone, without the padding of the 277-byte message.
    const auto empty = menuLevels(message(0, {}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, QByteArray(4, '\0'));

    // Levels with their actions: every byte up to Len.
    const QByteArray levels = pattern(kStoredMenuLevelSize * 2 + 680);
    const auto two = menuLevels(message(2, levels));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 4 + levels.size());
    EXPECT_EQ(two->mid(4), levels);

    EXPECT_FALSE(menuLevels(message(-1, {})));
    EXPECT_FALSE(menuLevels(message(1, pattern(100))));  // a level needs 1852 bytes
    EXPECT_FALSE(menuLevels(QByteArray(33, '\0')));
}

TEST(RequestBodies, LengthPrefixed) {
    const QByteArray text = "Меню\r\n\tПодменю\r\n";
    const auto stored = lengthPrefixed(message(int32_t(text.size()), text));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, text);
    EXPECT_EQ(*lengthPrefixed(message(0, {})), QByteArray());
    EXPECT_FALSE(lengthPrefixed(message(-5, text)));
    EXPECT_FALSE(lengthPrefixed(message(244, {})));  // 34 + 244 > 277
    EXPECT_TRUE(lengthPrefixed(message(243, {})));   // reaches Len exactly
}

namespace {

QByteArray upload(const QByteArray& nameArea, int32_t k, const QByteArray& file) {
    QByteArray body = nameArea + file;
    return message(k, body);
}

QByteArray wav(qsizetype samples) {
    QByteArray w("RIFF");
    w += QByteArray(4, '\0');
    w += "WAVEfmt ";
    w += QByteArray(20, '\x01');
    w += "data";
    w += QByteArray(4, '\0');
    w += QByteArray(samples, '\x80');
    wire::put<uint32_t>(w, 4, uint32_t(w.size() - 8));
    return w;
}

}  // namespace

TEST(RequestBodies, PromptUpload) {
    const QByteArray name = cp1251::encode(QStringLiteral("C:\\Звуки\\привет.wav"));
    const QByteArray file = pattern(5000);
    const auto up = promptUpload(upload(name + '\0', int32_t(name.size() + 1), file));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->clientName, QStringLiteral("C:\\Звуки\\привет.wav"));
    EXPECT_EQ(up->bytes, file);

    // A small WAV file in a padded message ends where its header says.
    const QByteArray small = wav(20);
    const auto padded = promptUpload(upload(QByteArray("a.wav\0", 6), 6, small));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->bytes, small);

    // A name area without a NUL is the name as a whole.
    const auto noNul = promptUpload(upload("abc", 3, pattern(300)));
    ASSERT_TRUE(noNul);
    EXPECT_EQ(noNul->clientName, QStringLiteral("abc"));

    EXPECT_FALSE(promptUpload(upload(QByteArray("a\0", 2), 0, {})));    // no name area
    EXPECT_FALSE(promptUpload(upload(QByteArray("a\0", 2), -2, {})));   // negative size
    EXPECT_FALSE(promptUpload(upload(QByteArray("a\0", 2), 244, {})));  // name area past Len
    EXPECT_FALSE(promptUpload(QByteArray(33, '\0')));
    // A name area that reaches Len exactly leaves an empty file.
    const auto nameOnly = promptUpload(upload(QByteArray("x\0", 2), 243, {}));
    ASSERT_TRUE(nameOnly);
    EXPECT_TRUE(nameOnly->bytes.isEmpty());
}
