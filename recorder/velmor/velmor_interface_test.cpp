/*
 * Pins the recorder interface's small contracts: the hex text of result codes, which SetOutput
 * result counts as success, the -1/0 Boolean convention, the byte offsets and size limits of
 * TRecorderMessage fields, the numeric message codes, and that both factory functions give nullptr
 * while no backend is installed. Field checks read the raw bytes back through wire::getI32 and
 * getF64, so any change to the message layout fails here.
 */
#include <gtest/gtest.h>

#include "text/cp1251.h"
#include "velmor/velmor_client.h"
#include "wire/byte_io.h"

// resultHex subtracts kFailureBase in 32 bits, and four digits is only the minimum width:
// 0x80140200 gives 0x100000, six digits, and 0 wraps round to 0x7FFBFE00.
TEST(ResultHex, ShowsDistanceFromFailureBaseWithAtLeastFourDigits) {
    struct Case {
        int32_t result;
        const char* text;
    } cases[] = {
        {static_cast<int32_t>(0x80040201u), "0001"},
        {static_cast<int32_t>(0x80041212u), "1012"},
        {static_cast<int32_t>(0x8004FFFFu), "FDFF"},
        {static_cast<int32_t>(0x80140200u), "100000"},
        {0, "7FFBFE00"},  // wraps around 32 bits
        {1, "7FFBFE01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velmor::resultHex(c.result), QString::fromLatin1(c.text)) << c.result;
    }
}

TEST(SetOutputResult, OnlyTheUnsupportedCodeCountsAsSuccess) {
    EXPECT_EQ(velmor::setOutputResult(velmor::kSetOutputUnsupported), 0);
    EXPECT_EQ(velmor::setOutputResult(0), 0);
    EXPECT_EQ(velmor::setOutputResult(velmor::kErrLineOff), velmor::kErrLineOff);
}

TEST(VBoolConvention, TrueIsMinusOne) {
    EXPECT_EQ(toVBool(true), -1);
    EXPECT_EQ(toVBool(false), 0);
    // Any non-zero value reads as true, so 1 counts as true even though true is written as -1.
    EXPECT_TRUE(fromVBool(1));
    EXPECT_FALSE(fromVBool(0));
}

TEST(RecorderMessage, FieldsSitAtTheirOffsets) {
    TRecorderMessage m(RM_RECORD_START, 46000.5);
    m.setArg(7);
    m.setText20(QStringLiteral("84951234567"));
    m.setText260(QStringLiteral("запись.wav"));
    m.setTail(-3);
    const QByteArray& b = m.bytes();
    // The message is 316 bytes: the size at 0, the code at 4, a double time at 8, the argument at
    // 16, a 32-byte text field at 20, a 260-byte cp1251 text at 52 and a trailing int32 at 312 (52
    // + 260).
    ASSERT_EQ(b.size(), 316);
    EXPECT_EQ(wire::getI32(b, 0), 316);
    EXPECT_EQ(wire::getI32(b, 4), 0x8001);
    EXPECT_EQ(wire::getF64(b, 8), 46000.5);
    EXPECT_EQ(wire::getI32(b, 16), 7);
    EXPECT_EQ(b.mid(20, 12), QByteArray("84951234567\0", 12));
    EXPECT_EQ(b.mid(52, 11), cp1251::encode(QStringLiteral("запись.wav")) + '\0');
    EXPECT_EQ(wire::getI32(b, 312), -3);
    EXPECT_EQ(m.text260(), QStringLiteral("запись.wav"));
}

TEST(RecorderMessage, TextFieldsAreCutToTheirSize) {
    TRecorderMessage m(RM_CHANNEL_RENAMED);
    m.setArgText36(QString(50, QLatin1Char('x')));
    m.setText36At52(QStringLiteral("Линия 2"));
    // The 36-byte field keeps 35 characters and puts a terminating zero at offset 16 + 35.
    EXPECT_EQ(m.argText36(), QString(35, QLatin1Char('x')));
    EXPECT_EQ(m.bytes().at(16 + 35), '\0');
    EXPECT_EQ(m.text36At52(), QStringLiteral("Линия 2"));
}

TEST(RecorderMessage, RecordDataCountIsCheckedAgainstItsField) {
    TRecorderMessage m(RM_RECORD_DATA);
    m.setRecordData(QByteArray(40, 'a'));
    // The data area holds 32 bytes: of the 40 given, only 32 are stored, and the count field at 16
    // is set to match.
    EXPECT_EQ(m.arg(), 32);
    EXPECT_EQ(m.recordData(), QByteArray(32, 'a'));

    QByteArray forged = m.bytes();
    // A count above the area's size still yields only 32 bytes, and a negative count yields none;
    // setBytes refuses a buffer one byte short of 316.
    wire::putI32(forged, 16, 1000);
    ASSERT_TRUE(m.setBytes(forged));
    EXPECT_EQ(m.recordData().size(), 32);
    wire::putI32(forged, 16, -5);
    ASSERT_TRUE(m.setBytes(forged));
    EXPECT_TRUE(m.recordData().isEmpty());
    EXPECT_FALSE(m.setBytes(QByteArray(315, '\0')));
}

TEST(RecorderMessage, CodesKeepTheirValues) {
    EXPECT_EQ(RM_RECORD_START, 0x8001);
    EXPECT_EQ(RM_DTMF, 0x800A);
    EXPECT_EQ(RM_PLAY_LEFT, 0x800C);
    EXPECT_EQ(RM_LOOP_CLOSED, 0x8010);
    EXPECT_EQ(RM_HANDSET_LIFTED, 0x8014);
    EXPECT_EQ(RM_RINGBACK, 0x8015);
    EXPECT_EQ(RM_CHANNEL_RENAMED, 0x10001);
    EXPECT_EQ(RM_LINK_LOST, 0x100FF);
}

TEST(Factory, CreationFailsUntilABackendIsInstalled) {
    EXPECT_EQ(CoVelmorClient(), nullptr);
    EXPECT_EQ(CoVelmorChannelClient(), nullptr);
}
