/*
 * Writes variants of the editor's header to a temporary file and checks what CheckWaveFormat
 * reports for each. The variants are built with TWaveHeader::forData, then single fields are
 * overwritten at their byte offsets. A second test passes names that are not regular files: a
 * missing file, a folder, an empty name and a FIFO. Each must read as absent, and none may wait on
 * the FIFO.
 */
#include "wave/check_wave_format.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/fifo_test_util.h"
#include "wave/wave_header.h"
#include "wire/byte_io.h"

namespace {

// A prompt file's first bytes: the editor's 46-byte header and a few samples.
QByteArray promptFile(const WaveFormatEx& f) {
    // DataSize 4 matches the four appended bytes, and 0x80 is the middle value of unsigned 8-bit
    // PCM.
    return TWaveHeader::forData(f, 4).toBytes() + QByteArray(4, '\x80');
}

// Overwrites exactly as many bytes as it is given, so the file keeps its length; `b` is taken by
// value, so `good` stays intact for the following cases.
QByteArray patched(QByteArray b, int offset, const QByteArray& bytes) {
    b.replace(offset, bytes.size(), bytes);
    return b;
}

QByteArray u16(uint16_t v) {
    QByteArray b(2, '\0');
    wire::writeLE<uint16_t>(b.data(), v);
    return b;
}

}  // namespace

TEST(CheckWaveFormat, AcceptsOnlyPcmMono11025Hz8BitWithTheMarkers) {
    const WaveFormatEx prompt = WaveFormatEx::pcmMono(11025, 8);
    const QByteArray good = promptFile(prompt);
    // The common 44-byte header: a 16-byte format chunk, "data" at 36.
    QByteArray short44 = good.left(36) + "data" + QByteArray(4, '\0') + QByteArray(4, '\x80');
    struct Case {
        const char* what;
        QByteArray bytes;
        bool bad;
    };
    // In the 44-byte case, bytes 36 and 37, where cbSize sits, hold the start of "data"; the check
    // never reads cbSize, so the file passes. 37 bytes is one short of the 38 the check reads, so
    // that file is bad.
    const Case cases[] = {
        {"the editor's header", good, false},
        {"a 44-byte header", short44, false},
        {"a wrong byte rate", patched(good, 28, QByteArray(4, '\x07')), false},
        {"16 bits", promptFile(WaveFormatEx::pcmMono(11025, 16)), true},
        {"22050 Hz", promptFile(WaveFormatEx::pcmMono(22050, 8)), true},
        {"a sample rate of 0", patched(good, 24, QByteArray(4, '\0')), true},
        {"two channels", patched(good, 22, u16(2)), true},
        {"not PCM", patched(good, 20, u16(2)), true},
        {"no RIFF", patched(good, 0, "RIFX"), true},
        {"no WAVE", patched(good, 8, "AVI "), true},
        {"no fmt", patched(good, 12, "junk"), true},
        {"37 bytes", good.left(37), true},
        {"38 bytes, the format record whole", good.left(38), false},
        {"empty", QByteArray(), true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses this path; Truncate keeps a shorter case from inheriting the tail of a
        // longer one.
        const QString path = dir.filePath("p.wav");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Primed opposite to the expected answer, so the case fails unless the check writes `bad`.
        bool bad = !c.bad;
        EXPECT_TRUE(wave::CheckWaveFormat(path, bad));
        EXPECT_EQ(bad, c.bad);
    }
}

// What is no regular file is no prompt file, and a FIFO is never waited on.
TEST(CheckWaveFormat, AMissingFileOrOneThatIsNoRegularFileIsNotABadFormat) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.wav");
    ASSERT_TRUE(makeFifo(fifo));
    for (const QString& name : {dir.filePath("gone.wav"), dir.path(), QString(), fifo}) {
        // Every name runs inside readsWithoutWaiting, not only the FIFO; going by the assertion
        // below, an empty result means the call waited.
        const auto checked = readsWithoutWaiting(fifo, [&] {
            bool bad = true;
            return std::pair{wave::CheckWaveFormat(name, bad), bad};
        });
        ASSERT_TRUE(checked) << qPrintable(name) << ": the check waited on the FIFO";
        EXPECT_FALSE(checked->first) << qPrintable(name);
        EXPECT_FALSE(checked->second) << qPrintable(name);
    }
}
