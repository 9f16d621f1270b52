/*
 * Exercises Transport against FakeDevices, whose outputs the tests pull bytes from, set a played
 * count on and fire onFinished or onFailed through, and whose inputs the tests feed bytes into.
 * Each test loads ramp8 samples into a real SoundEditor working in a temporary directory. The
 * tests then check the state, the editor's busy flag, the cursor, the messages shown, and the
 * resulting document data, including undo.
 */
#include "transport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "fake_audio_devices.h"
#include "test_support.h"

using namespace sonalet;
using namespace sonalet::audio;
using namespace sonalet::audio::testing;
using sonalet::fixture::FakeUi;
using sonalet::fixture::ramp8;

namespace {

class TransportTest : public ::testing::Test {
protected:
    void open(const QByteArray& samples, const WaveFormatEx& f = WaveFormatEx::pcmMono(11025, 8)) {
        editor.document().load(TWaveHeader::forData(f, 0), samples);
    }
    SoundDocument& doc() { return editor.document(); }

    QTemporaryDir dir;
    FakeUi ui;
    // Members are built in order: the editor needs ui and dir, and the transport needs the editor,
    // ui and devices.
    SoundEditor editor{ui, dir.path()};
    FakeDevices devices;
    Transport transport{editor, ui, devices};
    int changes = 0;
};

}  // namespace

