/*
 * Tests of SoundEditor driven through FakeUi, whose answers, chosen save name and clipboard each
 * test sets before the command runs, and whose recorded messages and question counts the test
 * reads afterwards. Each test gets a fresh temporary folder: sound files are written into it with
 * the fixture helpers and loaded, and the editor's journal store is made there too. Checks go
 * through the document bytes and header, the journal's undo and redo state, the saved files read
 * back and the last message shown. Several tests run commands in a fixed order, because undo, redo
 * and the save question depend on what the journal holds at that moment.
 */
#include "sound_editor.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "amplitude.h"
#include "clip_payload.h"
#include "files/fifo_test_util.h"
#include "files/file_size_limit_test_util.h"
#include "messages.h"
#include "test_support.h"

using namespace sonalet;
using namespace sonalet::fixture;

namespace {

// The prompt format isPromptFormat describes; kWide differs only in its 16-bit samples, so a
// sample is two bytes.
const WaveFormatEx kPrompt = WaveFormatEx::pcmMono(11025, 8);
const WaveFormatEx kWide = WaveFormatEx::pcmMono(11025, 16);

class SoundEditorTest : public ::testing::Test {
protected:
    // Returns the full path so the test can load the file or read it back after a save.
    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }
    // Loads a sound from a new file and checks it opened.
    void open(const WaveFormatEx& f, const QByteArray& samples, const QString& name = "a.wav") {
        // A format chunk of 18 gives a 46-byte header before the samples (8,000 samples make an
        // 8,046-byte file below). ASSERT_TRUE here ends only this helper, not the calling test.
        ASSERT_TRUE(editor.loadWaveFile(put(name, wavFile(f, samples, 18))));
    }
    const QByteArray& data() const { return editor.document().data(); }
    // The cursor is set first and then the selection; a selection whose first and last sample are
    // the same is treated in these tests as no selection.
    void select(qint64 first, qint64 last) {
        editor.document().setCursor(first);
        editor.document().setSelection(first, last);
    }

    // The declaration order matters: the editor is built last, from the fake UI and the folder's
    // path.
    QTemporaryDir dir;
    FakeUi ui;
    SoundEditor editor{ui, dir.path()};
};

}  // namespace

// Each refused file must leave the 100-byte sound and its file name untouched, whatever the reason
// for the refusal.
TEST_F(SoundEditorTest, ARefusedFileLeavesTheOpenSoundAsItWas) {
    open(kPrompt, ramp8(100));
    const QString loaded = editor.soundFileName();
    WaveFormatEx stereo = kWide;
    stereo.nChannels = 2;
    const QByteArray good = wavFile(kPrompt, ramp8(50));
    struct Case {
        QString name;
        QByteArray bytes;
        QString message;
        MsgKind kind;
    };
    // A stereo header is refused as a format, a file 10 bytes shorter than its header says and an
    // empty file as read errors.
    const Case cases[] = {
        {"stereo.wav", wavFile(stereo, QByteArray(40, 0)), msg::kUnsupportedFormat,
         MsgKind::Warning},
        {"short.wav", good.left(good.size() - 10),
         msg::readFailed(dir.filePath("short.wav"), "Файл короче, чем сказано в его заголовке"),
         MsgKind::Error},
        {"empty.wav", {}, msg::readFailed(dir.filePath("empty.wav"), "Файл пуст"), MsgKind::Error},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(editor.loadWaveFile(put(c.name, c.bytes)));
        EXPECT_EQ(ui.lastMessage(), c.message);
        EXPECT_EQ(ui.messages.back().second, c.kind);
        EXPECT_EQ(data(), ramp8(100));
        EXPECT_EQ(editor.soundFileName(), loaded);
    }
    EXPECT_FALSE(editor.loadWaveFile(dir.filePath("gone.wav")));
    EXPECT_EQ(ui.lastMessage(), msg::fileNotFound(dir.filePath("gone.wav")));
    // A folder is there: it is said to be no file, not to be missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    EXPECT_FALSE(editor.loadWaveFile(dir.filePath("folder.wav")));
    EXPECT_EQ(ui.lastMessage(),
              msg::readFailed(dir.filePath("folder.wav"), "Это не обычный файл, а папка"));
    EXPECT_EQ(data(), ramp8(100));

    // A format tag other than PCM is opened only when the user agrees through openUnknown, and the
    // loaded sound then carries tag 1.
    WaveFormatEx adpcm = kPrompt;
    adpcm.wFormatTag = 2;
    const QString other = put("adpcm.wav", wavFile(adpcm, ramp8(20)));
    ui.openUnknown = false;
    EXPECT_FALSE(editor.loadWaveFile(other));
    EXPECT_EQ(data(), ramp8(100));
    ui.openUnknown = true;
    EXPECT_TRUE(editor.loadWaveFile(other));
    EXPECT_EQ(editor.document().format().wFormatTag, 1);
    EXPECT_EQ(data(), ramp8(20));
}

