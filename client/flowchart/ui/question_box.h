#pragma once
// The editors' Yes/No question: with the warning icon and "Нет" as the default button,
// captioned "Внимание!" unless told otherwise. The text is shown as it is, never as markup.

#include <QString>

class QWidget;

namespace flowchart::ui {

// True when the user answered "Да". Carriage returns in `text` break the line.
bool askYesNo(QWidget* owner, const QString& text);
bool askYesNo(QWidget* owner, const QString& caption, const QString& text);

}  // namespace flowchart::ui
