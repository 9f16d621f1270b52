#include <gtest/gtest.h>

#include "records/plan_rec.h"
#include "wire/byte_io.h"

// In a message the schedule starts at 26: the console finds every field at the
// offsets it was built for, and the name is cut to its 30 characters.
TEST(PlanRec, FieldsSitAtTheirMessageOffsetsAndReadBack) {
    TPlanRec p;
    p.ID = 12;
    p.IsOn = true;
    p.ChannelID = 4;
    p.PrgID = 9;
    p.PlanType = ptPeriod;
    p.Days = 0x41;
    p.DTStart = 46087.375;
    p.DTStop = 46089.75;
    p.DTDuring = 0.125;
    p.PrgName = QStringLiteral("Ночной режим");

    QByteArray m(277, '\0');
    writePlanRec(m, 26, p);
    ASSERT_EQ(m.size(), 277);
    EXPECT_EQ(wire::getI32(m, 26), 12);
    EXPECT_EQ(wire::getU8(m, 30), 1);
    EXPECT_EQ(wire::getI32(m, 31), 4);
    EXPECT_EQ(wire::getI32(m, 35), 9);
    EXPECT_EQ(wire::getU8(m, 39), 1);
    EXPECT_EQ(wire::getU8(m, 40), 0x41);
    EXPECT_EQ(wire::getF64(m, 41), 46087.375);
    EXPECT_EQ(wire::getF64(m, 49), 46089.75);
    EXPECT_EQ(wire::getF64(m, 57), 0.125);
    EXPECT_EQ(static_cast<uint8_t>(m[65]), 0xCD);  // "Н" in Windows-1251
    EXPECT_EQ(readPlanRec(m, 26), p);

    p.PrgName = QString(40, QLatin1Char('x'));
    QByteArray list;
    writePlanRec(list, 30, p);
    EXPECT_EQ(list.size(), 30 + planrec::kSize);
    EXPECT_EQ(list[30 + 39 + 30], '\0');
    EXPECT_EQ(readPlanRec(list, 30).PrgName, QString(30, QLatin1Char('x')));
}
