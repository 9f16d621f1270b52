#include <gtest/gtest.h>

#include "records/prg_rec.h"
#include "wire/byte_io.h"

// In a request the record starts at 26: the console and the service find the
// options at 112, 113, 114, 115, 119 and 123.
TEST(PrgRec, FieldsSitAtTheirMessageOffsets) {
    TPrgRec p;
    p.code = 12;
    p.name = QStringLiteral("Приветствие");
    p.notice = QStringLiteral("дневная смена");
    p.isExclusive = true;
    p.outputOn = false;
    p.dtmfDetectOn = true;
    p.waitMessage = 1500;
    p.playOverlap = -3;
    p.dialTone = true;

    QByteArray m(277, '\0');
    writePrgRec(m, 26, p);
    ASSERT_EQ(m.size(), 277);
    EXPECT_EQ(wire::getI32(m, 26), 12);
    EXPECT_EQ(static_cast<uint8_t>(m[30]), 0xCF);  // "П" in Windows-1251
    EXPECT_EQ(m[41], '\0');                        // eleven characters, then the NUL
    EXPECT_EQ(static_cast<uint8_t>(m[61]), 0xE4);  // "д"
    EXPECT_EQ(m[112], 1);
    EXPECT_EQ(m[113], 0);
    EXPECT_EQ(m[114], 1);
    EXPECT_EQ(wire::getI32(m, 115), 1500);
    EXPECT_EQ(wire::getI32(m, 119), -3);
    EXPECT_EQ(m[123], 1);
    EXPECT_EQ(m.mid(124), QByteArray(277 - 124, '\0'));
    EXPECT_EQ(readPrgRec(m, 26), p);
}

// Texts longer than their fields are cut so that the NUL still fits; the next
// field is untouched.
TEST(PrgRec, LongTextsAreCutToTheirFields) {
    TPrgRec p;
    p.name = QString(40, QLatin1Char('N'));
    p.notice = QString(60, QLatin1Char('x'));
    p.isExclusive = true;
    QByteArray rec;
    writePrgRec(rec, 0, p);
    ASSERT_EQ(rec.size(), prgrec::kSize);
    const TPrgRec back = readPrgRec(rec, 0);
    EXPECT_EQ(back.name, QString(30, QLatin1Char('N')));
    EXPECT_EQ(back.notice, QString(50, QLatin1Char('x')));
    EXPECT_TRUE(back.isExclusive);
}
