/*
 * Checks TWaveHeader's byte layout against fixed offsets and its encode-decode round trip. It also
 * checks WaveFormatEx's two tests: describesSameData, which ignores cbSize, and
 * isSupportedPcmMono.
 */
#include "wave/wave_header.h"

#include <gtest/gtest.h>

#include "wire/byte_io.h"

TEST(WaveHeader, EditorHeaderHasEveryFieldAtItsOffset) {
    const TWaveHeader h = TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8), 1000);
    const QByteArray b = h.toBytes();
    ASSERT_EQ(b.size(), 46);
    EXPECT_EQ(b.mid(0, 4), "RIFF");
    // 1000 data bytes plus the 38 bytes of overhead.
    EXPECT_EQ(wire::get<uint32_t>(b, 4), 1038u);
    EXPECT_EQ(b.mid(8, 4), "WAVE");
    EXPECT_EQ(b.mid(12, 4), "fmt ");
    EXPECT_EQ(wire::get<uint32_t>(b, 16), 18u);
    EXPECT_EQ(wire::get<uint16_t>(b, 20), 1);
    EXPECT_EQ(wire::get<uint16_t>(b, 22), 1);
    EXPECT_EQ(wire::get<uint32_t>(b, 24), 11025u);
    // 11025 Hz times a block of one byte.
    EXPECT_EQ(wire::get<uint32_t>(b, 28), 11025u);
    EXPECT_EQ(wire::get<uint16_t>(b, 32), 1);
    EXPECT_EQ(wire::get<uint16_t>(b, 34), 8);
    EXPECT_EQ(wire::get<uint16_t>(b, 36), 0);
    EXPECT_EQ(b.mid(38, 4), "data");
    EXPECT_EQ(wire::get<uint32_t>(b, 42), 1000u);
}

TEST(WaveHeader, DecodesWhatItEncodes) {
    // A data size of four distinct bytes exposes any field written in the wrong byte order.
    TWaveHeader h = TWaveHeader::forData(WaveFormatEx::pcmMono(44100, 16), 0x01020304);
    h.Format.cbSize = 0x6164;  // whatever a loaded file held at offset 36
    // The round trip also covers cbSize, which forData leaves at 0.
    EXPECT_EQ(TWaveHeader::fromBytes(h.toBytes().constData()), h);
    // 44100 samples a second times 2 bytes each.
    EXPECT_EQ(h.Format.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(h.Format.nBlockAlign, 2);
    EXPECT_TRUE(TWaveHeader{}.isZero());
    EXPECT_FALSE(h.isZero());
}

TEST(WaveHeader, SameDataIgnoresOnlyTheExtraSizeField) {
    const WaveFormatEx base = WaveFormatEx::pcmMono(11025, 8);
    WaveFormatEx padded = base;
    padded.cbSize = 22;
    EXPECT_TRUE(base.describesSameData(padded));
    WaveFormatEx otherRate = base;
    otherRate.nSamplesPerSec = 22050;
    EXPECT_FALSE(base.describesSameData(otherRate));
    // Differs only in bits, block alignment and byte rate.
    EXPECT_FALSE(base.describesSameData(WaveFormatEx::pcmMono(11025, 16)));
}

TEST(WaveHeader, SupportedFormatsAreMonoPcmOf8Or16Bits) {
    EXPECT_TRUE(WaveFormatEx::pcmMono(8000, 8).isSupportedPcmMono());
    EXPECT_TRUE(WaveFormatEx::pcmMono(44100, 16).isSupportedPcmMono());
    // pcmMono gives 24 bits a block alignment of 3, so only the bit count rejects it.
    EXPECT_FALSE(WaveFormatEx::pcmMono(44100, 24).isSupportedPcmMono());
    WaveFormatEx stereo = WaveFormatEx::pcmMono(11025, 16);
    stereo.nChannels = 2;
    EXPECT_FALSE(stereo.isSupportedPcmMono());
    WaveFormatEx noAlign = WaveFormatEx::pcmMono(11025, 8);
    noAlign.nBlockAlign = 0;
    // A block alignment of 0 is not the 1 that 8 bits need.
    EXPECT_FALSE(noAlign.isSupportedPcmMono());
    // A rate of 0 is damaged, whatever the byte rate says; a wrong byte rate alone is not.
    for (const uint16_t bits : {8, 16}) {
        WaveFormatEx noRate = WaveFormatEx::pcmMono(11025, bits);
        noRate.nSamplesPerSec = 0;
        EXPECT_FALSE(noRate.isSupportedPcmMono()) << bits;
        WaveFormatEx wrongByteRate = WaveFormatEx::pcmMono(11025, bits);
        wrongByteRate.nAvgBytesPerSec = 7;
        EXPECT_TRUE(wrongByteRate.isSupportedPcmMono()) << bits;
    }
}
