#pragma once
// The editor's main window on fake audio devices, in a folder of its own, with a
// spoken-like prompt to open and helpers that work the waveform as a user does.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "fake_audio_devices.h"
#include "main_form.h"
#include "test_support.h"
#include "testing/gui_testing.h"
#include "waveform_widget.h"

namespace sonalet::ui {

// Two and a half seconds of a spoken-like prompt: syllables of a few tones.
inline QByteArray promptSamples() {
    const int n = 27563;
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) {
        const double t = i / 11025.0;
        const double syllable = std::max(0.0, std::sin(t * M_PI * 3.2));
        const double v =
            syllable * syllable *
            (0.55 * std::sin(2 * M_PI * 180 * t) + 0.25 * std::sin(2 * M_PI * 410 * t) +
             0.12 * std::sin(2 * M_PI * 1230 * t));
        b[i] = static_cast<char>(std::lround(128 + 120 * v));
    }
    return b;
}

class MainFormTest : public ::testing::Test {
protected:
    const bool app_ = (uitest::app(), true);  // before the user's timer

    QString writePrompt(const QString& name, const QByteArray& samples = promptSamples()) {
        const QString path = dir.filePath(name);
        fixture::writeBytes(path, fixture::wavFile(WaveFormatEx::pcmMono(11025, 8), samples, 18));
        return path;
    }

    // The window on `settings`, read from the folder's settings file unless a test read them.
    void make(const link::CommandLine& cl = {}) {
        if (!settings) {
            settings = std::make_unique<IniSettings>(dir.filePath("Porterly Velmor.conf"));
        }
        TformMain::Options o;
        o.settings = settings.get();
        o.commandLine = cl;
        o.devices = &devices;
        o.journalFolder = dir.path();
        o.startInstance = [this](const QStringList& p, QString* error) {
            started = p;
            *error = startError;
            return startError.isEmpty();
        };
        if (!fileDialogs) {
            o.chooseOpen = [this] { return openName; };
            o.chooseSave = [this] { return saveName; };
        }
        form = std::make_unique<TformMain>(o);
        form->start(QRect(0, 0, 1280, 1024));
        form->resize(900, 640);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        uitest::pump(30);
    }
    QAction* action(const char* name) {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    QString text(const char* name) {
        return form->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    SoundDocument& doc() { return form->editor().document(); }
    // A left-button drag on the waveform from column x1 to x2 of the waveform area.
    void drag(int x1, int x2) {
        WaveformWidget* w = form->waveform();
        const int y = w->paintRect().center().y();
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(view::vertWidth() + x1, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(view::vertWidth() + x2, y),
                         w->mapToGlobal(QPointF(view::vertWidth() + x2, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(view::vertWidth() + x2, y));
    }
    void key(int k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(form->waveform(), Qt::Key(k), m);
    }

    QTemporaryDir dir;
    std::unique_ptr<IniSettings> settings;
    audio::testing::FakeDevices devices;
    uitest::ModalUser user;
    std::unique_ptr<TformMain> form;
    QStringList started;
    QString startError;
    QString openName;
    QString saveName;
    bool fileDialogs = false;  // the real file dialogs, not openName and saveName
};

}  // namespace sonalet::ui
