#pragma once
// The editor's pictures, drawn rather than loaded: the tool bar's commands and
// the transport buttons' glyphs by the names the buttons use ("play", "played",
// "pause", "paused", "record", "recorded", "loop", "looped", "loopdis").

#include <QIcon>
#include <QString>

namespace sonalet::ui {

// A picture by name; an unknown name gives an empty icon.
QIcon glyph(const QString& name);

}  // namespace sonalet::ui