// A FIFO given to open (a person's mistake) is refused at once with what it is, never waited
// on; the open sound stays.
TEST_F(SoundEditorTest, AFifoIsRefusedAtOnce) {
    open(kPrompt, ramp8(100));
    const QString fifo = dir.filePath("fifo.wav");
    ASSERT_TRUE(makeFifo(fifo));
    // The result is empty when the load blocked on the FIFO; otherwise it holds what loadWaveFile
    // returned.
    const auto loaded = readsWithoutWaiting(fifo, [&] { return editor.loadWaveFile(fifo); });
    ASSERT_TRUE(loaded) << "the open waited on the FIFO";
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(ui.lastMessage(),
              "Ошибка чтения файла \"" + fifo + "\"\rЭто не обычный файл, а канал (FIFO)");
    EXPECT_EQ(ui.messages.back().second, MsgKind::Error);
    EXPECT_EQ(data(), ramp8(100));
}

// The file's format chunk is 16 bytes and a LIST chunk follows, so the format read from it has a
// nonzero cbSize.
TEST_F(SoundEditorTest, SaveRewritesTheHeaderAndEmptiesTheJournal) {
    const QByteArray list = "LIST" + le32(4) + QByteArray("INFO");
    const QString path = put("long.wav", wavFile(kPrompt, ramp8(100), 16, list));
    ASSERT_TRUE(editor.loadWaveFile(path));
    EXPECT_EQ(editor.document().format().cbSize, 0x494C);  // "LI" at offset 36
    select(0, 9);
    editor.removeChunk();
    ASSERT_TRUE(editor.isModified());

    ASSERT_TRUE(editor.saveWaveFile(false));
    EXPECT_EQ(ui.convertAsked, 0);  // already the prompt format
    EXPECT_FALSE(editor.isModified());
    EXPECT_FALSE(editor.canRedo());
    const QByteArray file = readBytes(path);
    // Removing samples 0 to 9 leaves 90; the rewritten file is a plain 46-byte header plus those
    // 90 bytes, so the LIST chunk is gone and cbSize is back to 0.
    ASSERT_EQ(file.size(), 46 + 90);
    EXPECT_EQ(TWaveHeader::fromBytes(file.constData()), TWaveHeader::forData(kPrompt, 90));
    EXPECT_EQ(file.mid(46), ramp8(90, 10));
    EXPECT_EQ(editor.document().format().cbSize, 0);
}

// Saving into a folder that does not exist fails with ENOENT; the journal stays so the sound still
// counts as modified, and the handler is not called.
TEST_F(SoundEditorTest, AFailedSaveKeepsTheJournalAndHandsNothingBack) {
    open(kPrompt, ramp8(10));
    select(2, 3);
    editor.removeChunk();
    QStringList handedBack;
    editor.setSavedAsHandler([&](const QString& name) { handedBack << name; });

    ui.saveName = dir.filePath("missing/x.wav");
    EXPECT_FALSE(editor.saveWaveFileAs());
    EXPECT_EQ(ui.lastMessage(), "Ошибка записи файла\r" + qt_error_string(ENOENT));
    EXPECT_TRUE(editor.isModified());
    EXPECT_TRUE(handedBack.isEmpty());

    ui.saveName = dir.filePath("ok.wav");
    EXPECT_TRUE(editor.saveWaveFileAs());
    // The handler receives the full path, which also becomes the editor's file name.
    EXPECT_EQ(handedBack, QStringList{dir.filePath("ok.wav")});
    EXPECT_EQ(editor.soundFileName(), dir.filePath("ok.wav"));
    EXPECT_FALSE(editor.isModified());
}

