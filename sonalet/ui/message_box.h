#pragma once
// The editor's message boxes: Russian texts, one of three captions and icons,
// and the questions of the file commands.

#include <QString>

#include "editor_ui.h"

class QWidget;

namespace sonalet::ui {

// ShowMsgBox: "Внимание!" (warning), "Информация", "Ошибка!"; an OK button.
void showMsgBox(QWidget* owner, const QString& text, MsgKind kind);
// "Звуковые данные были изменены.\rСохранить изменения?": Yes, No, Cancel (default).
Answer askSaveChanges(QWidget* owner);
// "Неизвестный формат файла!\rОткрыть все равно?": Yes, No (default).
bool askYesNoWarning(QWidget* owner, const QString& text);

// A text's carriage returns as line breaks on screen.
QString screenText(const QString& text);

}  // namespace sonalet::ui