TEST_F(TransportTest, PlaysTheSelectionOrFromTheCursor) {
    open(ramp8(200));
    struct Case {
        const char* what;
        int64_t cursor, selStart, selEnd;
        bool plays;
        int64_t start, length;
    };
    // A selection with equal ends plays like no selection, from the cursor. 20..29 plays 10
    // samples, so the selection end is inclusive.
    const Case cases[] = {
        {"from the cursor", 50, 50, 50, true, 50, 150},
        {"the selection", 10, 20, 29, true, 20, 10},
        {"cursor on the last sample", 199, 199, 199, false, 0, 0},
        {"a selection with the cursor on the last sample", 199, 100, 199, true, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that a case which plays nothing can be seen creating no output.
        devices.lastOutput = nullptr;
        doc().setCursor(c.cursor);
        doc().setSelection(c.selStart, c.selEnd);
        transport.startPlay();
        if (!c.plays) {
            EXPECT_EQ(devices.lastOutput, nullptr);
            EXPECT_EQ(transport.state(), AudioState::Idle);
            continue;
        }
        ASSERT_NE(devices.lastOutput, nullptr);
        EXPECT_EQ(transport.state(), AudioState::Playing);
        EXPECT_FALSE(editor.isAudioIdle());
        EXPECT_EQ(devices.lastOutput->pull(1000), ramp8(c.length, c.start));
        EXPECT_EQ(devices.lastOutput->format, doc().format());
        EXPECT_EQ(transport.playStartSample(), c.start);
        // Stop returns the cursor to where playing began.
        doc().setCursor(180);
        transport.stop();
        EXPECT_EQ(transport.state(), AudioState::Idle);
        EXPECT_TRUE(editor.isAudioIdle());
        EXPECT_EQ(doc().cursorPos(), c.start);
        EXPECT_TRUE(devices.lastOutput != nullptr);
    }
}

TEST_F(TransportTest, TheEndOfARangeThatDoesNotLoopStops) {
    open(ramp8(100));
    doc().setCursor(40);
    transport.onStateChanged = [this] { ++changes; };
    transport.startPlay();
    FakeOutput* out = devices.lastOutput;
    // Pulls all 60 samples from 40 to the end, then finishes as a real device would.
    out->pull(60);
    out->onFinished();
    EXPECT_EQ(transport.state(), AudioState::Idle);
    EXPECT_TRUE(out->stopped);
    EXPECT_EQ(doc().cursorPos(), 40);
    // One change for starting and one for stopping.
    EXPECT_EQ(changes, 2);
}

TEST_F(TransportTest, ALoopedSelectionPlaysRoundUntilLoopingIsSwitchedOff) {
    open(ramp8(100));
    EXPECT_EQ(transport.loopMode(), LoopMode::Unavailable);
    transport.toggleLoop();  // nothing without a selection
    EXPECT_EQ(transport.loopMode(), LoopMode::Unavailable);
    doc().setSelection(10, 19);
    transport.selectionChanged(true);
    EXPECT_EQ(transport.loopMode(), LoopMode::NotLooped);
    transport.toggleLoop();
    EXPECT_EQ(transport.loopMode(), LoopMode::Looped);
    transport.startPlay();
    FakeOutput* out = devices.lastOutput;
    // With the 10-sample selection 10..19, 25 samples are two full passes and half of a third.
    EXPECT_EQ(out->pull(25), ramp8(10, 10) + ramp8(10, 10) + ramp8(5, 10));
    transport.toggleLoop();
    // With looping off, only the rest of the current pass follows: samples 15 to 19.
    EXPECT_EQ(out->pull(25), ramp8(5, 15));
    transport.selectionChanged(false);
    EXPECT_EQ(transport.loopMode(), LoopMode::Unavailable);
}

TEST_F(TransportTest, TheCursorFollowsThePlayingPosition) {
    open(ramp8(1000));
    doc().setSelection(100, 199);
    transport.startPlay();
    std::vector<int64_t> seen;
    transport.onPlayPosition = [&](int64_t c) { seen.push_back(c); };
    FakeOutput* out = devices.lastOutput;
    for (int64_t played : {int64_t{0}, int64_t{37}, int64_t{100}, int64_t{250}, int64_t{-1}}) {
        out->played = played;
        transport.tick();
    }
    // For the 100-sample range from 100: 37 played gives 137, 100 wraps to 100, 250 gives 150, and
    // -1 gives the start.
    EXPECT_EQ(seen, (std::vector<int64_t>{100, 137, 100, 150, 100}));
}

TEST_F(TransportTest, PauseResumeAndVolume) {
    open(ramp8(1000));
    // 32768 / 65535 is just over 0.5.
    transport.setVolumeBar(-32768);
    transport.startPlay();
    FakeOutput* out = devices.lastOutput;
    EXPECT_NEAR(out->volume, 0.5, 0.001);
    transport.pauseResume();
    EXPECT_EQ(transport.state(), AudioState::Paused);
    EXPECT_TRUE(out->suspended);
    transport.startPlay();  // "Прослушать" resumes a pause
    EXPECT_EQ(transport.state(), AudioState::Playing);
    EXPECT_FALSE(out->suspended);
    transport.setVolumeBar(0);
    EXPECT_EQ(out->volume, 0);
    transport.toggleRecord();  // not while playing
    EXPECT_EQ(devices.lastInput, nullptr);
}

TEST_F(TransportTest, AFailedDeviceLeavesTheEditorStoppedWithAMessage) {
    open(ramp8(1000));
    devices.outputsOpen = false;
    transport.startPlay();
    EXPECT_EQ(transport.state(), AudioState::Idle);
    EXPECT_TRUE(editor.isAudioIdle());
    EXPECT_EQ(ui.lastMessage(), kPlaybackFailed);

    devices.outputsOpen = true;
    transport.startPlay();
    // A device failing in the middle of playing stops the transport.
    devices.lastOutput->onFailed();
    EXPECT_EQ(transport.state(), AudioState::Idle);
    EXPECT_TRUE(editor.isAudioIdle());
    ui.messages.clear();

    devices.inputsOpen = false;
    transport.toggleRecord();
    EXPECT_EQ(transport.state(), AudioState::Idle);
    EXPECT_EQ(ui.lastMessage(), kRecordingFailed);

    devices.inputsOpen = true;
    transport.toggleRecord();
    EXPECT_EQ(transport.state(), AudioState::Recording);
    devices.lastInput->onFailed();
    EXPECT_EQ(transport.state(), AudioState::Idle);
    EXPECT_TRUE(editor.isAudioIdle());
    // One message for the input that failed to open and one for the input that failed while
    // recording; the playback messages were cleared.
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(TransportTest, RecordingIntoAnEmptyEditorMakesAPromptSound) {
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        editor.newSound();
        transport.setRecordBits(bits);
        std::vector<std::pair<int64_t, bool>> blocks;
        transport.onRecorded = [&](int64_t cursor, bool first) {
            blocks.emplace_back(cursor, first);
        };
        transport.toggleRecord();
        FakeInput* in = devices.lastInput;
        EXPECT_EQ(in->format, WaveFormatEx::pcmMono(11025, static_cast<uint16_t>(bits)));
        // recordBlockBytes at 11025 Hz gives 2048 samples, which is 4096 bytes at 16 bits.
        const int block = 2048 * bits / 8;
        in->feed(QByteArray(block + 100, '\x11'));  // one block and the start of the next
        // After the first feed, one block is written and 100 bytes wait. This feed makes block +
        // 100 pending, so the next block written is 100 bytes of 0x11 and block - 100 bytes of
        // 0x22. The last 100 bytes are left pending, and the stop drops them.
        in->feed(QByteArray(block, '\x22'));
        transport.toggleRecord();  // the part of the third block is not kept
        EXPECT_TRUE(in->stopped);
        EXPECT_EQ(doc().format(), WaveFormatEx::pcmMono(11025, static_cast<uint16_t>(bits)));
        EXPECT_EQ(doc().data(), QByteArray(block + 100, '\x11') + QByteArray(block - 100, '\x22'));
        // The cursor is reported in samples, after each 2048-sample block; only the first block
        // created the sound.
        EXPECT_EQ(blocks, (std::vector<std::pair<int64_t, bool>>{{2048, true}, {4096, false}}));
        EXPECT_EQ(doc().cursorPos(), 0);
        editor.undo();
        EXPECT_FALSE(doc().hasSound());
    }
}

TEST_F(TransportTest, RecordingInsideASoundOverwritesExtendsAndUndoesInOneStep) {
    // 22050 Hz 16-bit: the sound's own format and blocks of 3072 samples.
    const WaveFormatEx f = WaveFormatEx::pcmMono(22050, 16);
    const QByteArray before = ramp8(8000);
    open(before, f);
    doc().setCursor(3000);
    doc().setSelection(10, 20);
    transport.toggleRecord();
    FakeInput* in = devices.lastInput;
    EXPECT_EQ(in->format, f);
    // At 22050 Hz a tenth is 2205, and 2205 >> 10 is 2, so a block is 3 × 1024 samples of 2 bytes
    // each.
    const int block = 3072 * 2;
    in->feed(QByteArray(2 * block, '\x55'));
    transport.stop();
    // Cursor 3000 is byte 6000. The two blocks overwrite the last 2000 bytes and extend the sound
    // past its 8000 bytes.
    QByteArray expected = before.left(6000) + QByteArray(2 * block, '\x55');
    EXPECT_EQ(doc().data(), expected);
    EXPECT_EQ(doc().cursorPos(), 3000);
    // Recording leaves the selection as it was.
    EXPECT_EQ(doc().selStart(), 10);
    EXPECT_EQ(doc().selEnd(), 20);
    editor.undo();
    EXPECT_EQ(doc().data(), before);
    EXPECT_FALSE(editor.canUndo());
}

TEST(TransportBlocks, ANextMultipleOf1024SamplesAboveATenthOfASecond) {
    // 11025 Hz gives 1102, so 2 × 1024 samples. 44100 Hz gives 4410, so 5 × 1024 samples, twice
    // that at 2 bytes. 8000 Hz gives 800, so 1024 samples.
    EXPECT_EQ(Transport::recordBlockBytes(11025, 1), 2048);
    EXPECT_EQ(Transport::recordBlockBytes(44100, 1), 5120);
    EXPECT_EQ(Transport::recordBlockBytes(44100, 2), 10240);
    EXPECT_EQ(Transport::recordBlockBytes(8000, 1), 1024);
    EXPECT_EQ(Transport::recordBlockBytes(10240, 2), 4096);  // 1024 exactly: the next one
}
