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
// may hold "<", "&" or "<!--". Ctrl+C copies the whole box, as the system's message box
// does; a name too wide for the box is given chances to wrap on screen only, and what the
// user copies is the text as written.
class FittedMessageBox : public QMessageBox {
public:
    FittedMessageBox(Icon icon, const QString& title, const QString& text,
                     StandardButtons buttons = NoButton, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString written_;  // the text as given, before any wrapping chances
};

}  // namespace widgets
