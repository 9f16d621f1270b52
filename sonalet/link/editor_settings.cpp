/*
 * Reads and writes the editor's keys in the shared settings file and computes where the main
 * window opens. readEditorSettings leaves a value unset when its key is absent.
 * writeEditorSettings clamps the frame to the screen before storing it. initialWindowRect layers
 * command-line values over stored values, and stored values over a centred 800 x 600 default.
 */
#include "editor_settings.h"

#include <algorithm>

#include "settings/settings_values.h"

namespace sonalet::link {

namespace {

const QString kShowWarning = QStringLiteral("SonaletShowWarning");
const QString kWidth = QStringLiteral("SonaletLast_Width");
const QString kHeight = QStringLiteral("SonaletLast_Height");
const QString kTop = QStringLiteral("SonaletLast_Top");
const QString kLeft = QStringLiteral("SonaletLast_Left");

}  // namespace

EditorSettings readEditorSettings(const IniSettings& s) {
    EditorSettings e;
    // Without the key, the warning stays on through the struct's default of true.
    if (s.contains(kShowWarning)) {
        e.showWarning = s.value(kShowWarning).toBool();
    }
    e.width = readIntSetting(s, kWidth);
    e.height = readIntSetting(s, kHeight);
    e.top = readIntSetting(s, kTop);
    e.left = readIntSetting(s, kLeft);
    return e;
}

void writeEditorSettings(IniSettings& s, bool showWarning, const QRect& frame,
                         const QSize& screen) {
    s.setValue(kShowWarning, showWarning);
    // Taking the test's example, a frame at (-8, -8) sized 1936 x 1096 on a 1280 x 1024 screen
    // stores width 1280, height 1024, top 0 and left 0.
    s.setValue(kWidth, std::min(frame.width(), screen.width()));
    s.setValue(kHeight, std::min(frame.height(), screen.height()));
    s.setValue(kTop, std::max(frame.top(), 0));
    s.setValue(kLeft, std::max(frame.left(), 0));
}

QRect initialWindowRect(const EditorSettings& stored, const CommandLine& cl, const QRect& screen) {
    // With nothing stored, no window keys and a 1280 x 1024 screen at (0, 0), the result is 800 x
    // 600 at left (1280 - 800) / 2 = 240 and top (1024 - 600) / 2 = 212.
    const int width = cl.windowWidth.value_or(stored.width.value_or(800));
    const int height = cl.windowHeight.value_or(stored.height.value_or(600));
    // Centred with the stored size: the default place when none is stored.
    const int left = cl.windowLeft.value_or(
        stored.left.value_or(screen.left() + (screen.width() - stored.width.value_or(800)) / 2));
    // Centring uses the stored or default size, never the command line's width or height. A size
    // key alone therefore does not move the default place.
    const int top = cl.windowTop.value_or(
        stored.top.value_or(screen.top() + (screen.height() - stored.height.value_or(600)) / 2));
    return QRect(left, top, width, height);
}

}  // namespace sonalet::link