// A prompt of 9,000 samples saved over its earlier 8,046-byte file on a disk that fills up:
// the box says why, the earlier file is as it was, and the sound stays unsaved.
TEST_F(SoundEditorTest, ASaveOnAFullDiskSaysWhyAndKeepsTheEarlierFile) {
    // 8,000 one-byte samples plus the 46-byte header make 8,046 bytes.
    const QString earlier = put("prompt.wav", wavFile(kPrompt, ramp8(8000), 18));
    const QByteArray before = readBytes(earlier);
    ASSERT_EQ(before.size(), 8046);
    ASSERT_TRUE(editor.loadWaveFile(earlier));
    // A recording of 1,000 samples more at its end.
    const QByteArray more = ramp8(1000, 3);
    // Offset 8,000 is the end of the sound, so the whole block grows it to 9,000 samples.
    ASSERT_TRUE(editor.overwriteAndExtend(editor.newChangeGroup(), 8000, more.constData(),
                                          more.size(), kPrompt));
    ASSERT_EQ(editor.document().dataSize(), 9000);
    ASSERT_TRUE(editor.isModified());
    bool saved = true;
    {
        // The size limit lives only in this scope, so the file reads below run without it.
        FileSizeLimit full(4096);
        saved = editor.saveWaveFile(false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ui.lastMessage(), "Ошибка записи файла\r" + qt_error_string(EFBIG));
    EXPECT_EQ(ui.messages.back().second, MsgKind::Error);
    EXPECT_EQ(readBytes(earlier), before);
    EXPECT_TRUE(editor.isModified());
}

// Only a 16-bit mono sound is converted to the prompt format; refusing the question writes the
// file in its own format.
TEST_F(SoundEditorTest, SavingAnotherFormatAsksAndConvertsOnlySixteenBits) {
    const std::vector<int16_t> wide = {-256, 0, 512, 32767};
    open(kWide, samples16(wide), "w.wav");
    ui.convertAnswer = false;
    ASSERT_TRUE(editor.saveWaveFile(false));
    EXPECT_EQ(ui.convertAsked, 1);
    EXPECT_EQ(TWaveHeader::fromBytes(readBytes(dir.filePath("w.wav")).constData()).Format, kWide);

    // An effect makes the sound modified again, so the next save asks once more.
    select(0, 1);
    editor.removeDcOffset();
    ASSERT_TRUE(editor.isModified());
    ui.convertAnswer = true;
    ASSERT_TRUE(editor.saveWaveFile(false));
    const QByteArray file = readBytes(dir.filePath("w.wav"));
    EXPECT_EQ(TWaveHeader::fromBytes(file.constData()).Format, kPrompt);
    // Four 16-bit samples become four bytes after conversion: 46 + 4.
    EXPECT_EQ(file.size(), 46 + 4);
    EXPECT_FALSE(editor.isModified());

    // An 8-bit sound at another rate is asked about but written unchanged; once
    // the box is ticked nobody asks again.
    open(WaveFormatEx::pcmMono(22050, 8), ramp8(8), "r.wav");
    ui.tickDontShow = true;
    ASSERT_TRUE(editor.saveWaveFile(false));
    // The third question is the one for r.wav; ticking the box turns showFormatWarning off, so the
    // next save asks nothing.
    EXPECT_EQ(ui.convertAsked, 3);
    EXPECT_FALSE(editor.showFormatWarning());
    EXPECT_EQ(
        TWaveHeader::fromBytes(readBytes(dir.filePath("r.wav")).constData()).Format.nSamplesPerSec,
        22050u);
    ASSERT_TRUE(editor.saveWaveFile(false));
    EXPECT_EQ(ui.convertAsked, 3);
}

// Saving the selection writes a new file and does not change the editor's own file name.
TEST_F(SoundEditorTest, SaveSelectionWritesOnlyTheSelectedSamples) {
    open(kWide, samples16({1, 2, 3, 4, 5}));
    ui.saveName = dir.filePath("part.wav");
    // A one-sample selection counts as none, so no file is written.
    select(2, 2);
    editor.saveSelection();
    EXPECT_FALSE(QFile::exists(ui.saveName));
    select(1, 3);
    editor.saveSelection();
    const QByteArray file = readBytes(ui.saveName);
    // Samples 1 to 3 of a 16-bit sound are 6 bytes.
    EXPECT_EQ(TWaveHeader::fromBytes(file.constData()), TWaveHeader::forData(kWide, 6));
    EXPECT_EQ(file.mid(46), samples16({2, 3, 4}));
    EXPECT_EQ(editor.soundFileName(), dir.filePath("a.wav"));
}

// Samples 10 to 19 are ten bytes; the clipboard holds a header for them followed by those bytes
// from offset 46.
TEST_F(SoundEditorTest, CutUndoAndRedoRestoreTheExactBytes) {
    open(kPrompt, ramp8(100));
    select(10, 19);
    editor.cutChunk();
    ASSERT_TRUE(ui.clipboard);
    const clip::Decoded clip = clip::decode(*ui.clipboard);
    EXPECT_EQ(clip.header, TWaveHeader::forData(editor.document().format(), 10));
    EXPECT_EQ(ui.clipboard->mid(46), ramp8(10, 10));
    const QByteArray cut = ramp8(10) + ramp8(80, 20);
    EXPECT_EQ(data(), cut);
    EXPECT_EQ(editor.document().header().DataSize, 90u);
    // After the cut the cursor sits on sample 9, just before where the cut began.
    EXPECT_EQ(editor.document().cursorPos(), 9);

    // Undo restores the bytes and the selection; with nothing left to undo the sound is no longer
    // modified.
    editor.undo();
    EXPECT_EQ(data(), ramp8(100));
    EXPECT_EQ(editor.document().selStart(), 10);
    EXPECT_EQ(editor.document().selEnd(), 19);
    EXPECT_FALSE(editor.isModified());
    editor.redo();
    EXPECT_EQ(data(), cut);
    EXPECT_TRUE(editor.isModified());

    select(0, 4);
    editor.removeChunk();
    EXPECT_EQ(editor.document().cursorPos(), 0);
    EXPECT_EQ(data(), ramp8(5, 5) + ramp8(80, 20));
}

// Copying samples 1 to 2 and pasting with the cursor on sample 3 inserts them before it.
TEST_F(SoundEditorTest, PasteInsertsAtTheCursorAndIsUndone) {
    open(kWide, samples16({1, 2, 3, 4}));
    select(1, 2);
    editor.copyChunk();
    select(3, 3);
    editor.pasteChunk();
    EXPECT_EQ(data(), samples16({1, 2, 3, 2, 3, 4}));
    EXPECT_EQ(editor.document().cursorPos(), 3);
    // RiffSize is the file size less 8: a 46-byte header plus 12 data bytes is 58, less 8 is 50.
    EXPECT_EQ(editor.document().header().RiffSize, 12u + 38u);

    editor.undo();
    EXPECT_EQ(data(), samples16({1, 2, 3, 4}));
    EXPECT_FALSE(editor.canUndo());
    editor.redo();
    EXPECT_EQ(data(), samples16({1, 2, 3, 2, 3, 4}));

    // Cut, undo, then paste elsewhere: the redo tail is gone.
    select(0, 1);
    editor.cutChunk();
    editor.undo();
    ASSERT_TRUE(editor.canRedo());
    editor.pasteChunk();
    EXPECT_FALSE(editor.canRedo());
}

// Paste refuses a clipboard whose sample size differs, but a format differing only in cbSize is
// accepted and inserted at the cursor.
TEST_F(SoundEditorTest, PasteComparesTheSampleFormatOnly) {
    open(kPrompt, ramp8(4));
    ui.clipboard = clip::encode(kWide, "abcd", 4);
    editor.pasteChunk();
    EXPECT_EQ(ui.lastMessage(), msg::kDataMismatch);
    EXPECT_EQ(data(), ramp8(4));

    WaveFormatEx padded = kPrompt;
    padded.cbSize = 22;
    ui.clipboard = clip::encode(padded, "xy", 2);
    editor.pasteChunk();
    EXPECT_EQ(data(), QByteArray("xy") + ramp8(4));

    // 45 bytes are shorter than the 46-byte header, so no sound is found.
    ui.clipboard = QByteArray(45, 'r');
    editor.pasteChunk();
    EXPECT_EQ(ui.lastMessage(), msg::kNoSoundOnClipboard);
    EXPECT_EQ(ui.messages.back().second, MsgKind::Warning);
}

// With no sound open, the pasted sound takes the clipboard's format, cbSize included.
TEST_F(SoundEditorTest, PasteIntoAnEmptyEditorTakesTheClipboardFormat) {
    WaveFormatEx odd = kWide;
    odd.cbSize = 5;
    QByteArray payload = clip::encode(odd, "abcdefgh", 8);
    // Eight data bytes less three leave five; with two-byte samples only the four bytes of whole
    // samples are kept, and the header is rebuilt for 4 bytes, 2 samples.
    payload.chop(3);  // shorter than its DataSize, and not whole samples
    ui.clipboard = payload;
    editor.pasteChunk();
    ASSERT_TRUE(editor.document().hasSound());
    EXPECT_EQ(data(), "abcd");
    EXPECT_EQ(editor.document().header(), TWaveHeader::forData(odd, 4));
    EXPECT_EQ(editor.document().sampleCount(), 2);
    editor.undo();
    EXPECT_FALSE(editor.document().hasSound());

    // A header that describes samples the editor cannot hold is refused.
    WaveFormatEx broken = kWide;
    // A zero block alignment gives no sample size, so the paste fails and the editor stays empty.
    broken.nBlockAlign = 0;
    ui.clipboard = clip::encode(broken, "abcd", 4);
    editor.pasteChunk();
    EXPECT_EQ(ui.lastMessage(), msg::kPasteFailed);
    EXPECT_FALSE(editor.document().hasSound());
}

// Clearing leaves an all-zero header; its undo brings back the header built for the 6 data bytes.
TEST_F(SoundEditorTest, ClearAndCutOfEverythingAreUndoneWithTheirFormat) {
    open(kWide, samples16({7, 8, 9}));
    editor.clearAll();
    EXPECT_FALSE(editor.document().hasSound());
    EXPECT_TRUE(editor.document().header().isZero());
    EXPECT_TRUE(editor.isModified());
    editor.undo();
    EXPECT_EQ(data(), samples16({7, 8, 9}));
    EXPECT_EQ(editor.document().header(), TWaveHeader::forData(kWide, 6));

    // Cutting all three samples also empties the sound, and its undo restores the 16-bit format.
    select(0, 2);
    editor.cutChunk();
    EXPECT_FALSE(editor.document().hasSound());
    editor.undo();
    EXPECT_EQ(data(), samples16({7, 8, 9}));
    EXPECT_EQ(editor.document().format(), kWide);
}

TEST_F(SoundEditorTest, EffectsAreUndoneAndRedoneByteForByte) {
    // The values run from -950 to 1,050, a sound with a DC offset of 50, so level and normalize
    // change it.
    std::vector<int16_t> values;
    for (int i = 0; i < 3000; ++i) {
        values.push_back(static_cast<int16_t>((i * 37) % 2001 - 1000 + 50));
    }
    const QByteArray original = samples16(values);
    open(kWide, original);

    ui.level = LevelChoice{amp::gainFromDb(3), true};
    editor.changeLevel();
    const QByteArray leveled = data();
    ASSERT_NE(leveled, original);
    // Two rounds check that undo and redo can be repeated and give the same bytes each time.
    for (int round = 0; round < 2; ++round) {
        editor.undo();
        EXPECT_EQ(data(), original);
        editor.redo();
        EXPECT_EQ(data(), leveled);
    }
    // Without a selection the effect covers the whole sound, and all 3,000 samples are selected
    // afterwards.
    EXPECT_EQ(editor.document().selStart(), 0);
    EXPECT_EQ(editor.document().selEnd(), 2999);

    NormalizeChoice rms;
    rms.rms = true;
    ui.normalizeWith = rms;
    editor.normalize();
    const QByteArray normalized = data();
    editor.undo();
    EXPECT_EQ(data(), leveled);
    editor.redo();
    EXPECT_EQ(data(), normalized);

    // Only the selection is touched.
    select(10, 19);
    ui.normalizeWith = NormalizeChoice{};
    editor.normalize();
    EXPECT_EQ(data().left(20), normalized.left(20));
    EXPECT_NE(data().mid(20, 20), normalized.mid(20, 20));
    EXPECT_EQ(data().mid(40), normalized.mid(40));
}

TEST_F(SoundEditorTest, EffectsThatChangeNothingLeaveNoEntry) {
    // Byte 128 is silence in unsigned 8-bit samples.
    open(kPrompt, QByteArray(2000, static_cast<char>(128)));
    // An empty level choice stands for the user cancelling the dialog.
    ui.level.reset();
    editor.changeLevel();  // "Отмена"
    EXPECT_FALSE(editor.isModified());

    ui.normalizeWith = NormalizeChoice{};
    editor.normalize();  // peak of silence
    EXPECT_FALSE(editor.isModified());
    EXPECT_TRUE(ui.messages.empty());

    NormalizeChoice rms;
    rms.rms = true;
    rms.removeDc = true;
    ui.normalizeWith = rms;
    // RMS normalising with DC removal on these 1,500 samples is refused with a message naming the
    // count, and leaves the bytes and journal as they were.
    select(0, 1499);
    editor.normalize();
    EXPECT_EQ(ui.lastMessage(), msg::tooFewSamples(1500));
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(data(), QByteArray(2000, static_cast<char>(128)));
}

// The removal and its undo leave a redo entry, which the conversion drops together with the undo
// entries.
TEST_F(SoundEditorTest, ConversionRoundTripsAndCannotBeUndone) {
    open(kPrompt, ramp8(256));
    select(0, 9);
    editor.removeChunk();
    editor.undo();
    editor.convertSampleSize();
    EXPECT_EQ(editor.document().format(), kWide);
    // 256 one-byte samples become 256 two-byte samples, 512 bytes; converting back yields the
    // original bytes.
    EXPECT_EQ(editor.document().header().DataSize, 512u);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.canRedo());
    editor.convertSampleSize();
    EXPECT_EQ(editor.document().format(), kPrompt);
    EXPECT_EQ(data(), ramp8(256));
}

