#pragma once
// The console's message boxes: one OK button with the caption and icon of its
// type, or a yes/no question.

#include <QString>

#include "message_kind.h"

class QWidget;

namespace ui {

void showMessage(QWidget* owner, const QString& text, MsgType type);

// A question with the buttons "Да" and "Нет"; true for "Да".
bool askYesNo(QWidget* owner, const QString& caption, const QString& text, bool yesIsDefault);

// Texts keep their carriage returns; on screen each one breaks the line.
QString screenText(const QString& text);

}  // namespace ui
