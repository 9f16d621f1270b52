/*
 * Tests readWaveFile and writeWaveFile on real files in a temporary folder. The fixture writes
 * each built byte image to a fresh name and counts how often the reader asks whether to open a
 * non-PCM file. The cases cover refusals and read errors with their exact reasons, finding the
 * data chunk past other chunks and across the reader's scan blocks, keeping whole samples only,
 * and name handling. Writes are read back byte for byte, and saves that fail are checked to leave
 * any earlier file unchanged with nothing beside it.
 */
#include "wav_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "files/file_size_limit_test_util.h"
#include "test_support.h"

using namespace sonalet;
using namespace sonalet::fixture;

namespace {

const WaveFormatEx kPrompt = WaveFormatEx::pcmMono(11025, 8);
const WaveFormatEx kWide = WaveFormatEx::pcmMono(44100, 16);

class WavFileTest : public ::testing::Test {
protected:
    // The counter gives each case its own file, f1.wav, f2.wav and so on, so no case reads
    // another's bytes.
    QString put(const QByteArray& bytes) {
        const QString path = dir.filePath(QString("f%1.wav").arg(++counter));
        writeBytes(path, bytes);
        return path;
    }
    WaveReadResult read(const QByteArray& bytes, bool openNonPcm = false) {
        // The lambda counts every question in asked and answers with openNonPcm; it is only called
        // during readWaveFile.
        return readWaveFile(put(bytes), [&] {
            ++asked;
            return openNonPcm;
        });
    }
    QTemporaryDir dir;
    int counter = 0;
    int asked = 0;
};

WaveFormatEx withChannels(WaveFormatEx f, uint16_t channels) {
    f.nChannels = channels;
    return f;
}

WaveFormatEx withAlign(WaveFormatEx f, uint16_t align) {
    f.nBlockAlign = align;
    return f;
}

WaveFormatEx withRate(WaveFormatEx f, uint32_t rate) {
    f.nSamplesPerSec = rate;
    return f;
}

// Alignment follows the bits, so the 24-bit case has the matching alignment 3 and is refused for
// its width alone.
WaveFormatEx withBits(WaveFormatEx f, uint16_t bits) {
    f.wBitsPerSample = bits;
    f.nBlockAlign = bits / 8;
    return f;
}

}  // namespace

