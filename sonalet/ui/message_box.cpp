/*
 * Shows modal message boxes built on FittedMessageBox, with Russian captions and buttons. MsgKind
 * picks the caption and icon through the two helpers. The question functions add their own buttons
 * with roles, run the box with exec, and turn the clicked button into a result by comparing it
 * with the button pointers.
 */
#include "message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "messages.h"
#include "widgets/fitted_message_box.h"

namespace sonalet::ui {

namespace {

QString caption(MsgKind kind) {
    switch (kind) {
        case MsgKind::Warning:
            return QStringLiteral("Внимание!");
        case MsgKind::Information:
            return QStringLiteral("Информация");
        case MsgKind::Error:
            return QStringLiteral("Ошибка!");
    }
    // Reached only for a value outside the three cases; the box then gets an empty caption.
    return {};
}

QMessageBox::Icon icon(MsgKind kind) {
    switch (kind) {
        case MsgKind::Warning:
            return QMessageBox::Warning;
        case MsgKind::Information:
            return QMessageBox::Information;
        case MsgKind::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString screenText(const QString& text) {
    return widgets::screenText(text);
}

void showMsgBox(QWidget* owner, const QString& text, MsgKind kind) {
    // NoButton leaves the box without standard buttons, so only the OK button added next appears.
    widgets::FittedMessageBox box(icon(kind), caption(kind), screenText(text),
                                  QMessageBox::NoButton, owner);
    box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
    box.exec();
}

Answer askSaveChanges(QWidget* owner) {
    widgets::FittedMessageBox box(QMessageBox::Warning, caption(MsgKind::Warning),
                                  screenText(msg::kSaveChangesQuestion), QMessageBox::NoButton,
                                  owner);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter or Escape answer Cancel.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) {
        return Answer::Yes;
    }
    // Any click that is neither yes nor no, including no click at all, becomes Cancel.
    return box.clickedButton() == no ? Answer::No : Answer::Cancel;
}

bool askYesNoWarning(QWidget* owner, const QString& text) {
    widgets::FittedMessageBox box(QMessageBox::Warning, caption(MsgKind::Warning), screenText(text),
                                  QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    // No is both the default and the escape button, so only a click on yes returns true.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace sonalet::ui
