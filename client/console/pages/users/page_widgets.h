#pragma once
// Small pieces the users and roles pages share: the input box of a new name
// and the pictures of their tool buttons.

#include <QIcon>
#include <QString>
#include <optional>

class QWidget;

namespace pagewidgets {

// An input box with an empty default; nothing when it is cancelled.
std::optional<QString> askText(QWidget* owner, const QString& caption, const QString& prompt);

enum class Glyph { Add, Delete, Properties, Rights };
// The desktop theme's picture for the command, or a drawn one.
QIcon icon(Glyph glyph);

}  // namespace pagewidgets
