/*
 * Checks that a payload survives a round trip through QMimeData, and that decode limits or rejects
 * damaged payloads instead of trusting the header's numbers.
 */
#include "clip_payload.h"

#include <gtest/gtest.h>
#include <QMimeData>
#include <memory>

#include "test_support.h"

using namespace sonalet;

TEST(ClipPayload, CarriesHeaderAndSamplesThroughMimeData) {
    WaveFormatEx f = WaveFormatEx::pcmMono(11025, 16);
    // A nonzero cbSize shows the header carries it unchanged, since it must still equal forData(f,
    // 6) after decoding.
    f.cbSize = 7;  // kept as held in memory
    const QByteArray samples = fixture::samples16({5, -6, 7});
    const QByteArray payload = clip::encode(f, samples.constData(), samples.size());
    // 46 header bytes plus three 16-bit samples of 2 bytes each.
    ASSERT_EQ(payload.size(), 46 + 6);

    std::unique_ptr<QMimeData> mime(clip::toMimeData(payload));
    const auto back = clip::fromMimeData(mime.get());
    ASSERT_TRUE(back);
    const clip::Decoded d = clip::decode(*back);
    ASSERT_EQ(d.status, clip::Decoded::Ok);
    EXPECT_EQ(d.header, TWaveHeader::forData(f, 6));
    EXPECT_EQ(back->mid(d.dataOffset, d.dataSize), samples);

    QMimeData text;
    text.setText("hello");
    // Content in another format (plain text) and a null pointer both give nothing.
    EXPECT_FALSE(clip::fromMimeData(&text));
    EXPECT_FALSE(clip::fromMimeData(nullptr));
}

TEST(ClipPayload, NeverTrustsTheStatedSize) {
    const WaveFormatEx wide = WaveFormatEx::pcmMono(11025, 16);
    QByteArray payload = clip::encode(wide, "abcdefgh", 8);

    // A block shorter than its header's DataSize pastes only what it holds,
    // in whole samples.
    const clip::Decoded cut = clip::decode(payload.left(46 + 5));
    ASSERT_EQ(cut.status, clip::Decoded::Ok);
    EXPECT_EQ(cut.dataSize, 4);

    // A DataSize that is not a whole number of samples is cut down.
    wire::writeLE<uint32_t>(payload.data() + 42, 7);
    // DataSize 7 with 8 bytes held: min gives 7, cut to whole 2-byte samples gives 6.
    EXPECT_EQ(clip::decode(payload).dataSize, 6);

    // 45 bytes is one short of a header.
    EXPECT_EQ(clip::decode(payload.left(45)).status, clip::Decoded::TooShort);

    QByteArray noAlign = payload;
    wire::writeLE<uint16_t>(noAlign.data() + 32, 0);
    // Each damaged copy has a sound DataSize, so it is rejected for its format alone.
    EXPECT_EQ(clip::decode(noAlign).status, clip::Decoded::BadFormat);
    QByteArray stereo = payload;
    wire::writeLE<uint16_t>(stereo.data() + 22, 2);
    EXPECT_EQ(clip::decode(stereo).status, clip::Decoded::BadFormat);
    QByteArray noRate = payload;
    wire::writeLE<uint32_t>(noRate.data() + 24, 0);
    EXPECT_EQ(clip::decode(noRate).status, clip::Decoded::BadFormat);
}
