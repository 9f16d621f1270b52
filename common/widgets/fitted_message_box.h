#pragma once
// The message box of the console and the audio editor: their texts carry their
// own line breaks (a carriage return each), so a line is wrapped only when the
// box would be wider than the screen or the window it belongs to.

#include <QMessageBox>
#include <QString>

namespace widgets {

// A text's carriage returns as line breaks on screen.
QString screenText(const QString& text);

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
