/*
 * Wraps widgets::FittedMessageBox into the console's two modal boxes and passes every text through
 * screenText first. showMessage maps the message type to an icon and a caption. askYesNo relabels
 * the Yes and No buttons and reports whether Yes was chosen.
 */
#include "message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "widgets/fitted_message_box.h"

namespace ui {

namespace {

QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
        case MsgType::Error:
            return QMessageBox::Critical;
        case MsgType::Warning:
            return QMessageBox::Warning;
        // Any type other than Error and Warning gets the information icon.
        default:
            return QMessageBox::Information;
    }
}

}  // namespace

QString screenText(const QString& text) {
    return widgets::screenText(text);
}

void showMessage(QWidget* owner, const QString& text, MsgType type) {
    widgets::FittedMessageBox box(iconOf(type), msgCaption(static_cast<int>(type)),
                                  screenText(text), QMessageBox::Ok, owner);
    box.exec();
}

bool askYesNo(QWidget* owner, const QString& caption, const QString& text, bool yesIsDefault) {
    widgets::FittedMessageBox box(QMessageBox::Question, caption, screenText(text),
                                  QMessageBox::Yes | QMessageBox::No, owner);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
    // Only Yes returns true, so closing the box any other way counts as no.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace ui