TEST_F(SoundEditorTest, ACommandWhoseEntryCannotBeStoredIsNotMade) {
    // The journal folder does not exist, so no store file can be made for the cut's bytes.
    SoundEditor broken(ui, dir.filePath("no/such/folder"));
    const QString path = put("b.wav", wavFile(kPrompt, ramp8(50)));
    ASSERT_TRUE(broken.loadWaveFile(path));
    broken.document().setSelection(5, 9);
    broken.cutChunk();
    EXPECT_EQ(ui.messages.back().second, MsgKind::Error);
    EXPECT_EQ(broken.document().data(), ramp8(50));
    EXPECT_FALSE(broken.isModified());
    // The file changed since it was read cannot keep the old bytes either.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    broken.removeDcOffset();
    EXPECT_EQ(broken.document().data(), ramp8(50));
}

// Normalising the sound as opened keeps no copy of it: the file gives the old bytes
// back, also when it is gone by then; after a save the saved file does the same.
TEST_F(SoundEditorTest, AnEffectOnTheSoundAsOpenedIsUndoneFromTheFile) {
    QByteArray original(3000, '\0');
    for (int i = 0; i < original.size(); ++i) {
        original[i] = static_cast<char>(100 + i % 56);  // quiet: normalising raises it
    }
    open(kPrompt, original);
    ui.normalizeWith = NormalizeChoice{};
    editor.normalize();
    const QByteArray normalized = data();
    ASSERT_NE(normalized, original);
    // One entry, marked InSource, and no store file name: the old bytes are kept by reference to
    // the file as opened.
    ASSERT_EQ(editor.journal().entries().size(), 1u);
    EXPECT_TRUE(editor.journal().entries()[0].InSource);
    EXPECT_TRUE(editor.journal().storeFileName().isEmpty());

    QFile::remove(dir.filePath("a.wav"));
    editor.undo();
    EXPECT_EQ(data(), original);
    editor.redo();
    EXPECT_EQ(data(), normalized);
    editor.undo();
    EXPECT_EQ(data(), original);

    editor.redo();
    // After the save the journal is empty, so the level change that follows is again the only
    // entry and again refers to a file.
    ASSERT_TRUE(editor.saveWaveFile(true));
    ui.level = LevelChoice{amp::gainFromDb(-6), false};
    editor.changeLevel();
    ASSERT_EQ(editor.journal().entries().size(), 1u);
    EXPECT_TRUE(editor.journal().entries()[0].InSource);
    editor.undo();
    EXPECT_EQ(data(), normalized);
}

