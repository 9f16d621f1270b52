#pragma once
// The message box of the console and the audio editor: their texts carry their
// own line breaks (a carriage return each), so a line is wrapped only when the
// box would be wider than the screen or the window it belongs to.

#include <QFontMetrics>
#include <QMessageBox>
#include <QString>

namespace widgets {

// A text's carriage returns as line breaks on screen.
QString screenText(const QString& text);

// `text` with a chance to break after each separator of a word wider than `widest`
// pixels (a path, mostly), and after every character of a piece of it that is still
// wider: Qt wraps a label only between words, so such a word would run past the box's
// edge and hide its end. The chances are zero-width spaces; nothing else changes.
QString breakableLongWords(const QString& text, const QFontMetrics& metrics, int widest);

// Its text is shown as it is, never as markup: the names and the service's texts in it
// may hold "<", "&" or "<!--".
class FittedMessageBox : public QMessageBox {
public:
    FittedMessageBox(Icon icon, const QString& title, const QString& text,
                     StandardButtons buttons = NoButton, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace widgets
