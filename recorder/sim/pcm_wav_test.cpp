#include "sim/pcm_wav.h"

#include <gtest/gtest.h>

#include "wave/wave_header.h"
#include "wire/byte_io.h"

using namespace sim;

namespace {

// A RIFF file with the given format fields, an optional chunk before "fmt ", and data.
QByteArray wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
               const QByteArray& data, bool extraChunk = false) {
    QByteArray f("RIFF\0\0\0\0WAVE", 12);
    if (extraChunk) {
        f += QByteArray("LIST\x03\0\0\0abc\0", 12);  // odd size, padded
    }
    QByteArray fmt("fmt \x10\0\0\0", 8);
    QByteArray body(16, '\0');
    wire::put<uint16_t>(body, 0, tag);
    wire::put<uint16_t>(body, 2, channels);
    wire::put<uint32_t>(body, 4, rate);
    wire::put<uint16_t>(body, 14, bits);
    f += fmt + body;
    QByteArray dh("data\0\0\0\0", 8);
    wire::put<uint32_t>(dh, 4, static_cast<uint32_t>(data.size()));
    return f + dh + data;
}

}  // namespace

TEST(PcmWav, PlayedAudioGetsTheSystemsHeader) {
    const QByteArray file = playedWav(QByteArray(100, '\x80'));
    ASSERT_EQ(file.size(), 146);
    const TWaveHeader h = TWaveHeader::fromBytes(file.constData());
    EXPECT_EQ(h.Format, WaveFormatEx::pcmMono(11025, 8));
    EXPECT_EQ(h.DataSize, 100u);
    EXPECT_EQ(h.RiffSize, 138u);
}

TEST(PcmWav, RecordSourceIsSixteenBit) {
    QByteArray samples;
    QString error;
    ASSERT_TRUE(recordSamplesFromWav(wav(1, 1, 11025, 16, "\x01\x02\x03\x04"), samples, error));
    EXPECT_EQ(samples, QByteArray("\x01\x02\x03\x04"));
    // 8-bit samples are widened around the middle value 128; other chunks are skipped.
    ASSERT_TRUE(recordSamplesFromWav(wav(1, 1, 11025, 8, QByteArray("\x80\xFF\x00", 3), true),
                                     samples, error))
        << error.toStdString();
    EXPECT_EQ(samples, QByteArray("\x00\x00\x00\x7F\x00\x80", 6));
}

TEST(PcmWav, RefusesOtherFormatsAndBrokenFiles) {
    const QByteArray d(4, '\0');
    const QByteArray cases[] = {
        wav(3, 1, 11025, 16, d),  // not PCM
        wav(1, 2, 11025, 16, d),  // stereo
        wav(1, 1, 8000, 16, d),   // other rate
        wav(1, 1, 11025, 24, d),  // other sample size
        QByteArray("RIFX\0\0\0\0WAVE", 12),
        wav(1, 1, 11025, 16, d).left(30),  // format chunk cut short
        wav(1, 1, 11025, 16, d).left(36),  // no data chunk
    };
    for (const QByteArray& c : cases) {
        QByteArray samples;
        QString error;
        EXPECT_FALSE(recordSamplesFromWav(c, samples, error)) << c.toHex().toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}