// While the audio is busy, cut, conversion and paste do nothing; the still empty clipboard shows
// the cut did not even copy.
TEST_F(SoundEditorTest, PlaybackBlocksEditingButNotCopying) {
    open(kPrompt, ramp8(20));
    select(0, 4);
    editor.setAudioIdle(false);
    editor.cutChunk();
    editor.convertSampleSize();
    editor.pasteChunk();
    EXPECT_EQ(data(), ramp8(20));
    EXPECT_FALSE(ui.clipboard);
    editor.copyChunk();
    EXPECT_TRUE(ui.clipboard);
}

// Cancel keeps the sound and makes confirmClose return false.
TEST_F(SoundEditorTest, TheSaveQuestionGuardsOpenNewAndClose) {
    open(kPrompt, ramp8(20));
    select(0, 4);
    editor.removeChunk();
    ui.saveChangesAnswer = Answer::Cancel;
    editor.newSound();
    EXPECT_TRUE(editor.document().hasSound());
    EXPECT_FALSE(editor.confirmClose());

    ui.saveChangesAnswer = Answer::Yes;
    // Yes saves the file first: removing samples 0 to 4 left the 15 samples starting at 5.
    editor.newSound();
    EXPECT_FALSE(editor.document().hasSound());
    EXPECT_TRUE(editor.soundFileName().isEmpty());
    EXPECT_EQ(readBytes(dir.filePath("a.wav")).mid(46), ramp8(15, 5));
    EXPECT_TRUE(editor.confirmClose());
    // Three questions: the cancelled new, the cancelled close and the accepted new; after that
    // save nothing is modified, so the last close asks nothing.
    EXPECT_EQ(ui.saveChangesAsked, 3);
}