TEST_F(WavFileTest, RefusesFilesItCannotHold) {
    const QByteArray good = wavFile(kPrompt, ramp8(100));
    // The copies break one tag each: RIFF at offset 0, WAVE at 8 and "fmt " at 12.
    QByteArray badRiff = good;
    badRiff.replace(0, 4, "RIFX");
    QByteArray badWave = good;
    badWave.replace(8, 4, "AVI ");
    QByteArray badFmt = good;
    badFmt.replace(12, 4, "junk");
    struct Case {
        const char* what;
        QByteArray bytes;
        WaveReadResult::Status expected;
        // Left empty for the refusals, which carry no reason.
        QString reason;  // of a read error: a line of its own under the message
    };
    // Numbers: a data size of 101 exceeds the 100 bytes present, 0xFFFFFFF0 is refused before any
    // allocation, and dropping the last byte leaves 99 of 100. The 56-byte file with "z" padding
    // has no tag. With "data" and 2 bytes after 36, the file is 42 bytes, below the header, so the
    // header read fails first. Past the 12-byte LIST chunk the tag sits at 48 in a 54-byte file;
    // 48 + 8 exceeds 54.
    const Case cases[] = {
        {"wrong RIFF tag", badRiff, WaveReadResult::Unsupported},
        {"wrong WAVE tag", badWave, WaveReadResult::Unsupported},
        {"wrong fmt tag", badFmt, WaveReadResult::Unsupported},
        {"stereo PCM", wavFile(withChannels(kWide, 2), QByteArray(400, 0)),
         WaveReadResult::Unsupported},
        {"zero block alignment", wavFile(withAlign(kPrompt, 0), ramp8(100)),
         WaveReadResult::Unsupported},
        {"alignment not matching the bits", wavFile(withAlign(kWide, 4), QByteArray(400, 0)),
         WaveReadResult::Unsupported},
        {"24-bit", wavFile(withBits(kWide, 24), QByteArray(300, 0)), WaveReadResult::Unsupported},
        {"a sample rate of 0", wavFile(withRate(kPrompt, 0), ramp8(100)),
         WaveReadResult::Unsupported},
        {"16-bit at a sample rate of 0", wavFile(withRate(kWide, 0), QByteArray(400, 0)),
         WaveReadResult::Unsupported},
        {"empty", {}, WaveReadResult::ReadError, "Файл пуст"},
        {"shorter than a header", good.left(45), WaveReadResult::ReadError,
         "Файл слишком короткий для файла WAV (45 байт)"},
        {"data size past the end", wavFile(kPrompt, ramp8(100), 16, {}, 101),
         WaveReadResult::ReadError, "Файл короче, чем сказано в его заголовке"},
        {"huge data size", wavFile(kPrompt, ramp8(100), 16, {}, 0xFFFFFFF0u),
         WaveReadResult::ReadError, "Файл короче, чем сказано в его заголовке"},
        {"truncated samples", good.left(good.size() - 1), WaveReadResult::ReadError,
         "Файл короче, чем сказано в его заголовке"},
        {"no data tag", good.left(36) + QByteArray(20, 'z'), WaveReadResult::ReadError,
         "В файле нет блока звуковых данных (\"data\")"},
        {"data tag without its size", good.left(36) + "data" + QByteArray(2, 0),
         WaveReadResult::ReadError, "Файл слишком короткий для файла WAV (42 байт)"},
        {"data tag without its size past a LIST chunk",
         wavFile(kPrompt, {}, 16, "LIST" + le32(4) + "INFO").left(48) + "data" + QByteArray(2, 0),
         WaveReadResult::ReadError, "Файл короче, чем сказано в его заголовке"},
    };
    for (const Case& c : cases) {
        const WaveReadResult r = read(c.bytes);
        EXPECT_EQ(r.status, c.expected) << c.what;
        EXPECT_TRUE(r.samples.isEmpty()) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
    // No case reaches the PCM question: each either has tag 1 or is refused earlier.
    EXPECT_EQ(asked, 0);
}

TEST_F(WavFileTest, FindsTheDataPastOtherChunksAndLongFormatRecords) {
    const QByteArray samples = ramp8(300, 7);
    // The fact chunk is 12 bytes and the LIST chunk 18, both skipped by the tag scan.
    const QByteArray fact = "fact" + le32(4) + le32(300);
    const QByteArray list = "LIST" + le32(10) + QByteArray("INFOabcdef");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"44-byte header", wavFile(kPrompt, samples, 16)},
        {"18-byte format", wavFile(kPrompt, samples, 18)},
        {"long format and fact chunk", wavFile(kPrompt, samples, 22, fact)},
        {"LIST chunk before the data", wavFile(kPrompt, samples, 16, list)},
    };
    for (const Case& c : cases) {
        const WaveReadResult r = read(c.bytes);
        ASSERT_EQ(r.status, WaveReadResult::Ok) << c.what;
        EXPECT_EQ(r.samples, samples) << c.what;
        EXPECT_EQ(r.header.DataSize, 300u) << c.what;
        // Read headers are rebuilt in the 46-byte layout, so RiffSize is 46 − 8 + 300 = 338
        // whatever the file held.
        EXPECT_EQ(r.header.RiffSize, 338u) << c.what;
        // FmtSize is always reset to 18, even for files with a 16- or 22-byte format chunk.
        EXPECT_EQ(r.header.FmtSize, 18u) << c.what;
        EXPECT_EQ(r.header.Format.nSamplesPerSec, 11025u) << c.what;
    }
}

TEST_F(WavFileTest, FindsADataTagThatStraddlesScanBlocks) {
    // A padding chunk long enough that "data" crosses the scanner's 1 MiB block edge.
    const int pad = (1 << 20) + 20 - 36 - 8 - 2;
    const QByteArray filler = "JUNK" + le32(pad) + QByteArray(pad, 'j');
    const WaveReadResult r = read(wavFile(kPrompt, ramp8(10), 16, filler));
    ASSERT_EQ(r.status, WaveReadResult::Ok);
    EXPECT_EQ(r.samples, ramp8(10));
}

TEST_F(WavFileTest, KeepsTheHeaderPaddingOfTheFile) {
    // With a 16-byte format chunk the two bytes at offset 36 are the start of "data".
    const WaveReadResult r = read(wavFile(kPrompt, ramp8(4), 16));
    ASSERT_EQ(r.status, WaveReadResult::Ok);
    // cbSize is taken from bytes 36 and 37, "d" (0x64) low and "a" (0x61) high.
    EXPECT_EQ(r.header.Format.cbSize, 0x6164);  // "da"
}

