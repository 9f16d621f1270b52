#pragma once
// The message box of the console and the audio editor: their texts carry their
// own line breaks (a carriage return each), so a line is wrapped only when the
// screen cannot hold it.

#include <QMessageBox>
#include <QString>

namespace widgets {

// A text's carriage returns as line breaks on screen.
QString screenText(const QString& text);

class FittedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace widgets