// A save that fails after a Yes keeps the changed sound, and confirmClose then returns false.
TEST_F(SoundEditorTest, AFailedSaveKeepsTheChangedSound) {
    open(kPrompt, ramp8(20));
    select(0, 4);
    editor.removeChunk();
    // The file's place is taken by a folder, so the save cannot write it.
    ASSERT_TRUE(QFile::remove(dir.filePath("a.wav")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("a.wav"));
    ui.saveChangesAnswer = Answer::Yes;
    editor.newSound();
    EXPECT_EQ(data(), ramp8(15, 5));
    EXPECT_TRUE(editor.isModified());
    EXPECT_FALSE(editor.confirmClose());

    // With every sample removed there is nothing to write and nothing to lose.
    editor.clearAll();
    ASSERT_TRUE(editor.isModified());
    EXPECT_TRUE(editor.confirmClose());
}

TEST(SoundProperties, DurationText) {
    // 716,846 samples at 11,025 Hz are 65 s and 221 samples, about 20 ms: 0:1:5.020.
    EXPECT_EQ(formatDuration(716846, 11025), "0:1:5.020");
    // 3,725 s is 1 h 2 min 5 s, and 4,000 samples at 8,000 Hz add 0.5 s.
    EXPECT_EQ(formatDuration(8000 * 3725 + 4000, 8000), "1:2:5.500");
    // A rate of 0 gives zero time rather than a division by zero.
    EXPECT_EQ(formatDuration(0, 0), "0:0:0.000");
}

TEST_F(SoundEditorTest, ARecordingOverwritesExtendsAndIsUndoneWhole) {
    struct Case {
        const char* what;
        int soundBytes;     // 0: an empty editor
        qint64 start;       // byte where the recording begins
        int blocks;         // of 7 bytes each
        int expectEntries;  // overwrite and/or insertion
    };
    // 10 + 21 stays inside 100 bytes, one overwrite; 90 + 28 overwrites 10 and grows by 18; 99 +
    // 21 overwrites 1 and grows by 20; an empty editor only grows, by 35.
    const Case cases[] = {
        {"inside the sound", 100, 10, 3, 1},
        {"from the middle past the end", 100, 90, 4, 2},
        {"from the last sample", 100, 99, 3, 2},
        {"into an empty editor", 0, 0, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.soundBytes > 0) {
            open(kPrompt, ramp8(c.soundBytes), QStringLiteral("%1.wav").arg(c.what));
        } else {
            editor.newSound();
        }
        const QByteArray before = data();
        // The recording runs while the audio is busy, which overwriteAndExtend allows.
        editor.setAudioIdle(false);
        const int32_t group = editor.newChangeGroup();
        QByteArray expected = before;
        for (int b = 0; b < c.blocks; ++b) {
            const QByteArray block(7, static_cast<char>(200 + b));
            const qint64 at = c.start + 7 * b;
            ASSERT_TRUE(
                editor.overwriteAndExtend(group, at, block.constData(), block.size(), kPrompt));
            // The expected bytes are built by splicing each block in at its offset, past the end
            // where needed.
            expected = expected.left(at) + block + expected.mid(at + block.size());
        }
        editor.setAudioIdle(true);
        EXPECT_EQ(data(), expected);
        EXPECT_EQ(editor.document().header().DataSize, static_cast<uint32_t>(expected.size()));
        EXPECT_EQ(editor.journal().entries().size(), static_cast<size_t>(c.expectEntries));
        editor.undo();
        EXPECT_EQ(data(), before);
        // One undo takes back every block of the group, so nothing is left to undo.
        EXPECT_FALSE(editor.canUndo());
        editor.redo();
        EXPECT_EQ(data(), expected);
        editor.undo();
        EXPECT_EQ(data(), before);
    }
    // A write that would leave a gap after the end is refused.
    open(kPrompt, ramp8(10));
    const char byte = 1;
    // Offset 10 would be the end of a 10-byte sound; 11 leaves a one-byte gap and is refused.
    EXPECT_FALSE(editor.overwriteAndExtend(editor.newChangeGroup(), 11, &byte, 1, kPrompt));
    EXPECT_EQ(data(), ramp8(10));
}

TEST_F(SoundEditorTest, EveryChangeOfTheSamplesIsReported) {
    std::vector<SampleChange> seen;
    editor.document().setChangeListener([&](const SampleChange& c) { seen.push_back(c); });
    auto expectOnly = [&](SampleChange::Kind kind, qint64 offset, qint64 count) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, kind);
        // Replaced and Reset carry no range, so only their kind is checked.
        if (kind != SampleChange::Replaced && kind != SampleChange::Reset) {
            EXPECT_EQ(seen[0].offset, offset);
            EXPECT_EQ(seen[0].count, count);
        }
        seen.clear();
    };
    open(kWide, samples16(std::vector<int16_t>(3000, 100)));
    expectOnly(SampleChange::Reset, 0, 0);
    select(10, 19);
    editor.cutChunk();
    // Samples 10 to 19 of a 16-bit sound are 20 bytes from byte 20.
    expectOnly(SampleChange::Removed, 20, 20);
    editor.undo();
    expectOnly(SampleChange::Inserted, 20, 20);
    editor.pasteChunk();
    // Undo put the cursor back at sample 10, so the paste lands at byte 20 again.
    expectOnly(SampleChange::Inserted, 20, 20);
    select(5, 9);
    ui.level = LevelChoice{2, false};
    editor.changeLevel();
    expectOnly(SampleChange::Overwritten, 10, 10);
    editor.undo();
    expectOnly(SampleChange::Overwritten, 10, 10);
    // A one-sample selection is none, so normalize covers the whole sound: 3,000 samples plus the
    // 10 pasted, 6,020 bytes.
    select(0, 0);
    NormalizeChoice rms;
    rms.rms = true;
    ui.normalizeWith = rms;
    editor.normalize();
    expectOnly(SampleChange::Overwritten, 0, 6020);
    editor.convertSampleSize();
    // Conversion reports a replacement of all samples, and clearing and its undo report a reset.
    expectOnly(SampleChange::Replaced, 0, 0);
    editor.clearAll();
    expectOnly(SampleChange::Reset, 0, 0);
    editor.undo();
    expectOnly(SampleChange::Reset, 0, 0);
}