TEST_F(WavFileTest, AsksBeforeOpeningANonPcmFile) {
    WaveFormatEx adpcm = kPrompt;
    adpcm.wFormatTag = 2;
    const QByteArray bytes = wavFile(adpcm, ramp8(50));
    // Declining and accepting ask once each, hence asked is 2, and the accepted header is
    // rewritten as PCM.
    EXPECT_EQ(read(bytes, false).status, WaveReadResult::Declined);
    const WaveReadResult yes = read(bytes, true);
    ASSERT_EQ(yes.status, WaveReadResult::Ok);
    EXPECT_EQ(yes.header.Format.wFormatTag, 1);
    EXPECT_EQ(asked, 2);
}

TEST_F(WavFileTest, KeepsWholeSamplesOnly) {
    // At 16 bits the alignment is 2: 101 − 101 % 2 = 100 bytes are kept.
    const WaveReadResult r = read(wavFile(kWide, ramp8(101)));
    ASSERT_EQ(r.status, WaveReadResult::Ok);
    EXPECT_EQ(r.samples, ramp8(100));
    EXPECT_EQ(r.header.DataSize, 100u);
}

// A missing file is not found; a folder is there, and is said to be no file.
TEST_F(WavFileTest, NamesThatAreMissingEmptyOrAFolder) {
    EXPECT_EQ(readWaveFile("   ", {}).status, WaveReadResult::NoName);
    writeBytes(dir.filePath("plain.wav"), "RIFF");
    // Using a regular file as a folder fails with ENOTDIR, which counts as not found like a
    // missing file.
    for (const QString& name : {dir.filePath("none.wav"), dir.filePath("plain.wav/x.wav")}) {
        const WaveReadResult missing = readWaveFile(" " + name + " ", {});
        EXPECT_EQ(missing.status, WaveReadResult::NotFound) << name.toStdString();
        EXPECT_EQ(missing.trimmedName, name);
    }
    const WaveReadResult folder = readWaveFile(dir.path(), {});
    EXPECT_EQ(folder.status, WaveReadResult::ReadError);
    EXPECT_EQ(folder.reason, "Это не обычный файл, а папка");
}

TEST_F(WavFileTest, WritesTheEditorsHeaderAndReadsItBack) {
    WaveFormatEx f = kWide;
    // A nonzero cbSize checks that the writer stores 0 in its place.
    f.cbSize = 0x6164;
    const QByteArray samples = samples16({1, -2, 300, -32768});
    const QString path = dir.filePath("out.wav");
    ASSERT_TRUE(writeWaveFile(path, f, samples.constData(), samples.size()));
    const QByteArray file = readBytes(path);
    // A 46-byte header plus four 16-bit samples.
    ASSERT_EQ(file.size(), 46 + 8);
    const TWaveHeader h = TWaveHeader::fromBytes(file.constData());
    WaveFormatEx expected = f;
    expected.cbSize = 0;
    EXPECT_EQ(h, TWaveHeader::forData(expected, 8));
    EXPECT_EQ(file.mid(46), samples);
    EXPECT_EQ(readWaveFile(path, {}).samples, samples);
}

TEST_F(WavFileTest, AFailedWriteReportsItAndLeavesNoFile) {
    QString error;
    const QString path = dir.filePath("missing/folder/out.wav");
    EXPECT_FALSE(writeWaveFile(path, kPrompt, "ab", 2, &error));
    // The missing parent folders give the system's ENOENT text, and no file appears.
    EXPECT_EQ(error, qt_error_string(ENOENT));
    EXPECT_FALSE(QFile::exists(path));
}

// A prompt of 9,000 samples saved over its earlier 8,046-byte file on a disk that fills up
// part way (at once, and past the earlier file's length): the save says why, and the earlier
// file is byte for byte as it was, with nothing left beside it.
TEST_F(WavFileTest, ASaveCutShortLeavesTheEarlierFileAsItWas) {
    const QString path = dir.filePath("prompt.wav");
    ASSERT_TRUE(writeWaveFile(path, kPrompt, ramp8(8000).constData(), 8000));
    const QByteArray earlier = readBytes(path);
    // 46 header bytes plus 8000 samples.
    ASSERT_EQ(earlier.size(), 8046);
    const QByteArray longer = ramp8(9000, 7);
    // A limit of 16 fails inside the header; 8046 lets the new 9046-byte file pass the earlier
    // file's length before failing.
    for (const rlim_t limit : {rlim_t(16), rlim_t(8046)}) {
        SCOPED_TRACE(limit);
        QString error;
        bool saved = true;
        {
            // The limit ends with this scope, so the checks below read without it.
            FileSizeLimit full(limit);
            saved = writeWaveFile(path, kPrompt, longer.constData(), longer.size(), &error);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, qt_error_string(EFBIG));
        EXPECT_EQ(readBytes(path), earlier);
        // No temporary or partial file may remain beside the earlier one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"prompt.wav"});
    }
}
