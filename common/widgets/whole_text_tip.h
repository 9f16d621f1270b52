#pragma once
// A tool tip that shows a whole text, however long: where the text is wider than three
// quarters of the screen the tip opens on, it goes on to more lines (at spaces where it can,
// anywhere inside a longer word), so that no part of it is cut at the screen's edge. A text that
// looks like markup is shown as typed (`plainToolTip`).

class QFont;
class QPoint;
class QRect;
class QString;
class QWidget;

namespace widgets {

// `text` in lines no wider than `width` pixels at `font`, joined with "\n".
QString wrappedToWidth(const QString& text, const QFont& font, int width);

// Shows `text` whole as the tool tip of `w` at the global point `at`; it stays up while the
// mouse is inside `rect` of `w` (an empty one: inside `w`).
void showWholeTextTip(const QPoint& at, const QString& text, QWidget* w, const QRect& rect);

}  // namespace widgets
