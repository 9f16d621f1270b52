// The editor on a real X display with a window manager that draws a title bar and borders
// (Xvfb and openbox, started by the test on a free display), on a 1024x700 screen at DejaVu
// Sans 12 pt, the smallest the editor is used on at that font. "Создать новое окно" opens a
// window with the frame of the one it was chosen in, title bar and borders included, however
// many times it is chosen; "Выделить участок" opens over its window. Pictures of the screen go
// to build/screens/sonalet_frames_*.png.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "command_line.h"
#include "fake_audio_devices.h"
#include "main_form.h"
#include "select_chunk_form.h"
#include "settings/ini_settings.h"
#include "test_support.h"
#include "text/qt_translations.h"
#include "widgets/layout_case_test_util.h"
#include "widgets/on_screen.h"
#include "widgets/x_display_test_util.h"

namespace sonalet::ui {
namespace {

using widgets::testing::managedFrame;
using widgets::testing::waitForManager;

void picture(const QString& what) {
    QDir().mkpath(QStringLiteral(SCREENS_DIR));
    widgets::testing::screenPicture().save(
        QDir(QStringLiteral(SCREENS_DIR))
            .filePath(QStringLiteral("sonalet_frames_%1_1024x700_12pt.png").arg(what)));
}

TEST(SonaletFrames, NewWindowsKeepTheFrameAndTheChunkDialogOpensOverItsWindow) {
    widgets::testing::XDisplay display(QSize(1024, 700));
    ASSERT_TRUE(display.ready()) << display.error().toStdString();
    display.useForApplication();
    static int argc = 1;
    static char name[] = "sonalet-frames-test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    installQtRussian(app);  // as sonalet does
    widgets::keepWindowsOnScreen(app);
    widgets::testing::DesktopFont font(12);
    ASSERT_TRUE(widgets::testing::DesktopFont::installed()) << "no DejaVu Sans (fonts-dejavu-core)";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniSettings settings(dir.filePath(QStringLiteral("Porterly Velmor.conf")));
    audio::testing::FakeDevices devices;
    const QString prompt = dir.filePath(QStringLiteral("prompt.wav"));
    fixture::writeBytes(prompt, fixture::wavFile(WaveFormatEx::pcmMono(11025, 8),
                                                 QByteArray(22050, char(128)), 18));
    QStringList started;
    // A window as the program opens it, from a command line.
    const auto open = [&](const QStringList& parameters) {
        TformMain::Options o;
        o.settings = &settings;
        o.commandLine = link::parseCommandLine(
            parameters, [](const QString& file) { return QFileInfo(file).isFile(); });
        o.devices = &devices;
        o.journalFolder = dir.path();
        o.startInstance = [&](const QStringList& p, QString*) {
            started = p;
            return true;
        };
        auto form = std::make_unique<TformMain>(o);
        form->start(QGuiApplication::primaryScreen()->availableGeometry());
        form->show();
        return form;
    };

    std::unique_ptr<TformMain> first = open({prompt});
    ASSERT_TRUE(waitForManager(*first));
    const QRect firstFrame = managedFrame(*first).frame();
    picture(QStringLiteral("first"));

    // "Создать новое окно" from the first window, and again from the window it opened.
    std::vector<std::unique_ptr<TformMain>> windows;
    TformMain* from = first.get();
    for (int i = 1; i <= 2; ++i) {
        started.clear();
        from->findChild<QAction*>(QStringLiteral("mnuNewEditor"))->trigger();
        ASSERT_FALSE(started.isEmpty());
        windows.push_back(open(started));
        from = windows.back().get();
        ASSERT_TRUE(waitForManager(*from));
        EXPECT_EQ(widgets::testing::sizeName(managedFrame(*from).frame().size()).toStdString(),
                  widgets::testing::sizeName(firstFrame.size()).toStdString())
            << "window " << i + 1 << " is not the size of the first";
        picture(QStringLiteral("new_%1").arg(i));
    }
    // "Выделить участок" over the last window, opened at the place the command line gave.
    TformMain* window = from;
    window->editor().loadWaveFile(prompt);
    window->activateWindow();
    ASSERT_TRUE(window->editor().document().hasSound());
    QRect dialogFrame;
    QTimer::singleShot(0, window, [&] {
        auto* dialog = window->formSelectChunk();
        if (dialog->isVisible() && waitForManager(*dialog)) {
            dialogFrame = managedFrame(*dialog).frame();
            picture(QStringLiteral("select_chunk"));
        }
        dialog->reject();
    });
    window->findChild<QAction*>(QStringLiteral("mnuSelectChunk"))->trigger();
    const QRect windowFrame = managedFrame(*window).frame();
    ASSERT_TRUE(dialogFrame.isValid()) << "the dialog never came up";
    EXPECT_TRUE(windowFrame.contains(dialogFrame.center()))
        << "the dialog's frame at " << dialogFrame.x() << "," << dialogFrame.y() << " "
        << dialogFrame.width() << "x" << dialogFrame.height() << " is not over its window at "
        << windowFrame.x() << "," << windowFrame.y() << " " << windowFrame.width() << "x"
        << windowFrame.height();
    windows.clear();
}

}  // namespace
}  // namespace sonalet::ui
