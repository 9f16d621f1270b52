/*
 * Tests that drive the editor's main window as a user would, through the MainFormTest fixture.
 * Each test builds the window with make, optionally from a link::CommandLine naming a prompt
 * written into the test folder. It then acts through keys, mouse drags and actions looked up by
 * object name, and reads the result from the SoundEditor's document, the WaveView, the transport
 * and status labels found by object name. Audio goes through fake devices the test can feed or
 * fail. Message boxes and dialogs are answered by a scripted user whose boxes() records each text
 * it saw.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "fake_audio_devices.h"
#include "files/fifo_test_util.h"
#include "link/prompt_handback.h"
#include "message_box.h"
#include "messages.h"
#include "test_support.h"
#include "testing/gui_testing.h"
#include "testing/main_form_fixture.h"
#include "waveform_widget.h"
#include "widgets/shown_text_test_util.h"

using namespace sonalet;
using namespace sonalet::ui;
using audio::AudioState;

TEST_F(MainFormTest, ShowsASoundAtTwoZoomLevelsWithASelection) {
    link::CommandLine cl;
    cl.fileName = writePrompt("приветствие.wav");
    make(cl);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sonalet 1.0 [приветствие.wav]"));
    // The whole prompt fits: the first level whose view is longer than the sound.
    const int fit = form->waveView().fitZoomLevel();
    EXPECT_EQ(form->waveView().zoomLevel(), fit);
    // 27562 samples at 11025 per second is 2.49995 s, and stViewEnd below shows 2.499, so view
    // times are cut to three places rather than rounded.
    EXPECT_EQ(form->waveView().viewEnd(), 27562);
    drag(200, 420);
    EXPECT_TRUE(doc().hasSelection());
    // The drag's end points map to samples through the view, so the selection is checked against
    // sampleAt rather than fixed numbers that would change with the zoom level.
    EXPECT_EQ(doc().selStart(), form->waveView().sampleAt(200));
    EXPECT_EQ(doc().selEnd(), form->waveView().sampleAt(420));
    EXPECT_TRUE(action("mnuCut")->isEnabled());
    EXPECT_TRUE(action("mnuLooped")->isEnabled());
    EXPECT_EQ(text("StatusFormat"), QStringLiteral(" 11025, 8 бит, Моно"));
    EXPECT_EQ(text("stViewBegin"), QStringLiteral("0.000"));
    EXPECT_EQ(text("stViewEnd"), QStringLiteral("2.499"));
    uitest::saveScreen(form.get(), QStringLiteral("sonalet_main_whole_sound"));

    // Zoomed in three levels around the selection, shown in samples.
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Plus, Qt::KeypadModifier);
    }
    // Each keypad plus steps one level down from the fit level, so three presses leave the view at
    // fit - 3.
    EXPECT_EQ(form->waveView().zoomLevel(), fit - 3);
    action("pmnuSamples")->trigger();
    EXPECT_TRUE(action("pmnuSamples")->isChecked());
    EXPECT_FALSE(action("pmnuTime")->isChecked());
    // The scroll bar's value is taken as a sample position: setting it to 300 before the selection
    // makes viewStart follow exactly.
    form->findChild<QScrollBar*>(QStringLiteral("sbarHor"))
        ->setValue(static_cast<int>(doc().selStart() - 300));
    EXPECT_EQ(form->waveView().viewStart(), doc().selStart() - 300);
    EXPECT_EQ(text("stSelBegin"), QString::number(doc().selStart()));
    EXPECT_EQ(text("StatusZoom"), QStringLiteral(" Масштаб ") + view::zoomLabel(fit - 3));
    uitest::saveScreen(form.get(), QStringLiteral("sonalet_main_zoomed_selection"));
}

TEST_F(MainFormTest, KeysMoveSelectCopyPasteAndUndo) {
    link::CommandLine cl;
    cl.fileName = writePrompt("a.wav", fixture::ramp8(3000));
    make(cl);
    // A fixed zoom level keeps the Shift+Right steps at one sample each, which the selection from
    // 100 to 102 below relies on.
    form->waveView().applyZoom(4);
    doc().setCursor(100);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(doc().selStart(), 100);
    EXPECT_EQ(doc().selEnd(), 102);
    EXPECT_EQ(text("stSelLen"), QStringLiteral("0.000"));  // three samples: 0.27 ms
    key(Qt::Key_Insert, Qt::ControlModifier);              // copy
    EXPECT_TRUE(action("mnuInsert")->isEnabled());
    key(Qt::Key_Delete, Qt::ShiftModifier);  // cut
    // Cutting the three selected samples takes 3000 down to 2997.
    EXPECT_EQ(doc().sampleCount(), 2997);
    EXPECT_TRUE(form->windowTitle().endsWith(QLatin1Char('*')));
    key(Qt::Key_End);
    // With 2997 samples, End leaves the cursor on the last index, 2996.
    EXPECT_EQ(doc().cursorPos(), 2996);
    key(Qt::Key_Insert, Qt::ShiftModifier);  // paste at the cursor
    EXPECT_EQ(doc().sampleCount(), 3000);
    // The pasted three samples sit at 2996 to 2998 and equal ramp8(3, 100), the same values that
    // were cut from position 100.
    EXPECT_EQ(doc().data().mid(2996, 3), fixture::ramp8(3, 100));
    action("mnuUnDo")->trigger();
    // Two undos reverse the paste and the cut. The copy made no step, so the data is the original
    // ramp again, the title drops its '*', and only redo is left enabled.
    action("mnuUnDo")->trigger();
    EXPECT_EQ(doc().data(), fixture::ramp8(3000));
    EXPECT_FALSE(form->windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_FALSE(action("mnuUnDo")->isEnabled());
    EXPECT_TRUE(action("mnuReDo")->isEnabled());
}

TEST_F(MainFormTest, PlaybackHandsSpaceOverAndStopReturnsTheCursor) {
    link::CommandLine cl;
    cl.fileName = writePrompt("a.wav");
    make(cl);
    doc().setCursor(5000);
    key(Qt::Key_Space);
    ASSERT_EQ(form->transport().state(), AudioState::Playing);
    // While playing, Space moves from Play to Pause, so the same key both starts and pauses.
    EXPECT_TRUE(action("mnuPlay")->shortcut().isEmpty());
    EXPECT_EQ(action("mnuPause")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(action("mnuStop")->isEnabled());
    EXPECT_FALSE(form->findChild<QToolButton*>(QStringLiteral("btnRecord"))->isEnabled());
    // Editing waits while the sound plays.
    action("mnuClear")->trigger();
    EXPECT_TRUE(doc().hasSound());
    // The fake output reports 11025 samples played. The tick moves the cursor from 5000 to 16025,
    // shown as 16025 / 11025 = 1.4535 s, that is "1.453".
    devices.lastOutput->played = 11025;
    form->transport().tick();
    EXPECT_EQ(doc().cursorPos(), 16025);
    EXPECT_EQ(text("stSelBegin"), QStringLiteral("1.453"));
    key(Qt::Key_Space);  // pauses
    EXPECT_EQ(form->transport().state(), AudioState::Paused);
    action("mnuStop")->trigger();
    EXPECT_EQ(form->transport().state(), AudioState::Idle);
    // Stop brings the cursor back to 5000, where playback started, not to where it had reached.
    EXPECT_EQ(doc().cursorPos(), 5000);
    EXPECT_EQ(action("mnuPlay")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_FALSE(action("mnuStop")->isEnabled());

    // With no output device that opens, Space reports kPlaybackFailed in a box and the transport
    // stays Idle.
    devices.outputsOpen = false;
    user.answerBox(QStringLiteral("ОК"));
    key(Qt::Key_Space);
    ASSERT_TRUE(uitest::waitUntil([&] { return user.idle(); }));
    EXPECT_EQ(user.boxes(), QStringList{audio::kPlaybackFailed});
    EXPECT_EQ(form->transport().state(), AudioState::Idle);
}

TEST_F(MainFormTest, ARecordingIntoAnEmptyEditorIsUndoneInOneStep) {
    make();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sonalet 1.0 "));
    // The bit depth is chosen before recording, and the recorded sound takes it: 8-bit mono at
    // 11025.
    action("mnu8bits")->trigger();
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(form->transport().state(), AudioState::Recording);
    EXPECT_EQ(action("mnuStop")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_FALSE(action("mnuPlay")->isEnabled());
    for (int i = 0; i < 5; ++i) {
        devices.lastInput->feed(promptSamples().mid(i * 2048, 2048));
    }
    // Each feed appends its samples at once, so five blocks of 2048 give 10240 samples while still
    // recording.
    EXPECT_EQ(doc().sampleCount(), 5 * 2048);
    EXPECT_EQ(doc().format(), WaveFormatEx::pcmMono(11025, 8));
    key(Qt::Key_Space);  // stops
    EXPECT_EQ(form->transport().state(), AudioState::Idle);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sonalet 1.0 *"));
    uitest::saveScreen(form.get(), QStringLiteral("sonalet_main_recorded"));
    // One undo removes the whole recording and returns the editor to no sound with an unmarked
    // title.
    action("mnuUnDo")->trigger();
    EXPECT_FALSE(doc().hasSound());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sonalet 1.0 "));
}

TEST_F(MainFormTest, SaveAsHandsTheNameBackOnlyAfterItWasWritten) {
    // The console, played by this test: it takes one message and acknowledges it.
    QLocalServer console;
    ASSERT_TRUE(console.listen(dir.filePath("console")));
    std::vector<handback::Message> got;
    QObject::connect(&console, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = console.nextPendingConnection();
        QObject::connect(s, &QLocalSocket::readyRead, [&, s] {
            handback::Message m;
            qsizetype used = 0;
            // A message is taken only when a whole one decodes from what has arrived, up to 1 MiB
            // peeked. Partial data stays unread for the next readyRead, and each full message gets
            // one kAck byte back.
            if (handback::decode(s->peek(1 << 20), &m, &used) == handback::Decode::Ok) {
                s->readAll();
                got.push_back(m);
                s->write(QByteArray(1, handback::kAck));
                s->flush();
            }
        });
    });
    link::CommandLine cl;
    cl.consoleServer = console.fullServerName();
    cl.fileName = writePrompt("menu.wav");
    // type, cmd and row come back unchanged in the handed-back message, next to the saved file's
    // name.
    cl.type = 1;
    cl.cmd = 3;
    cl.row = 2;
    make(cl);

    // A write that fails says so and hands nothing back.
    saveName = dir.filePath("no such folder/new.wav");
    user.answerBox(QStringLiteral("ОК"));
    action("mnuSaveAs")->trigger();
    ASSERT_TRUE(uitest::waitUntil([&] { return user.idle(); }));
    EXPECT_EQ(user.boxes(), QStringList{"Ошибка записи файла\n" + qt_error_string(ENOENT)});
    EXPECT_TRUE(got.empty());
    // Nothing was written, so nothing is sent and lastHandBack keeps its NoConsole start value.
    EXPECT_EQ(form->lastHandBack(), link::HandBack::NoConsole);

    saveName = dir.filePath("мой ответ.wav");
    action("mnuSaveAs")->trigger();
    // The save completes only after the console's acknowledgement, so the message is already
    // counted when trigger returns.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (handback::Message{1, 3, 2, saveName}));
    EXPECT_EQ(form->lastHandBack(), link::HandBack::Acknowledged);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sonalet 1.0 [мой ответ.wav]"));
    // The window is enabled again after the hand-back has been acknowledged.
    EXPECT_TRUE(form->isEnabled());

    // "Сохранить" never hands a name back.
    action("mnuSave")->trigger();
    EXPECT_EQ(got.size(), 1u);
}

// The open and save dialogs are Russian to their file lists: a folder's "Тип" is "Папка".
TEST_F(MainFormTest, TheFileDialogsNameAFoldersType) {
    // With fileDialogs set, the real Qt file dialogs are shown instead of the fixture's fixed
    // names.
    fileDialogs = true;
    link::CommandLine cl;
    cl.fileName = writePrompt("a.wav");
    make(cl);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Подсказки")));
    for (const char* command : {"mnuLoad", "mnuSaveAs"}) {
        SCOPED_TRACE(command);
        QString header;
        QString type;
        user.add([&](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            if (!dlg) {
                return false;
            }
            dlg->setDirectory(dir.path());
            dlg->setViewMode(QFileDialog::Detail);
            auto* files = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
            const QAbstractItemModel* m = files ? files->model() : nullptr;
            for (int row = 0; m && row < m->rowCount(files->rootIndex()); ++row) {
                const QModelIndex name = m->index(row, 0, files->rootIndex());
                if (name.data().toString() == QStringLiteral("Подсказки")) {
                    // Column 2 of the dialog's detail view is the type column. Both its header and
                    // the folder's entry are read there.
                    header = m->headerData(2, Qt::Horizontal).toString();
                    type = name.siblingAtColumn(2).data().toString();
                    uitest::saveScreen(dlg, QStringLiteral("sonalet_") + command);
                    dlg->reject();
                    return true;
                }
            }
            return false;  // still reading the folder: looked at again a moment later
        });
        action(command)->trigger();
        ASSERT_TRUE(uitest::waitUntil([&] { return user.idle(); }));
        EXPECT_EQ(header, QStringLiteral("Тип"));
        EXPECT_EQ(type, QStringLiteral("Папка"));
    }
}

TEST_F(MainFormTest, ClosingAsksOnlyWhenChangedAndKeepsThePlace) {
    link::CommandLine cl;
    cl.fileName = writePrompt("a.wav");
    make(cl);
    form->move(40, 30);
    // The place is written to settings on every close, changed or not, so SonaletLast_Left matches
    // the frame's left edge.
    form->close();  // unchanged: no question
    EXPECT_TRUE(user.boxes().isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(settings->contains("SonaletLast_Width"));
    EXPECT_EQ(settings->value("SonaletLast_Left").toInt(), form->frameGeometry().left());

    form->show();
    drag(10, 60);
    action("mnuDeleteChunk")->trigger();
    ASSERT_TRUE(form->editor().isModified());
    // Cancel keeps the window open with its changes. Only the second answer, No, lets it close
    // without saving.
    user.answerBox(QStringLiteral("Отмена"));
    form->close();
    EXPECT_TRUE(form->isVisible());
    user.answerBox(QStringLiteral("Нет"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    // Two boxes, one for each close of the changed sound, and the first is the save-changes
    // question.
    EXPECT_EQ(user.boxes().size(), 2);
    EXPECT_EQ(user.boxes()[0], ui::screenText(msg::kSaveChangesQuestion));
}

TEST_F(MainFormTest, ANewWindowOpensOffsetAndAFailedStartIsReported) {
    make();
    form->move(100, 50);
    // Events are pumped so that frameGeometry reflects the move before it is used to build the new
    // window's parameters.
    uitest::pump(20);
    const QRect frame = form->frameGeometry();
    action("mnuNewEditor")->trigger();
    // The parameters passed to startInstance are those that newWindowParameters derives from this
    // window's frame.
    EXPECT_EQ(started, link::newWindowParameters(frame));
    // A non-empty startError makes the start fail, and its text is appended to the start-error
    // message.
    startError = QStringLiteral("No such file or directory");
    user.answerBox(QStringLiteral("ОК"));
    action("mnuNewEditor")->trigger();
    ASSERT_TRUE(uitest::waitUntil([&] { return user.idle(); }));
    EXPECT_EQ(user.boxes(),
              QStringList{QStringLiteral(
                  "Ошибка запуска экземпляра Редактора!\nNo such file or directory")});
}

// A file's name that looks like markup is shown as typed in the message that it is missing.
TEST_F(MainFormTest, AMissingFileIsNamedAsTyped) {
    make();
    for (const QString& name : widgets::testing::kMarkupNames) {
        SCOPED_TRACE(name.toStdString());
        openName = dir.filePath(name + QStringLiteral(".wav"));
        const qsizetype seen = user.boxes().size();
        action("mnuLoad")->trigger();
        // The test waits for the box count to grow, so each name's message is checked separately
        // from the ones before.
        ASSERT_TRUE(uitest::waitUntil([&] { return user.boxes().size() > seen; }));
        EXPECT_EQ(user.boxes().last(), msg::fileNotFound(openName));
    }
}

// Settings the editor cannot read (a FIFO under their name, which their reading never waits on)
// are said when it starts, on its defaults.
TEST_F(MainFormTest, SettingsItCannotReadAreSaidAtStart) {
    const QString path = dir.filePath("Porterly Velmor.conf");
    ASSERT_TRUE(makeFifo(path));
    const auto read =
        readsWithoutWaiting(path, [&] { return std::make_shared<IniSettings>(path); });
    // The read runs under readsWithoutWaiting, so a read that blocked on the FIFO fails here
    // instead of hanging the test.
    ASSERT_TRUE(read) << "reading the settings waited on the FIFO";
    settings = std::make_unique<IniSettings>(**read);
    make();
    // Joining with '|' makes the check exact: any further box at start would add a separator and
    // fail the match.
    EXPECT_EQ(user.boxes().join('|').toStdString(),
              ui::screenText(settingsNotReadText(path, "Это не обычный файл, а канал (FIFO)"))
                  .toStdString());
}
