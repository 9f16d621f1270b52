/*
 * Tests readVoiceChunk on WAV files written byte by byte: chunked reads reassemble the samples
 * without a trailing chunk, a read past the end gives no bytes, a cut or missing file and a FIFO
 * give no result; isBareFileName is checked as well.
 */
#include "requests/voicemail/voice_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "channel/folder_file.h"
#include "files/fifo_test_util.h"
#include "wave/wave_header.h"
#include "wire/byte_io.h"

namespace {

QString writeWav(const QTemporaryDir& dir, const QByteArray& samples,
                 const QByteArray& trailer = {}) {
    // The header is 12 bytes of RIFF, a format chunk of 8 + 18 bytes and an 8-byte data head, so
    // the samples start at 28 + 18 = 46, where readVoiceChunk puts dataStart.
    QByteArray f(46, '\0');
    f.replace(0, 4, "RIFF");
    // The RIFF size counts all after its first 8 bytes, 46 - 8 = 38 plus the samples; the trailer
    // is left out.
    wire::put<uint32_t>(f, 4, 38 + samples.size());
    f.replace(8, 8, "WAVEfmt ");
    wire::put<uint32_t>(f, 16, 18);
    wire::put<uint16_t>(f, 20, 3);  // a tag the reply replaces with 1
    wire::put<uint16_t>(f, 22, 1);
    wire::put<uint32_t>(f, 24, 11025);
    wire::put<uint32_t>(f, 28, 22050);
    wire::put<uint16_t>(f, 32, 2);
    wire::put<uint16_t>(f, 34, 16);
    f.replace(38, 4, "data");
    wire::put<uint32_t>(f, 42, samples.size());
    const QString path = dir.filePath("m.wav");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(f + samples + trailer);
    return path;
}

}  // namespace

TEST(VoiceFile, ChunksReassembleTheSamplesExactly) {
    QTemporaryDir dir;
    QByteArray samples;
    for (int i = 0; i < 1000; ++i) {
        // The values wrap through char, so the bytes vary and a misplaced chunk breaks the
        // comparison.
        samples += char(i * 7);
    }
    const QString path = writeWav(dir, samples, "LIST????");  // a trailing chunk is not data
    QByteArray joined;
    bool end = false;
    // 1000 bytes in chunks of 300 take four reads, 300, 300, 300 and 100; the last sets
    // reachesEnd.
    for (qint64 off = 0; !end; off += 300) {
        const auto c = readVoiceChunk(path, off, 300);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->dataSize, 1000);
        EXPECT_EQ(wire::get<uint16_t>(c->format, 0), 1);
        EXPECT_EQ(c->format.size(), 18);
        joined += c->bytes;
        end = c->reachesEnd;
    }
    EXPECT_EQ(joined, samples);
}

TEST(VoiceFile, WholeMessageInOneChunkAndBadFiles) {
    QTemporaryDir dir;
    const QString path = writeWav(dir, QByteArray(10, 'a'));
    const auto all = readVoiceChunk(path, 0, 1 << 20);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->reachesEnd);
    EXPECT_EQ(all->bytes.size(), 10);
    // Offset 50 is clamped to the data size 10, so nothing remains.
    EXPECT_TRUE(readVoiceChunk(path, 50, 10)->bytes.isEmpty());  // past the end: nothing

    // At 30 bytes, 28 + 18 exceeds the file size and the layout check fails.
    QFile::resize(path, 30);
    EXPECT_FALSE(readVoiceChunk(path, 0, 10));
    EXPECT_FALSE(readVoiceChunk(dir.filePath("none.wav"), 0, 10));
}

// A FIFO under a message's name is refused at once: a read that waited for a writer would hold
// a reply worker for ever.
TEST(VoiceFile, AFifoIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("m.wav");
    ASSERT_TRUE(makeFifo(fifo));
    const auto read = readsWithoutWaiting(fifo, [&] { return readVoiceChunk(fifo, 0, 10); });
    ASSERT_TRUE(read) << "the read waited on the FIFO";
    EXPECT_FALSE(*read);
}

TEST(VoiceFile, BareNames) {
    for (const char* ok : {"Vm_1.wav", "сообщение.wav"}) {
        EXPECT_TRUE(isBareFileName(QString::fromUtf8(ok))) << ok;
    }
    for (const char* bad : {"", ".", "..", "../x.wav", "a/b", "a\\b", "x\ny"}) {
        EXPECT_FALSE(isBareFileName(QString::fromUtf8(bad))) << bad;
    }
}
