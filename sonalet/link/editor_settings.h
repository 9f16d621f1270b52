#pragma once
// The editor's stored settings, in the console's settings file ("Porterly
// Velmor"): the format warning and the main window's last place.

#include <QRect>
#include <QSize>
#include <optional>

#include "command_line.h"
#include "settings/ini_settings.h"

namespace sonalet::link {

struct EditorSettings {
    bool showWarning = true;                      // SonaletShowWarning
    std::optional<int> width, height, top, left;  // SonaletLast_Width, _Height, _Top, _Left
};

EditorSettings readEditorSettings(const IniSettings& s);
// Set for the next save. Width and height at most the screen's, top and left at least 0.
void writeEditorSettings(IniSettings& s, bool showWarning, const QRect& frame, const QSize& screen);

// Where the main window opens: 800 x 600 centred on `screen`, then each stored
// value that is there, then the command line's window keys.
QRect initialWindowRect(const EditorSettings& stored, const CommandLine& cl, const QRect& screen);

}  // namespace sonalet::link
