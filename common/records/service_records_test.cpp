// Offsets and round trips of the channel, event, voice-mail and settings records.

#include <gtest/gtest.h>

#include "records/channel_rec.h"
#include "records/event_rec.h"
#include "records/settings_recs.h"
#include "records/vcmail_rec.h"
#include "wire/byte_io.h"

// The channel record is 185 bytes. The 9 given as fifth value lands at 143, "L1" with its NUL at
// 69, the 2 at 180 and the last flag at 184.
TEST(ChannelRec, OffsetsAndRoundTrip) {
    TChannelRec c{5,
                  QStringLiteral("Плата 1"),
                  QStringLiteral("L1"),
                  QStringLiteral("Линия"),
                  9,
                  QStringLiteral("Меню"),
                  true,
                  true,
                  2,
                  true};
    QByteArray b;
    writeChannelRec(b, 0, c);
    ASSERT_EQ(b.size(), 185);
    EXPECT_EQ(wire::getI32(b, 143), 9);
    EXPECT_EQ(b.mid(69, 3), QByteArray("L1\0", 3));
    EXPECT_EQ(wire::getI32(b, 180), 2);
    EXPECT_EQ(b[184], 1);
    EXPECT_EQ(readChannelRec(b, 0), c);
}

// The 60-character message goes into a field that holds 48, so the expected record is cut the same
// way before the round trip compares.
TEST(EventRec, OffsetsAndRoundTrip) {
    TEventRec e{11,
                46000.5,
                3,
                -7,
                QStringLiteral("Звонок"),
                QStringLiteral("L2"),
                4,
                QString(60, QChar(u'я'))};
    QByteArray b;
    writeEventRec(b, 0, e);
    ASSERT_EQ(b.size(), 161);
    EXPECT_EQ(wire::getF64(b, 4), 46000.5);
    EXPECT_EQ(wire::getI32(b, 108), 4);
    EXPECT_EQ(b[160], '\0');  // the extra text is cut to 48 characters
    e.message = e.message.left(48);
    EXPECT_EQ(readEventRec(b, 0), e);
}

// The record is 79 bytes: the user code sits at 25 and the heard flag in the last byte, 78.
TEST(VcMailListRec, OffsetsAndRoundTrip) {
    TVcMailListRec v{3,      QStringLiteral("ИВАНОВ"), 8,   46001.25,
                     0.0001, QStringLiteral("+7495"),  true};
    QByteArray b;
    writeVcMailListRec(b, 0, v);
    ASSERT_EQ(b.size(), 79);
    EXPECT_EQ(wire::getI32(b, 25), 8);
    EXPECT_EQ(b[78], 1);
    EXPECT_EQ(readVcMailListRec(b, 0), v);
}

// Both records go at 26 of a 277-byte message. The 201-byte source record ends at 227, so the
// message keeps its size. The server name lands at 26 + 3 = 29, the timeout at 26 + 197 = 223, and
// the empty password comes back empty. The server parameters then overwrite the same bytes: the
// port at 26, the handset flag at 28, the flash time at 29.
TEST(SettingsRecs, OffsetsInMessage) {
    QByteArray m(277, '\0');
    TDBSourceRec d{true,
                   true,
                   false,
                   QStringLiteral("srv\\inst"),
                   QStringLiteral("Secretary"),
                   QStringLiteral("sa"),
                   QString(),
                   15000};
    writeDBSourceRec(m, 26, d);
    EXPECT_EQ(m.size(), 277);
    EXPECT_EQ(m.mid(29, 3), QByteArray("srv"));
    EXPECT_EQ(wire::getI32(m, 223), 15000);
    EXPECT_EQ(readDBSourceRec(m, 26), d);

    TServerParamsRec p{8000, true, 300};
    writeServerParamsRec(m, 26, p);
    EXPECT_EQ(wire::get<uint16_t>(m, 26), 8000);
    EXPECT_EQ(m[28], 1);
    EXPECT_EQ(wire::getI32(m, 29), 300);
    EXPECT_EQ(readServerParamsRec(m, 26), p);
}
