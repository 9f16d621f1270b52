/*
 * Shows a warning box with Yes and No relabelled "Да" and "Нет", and returns true only when "Да"
 * is chosen.
 */
#include "flowchart/ui/question_box.h"

#include <QPushButton>

#include "widgets/fitted_message_box.h"

namespace flowchart::ui {

bool askYesNo(QWidget* owner, const QString& text) {
    return askYesNo(owner, QStringLiteral("Внимание!"), text);
}

bool askYesNo(QWidget* owner, const QString& caption, const QString& text) {
    widgets::FittedMessageBox box(QMessageBox::Warning, caption, widgets::screenText(text),
                                  QMessageBox::Yes | QMessageBox::No, owner);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // With No as the default, pressing Enter without choosing answers no.
    box.setDefaultButton(QMessageBox::No);
    // Any result other than Yes, including closing the box, gives false.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace flowchart::ui
