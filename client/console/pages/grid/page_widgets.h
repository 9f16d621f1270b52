#pragma once
// Small pieces the list pages share: the input box of a new name and the
// pictures of their tool buttons.

#include <QIcon>
#include <QString>
#include <optional>

class QWidget;

namespace pagewidgets {

// An input box with an empty default for a text of at most `maxLength` characters, as
// wide as the longest; nothing when it is cancelled.
std::optional<QString> askText(QWidget* owner, const QString& caption, const QString& prompt,
                               int maxLength);

enum class Glyph { Add, Delete, Properties, Rights };
// The desktop theme's picture for the command, or a drawn one.
QIcon icon(Glyph glyph);

}  // namespace pagewidgets
