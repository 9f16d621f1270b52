/*
 * Tests how MyCopy cuts text and places the NUL, and how fixedtext::read keeps within the field
 * and the buffer. It also tests that cp1251 round-trips, turns unmappable characters into '?', and
 * converts each text independently.
 */
#include "text/fixed_text.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"

TEST(MyCopy, ShortTextGetsNulAndKeepsTail) {
    char field[21];
    // Filling with 'x' shows which bytes MyCopy left untouched.
    std::memset(field, 'x', sizeof field);
    MyCopy(QStringLiteral("Привет"), field, 20);
    // Six characters give six bytes, with the NUL at index 6.
    EXPECT_EQ(QByteArray(field, 7), cp1251::encode(QStringLiteral("Привет")) + '\0');
    EXPECT_EQ(field[7], 'x');  // bytes after the NUL stay as they were
}

TEST(MyCopy, LongCyrillicTextIsCutAtTheLimit) {
    char field[21];
    const QString thirty = QString(30, QChar(0x0416));  // 'Ж'
    MyCopy(thirty, field, 20);
    EXPECT_EQ(static_cast<unsigned char>(field[19]), 0xC6);  // 'Ж' in Windows-1251
    EXPECT_EQ(field[20], '\0');
    // Thirty characters at limit 20 keep twenty; reading all 21 bytes stops at the NUL in
    // field[20].
    EXPECT_EQ(fixedtext::read(field, 21), QString(20, QChar(0x0416)));
}

TEST(MyCopy, EmptyTextGivesLeadingNul) {
    char field[5] = {'a', 'b', 'c', 'd', 'e'};
    MyCopy(QString(), field, 4);
    EXPECT_EQ(field[0], '\0');
    EXPECT_EQ(field[1], 'b');
}

TEST(FixedText, ReadStopsAtFieldEndAndBufferEnd) {
    QByteArray buf("ABCDEFGH");
    EXPECT_EQ(fixedtext::read(buf, 2, 3), QStringLiteral("CDE"));
    // Offset 6 plus fieldSize 10 passes the 8-byte end, so only "GH" is read.
    EXPECT_EQ(fixedtext::read(buf, 6, 10), QStringLiteral("GH"));
    EXPECT_EQ(fixedtext::read(buf, 20, 10), QString());
}

TEST(Cp1251, RoundTripAndUnmappable) {
    const QString text = QStringLiteral("Всё хорошо №1");
    EXPECT_EQ(cp1251::decode(cp1251::encode(text)), text);
    EXPECT_EQ(cp1251::encode(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    EXPECT_TRUE(cp1251::fits(text));
    EXPECT_FALSE(cp1251::fits(QStringLiteral("a\u4e2db")));
    EXPECT_FALSE(cp1251::fits(QStringLiteral("\u0100")));  // Ā: Latin Extended, not in the page
}

// The converters are reused: one unmappable text must not spoil the next ones.
TEST(Cp1251, EachTextIsConvertedOnItsOwn) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cp1251::encode(QStringLiteral("\u4e2d")), QByteArray("?"));
        EXPECT_EQ(cp1251::encode(QStringLiteral("Ёж")), QByteArray("\xA8\xE6"));
        // Every byte decodes to exactly one character, whatever the byte is.
        EXPECT_EQ(cp1251::decode(QByteArray("\xC0\x98\xC1")).size(), 3);
        EXPECT_EQ(cp1251::decode(QByteArray("\xC0\xC1")), QStringLiteral("АБ"));
    }
}
