#pragma once
// The console's message box: one OK button, the caption and icon of its type.

#include <QString>

#include "message_kind.h"

class QWidget;

namespace ui {

void showMessage(QWidget* owner, const QString& text, MsgType type);

// Texts keep their carriage returns; on screen each one breaks the line.
QString screenText(const QString& text);

}  // namespace ui
