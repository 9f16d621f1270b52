/*
 * Checks decode against encode. Every proper prefix of an encoded message asks for more, and the
 * whole message followed by extra bytes decodes to the same Message, reporting only its own length
 * as used. A set of foreign or damaged buffers is refused.
 */
#include "link/prompt_handback.h"

#include <gtest/gtest.h>

using handback::Decode;

TEST(PromptHandback, DecodesWhatItEncodesPieceByPiece) {
    // The cmd value exceeds the 32-bit range, and the Cyrillic path takes several UTF-8 bytes per
    // letter.
    const handback::Message m{1, 4000000000LL, 2,
                              QStringLiteral("/home/оператор/мои звуки/a=b.wav")};
    const QByteArray bytes = handback::encode(m);
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        handback::Message out;
        qsizetype used = 0;
        ASSERT_EQ(handback::decode(bytes.left(n), &out, &used), Decode::NeedMore) << n;
    }
    handback::Message out;
    qsizetype used = 0;
    ASSERT_EQ(handback::decode(bytes + "extra", &out, &used), Decode::Ok);
    EXPECT_EQ(out, m);
    EXPECT_EQ(used, bytes.size());
}

TEST(PromptHandback, RefusesWhatIsNotAHandback) {
    const QByteArray good = handback::encode({0, 7, 0, QStringLiteral("/tmp/x.wav")});
    QByteArray badVersion = good;
    badVersion[4] = 2;
    QByteArray huge = good.left(handback::kHeaderSize);
    // Bytes 16 to 18 of the length become 7F while byte 19 stays 0, giving 0x007F7F7F, far above
    // kMaxNameBytes.
    huge[16] = huge[17] = huge[18] = '\x7F';
    QByteArray badUtf8 = good.left(handback::kHeaderSize);
    badUtf8[16] = 2;
    badUtf8[17] = badUtf8[18] = badUtf8[19] = 0;
    badUtf8 += "\xC3\x28";
    QByteArray withNul = handback::encode({0, 7, 0, QStringLiteral("a")});
    withNul[handback::kHeaderSize] = '\0';
    for (const QByteArray& b : {QByteArray("GET / HTTP/1.1\r\n"), QByteArray("X"),
                                QByteArray("SNLX"), badVersion, huge, badUtf8, withNul}) {
        handback::Message out;
        qsizetype used = 0;
        EXPECT_EQ(handback::decode(b, &out, &used), Decode::Bad) << b.toHex().toStdString();
    }
}
