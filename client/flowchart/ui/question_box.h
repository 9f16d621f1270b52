#pragma once
// The editors' Yes/No question: captioned "Внимание!", with the warning icon and "Нет" as
// the default button.

#include <QString>

class QWidget;

namespace flowchart::ui {

// True when the user answered "Да". Carriage returns in `text` break the line.
bool askYesNo(QWidget* owner, const QString& text);

}  // namespace flowchart::ui
