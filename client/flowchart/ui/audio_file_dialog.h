#pragma once
// The open dialog "Выбрать аудиофайл" of the prompt fields, shared by both program editors.

#include <QString>

class QWidget;

namespace flowchart::ui {

// Asks for an existing prompt file, starting from `current`; empty when cancelled.
QString dlgOpenAudio(QWidget* owner, const QString& current);

}  // namespace flowchart::ui
