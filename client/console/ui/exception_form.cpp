/*
 * Shows an unexpected error in a modal dialog, with its message read-only and a field where the
 * user describes the steps that led to it. load fills the message and keeps both message and
 * details for the report. ShowError loads, beeps and runs the dialog. Sending builds one report
 * body from the message, details and description, tries to save it under the report folder,
 * reports a failed save in a message box, and then opens a mailto link with the same body whether
 * or not the save worked.
 */
#include "exception_form.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "error_report.h"
#include "message_box.h"
#include "time/clock.h"

TformException::TformException(QString reportFolder, QWidget* parent)
    : QDialog(parent), reportFolder_(std::move(reportFolder)) {
    setWindowTitle(QStringLiteral("Ошибка!"));
    auto* picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    memoErrorMsg_ = new QPlainTextEdit;
    memoErrorMsg_->setObjectName(QStringLiteral("memoErrorMsg"));
    memoErrorMsg_->setReadOnly(true);
    // Three lines of the message in view, whatever the font's size.
    memoErrorMsg_->setFixedHeight(
        std::max(60, 3 * memoErrorMsg_->fontMetrics().lineSpacing() +
                         2 * (memoErrorMsg_->frameWidth() +
                              static_cast<int>(memoErrorMsg_->document()->documentMargin()))));
    auto* please =
        new QLabel(QStringLiteral("Пожалуйста, отправьте отчет об ошибке службе "
                                  "технической поддержки Автосекретаря Velmor."));
    please->setWordWrap(true);
    auto* describe =
        new QLabel(QStringLiteral("Пожалуйста, опишите как можно более детально (по "
                                  "шагам), когда появляется ошибка:"));
    describe->setWordWrap(true);
    memoUserDescr_ = new QPlainTextEdit;
    memoUserDescr_->setObjectName(QStringLiteral("memoUserDescr"));
    memoUserDescr_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    describe->setBuddy(memoUserDescr_);
    auto* btnSend = new QPushButton(QStringLiteral("Отправить"));
    btnSend->setObjectName(QStringLiteral("btnSendErrMsg"));
    auto* btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnSend, &QPushButton::clicked, this, &TformException::btnSendErrMsgClick);
    // Close only accepts, so exec returns the same way whether or not a report was sent.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(memoErrorMsg_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(please);
    layout->addWidget(describe);
    layout->addWidget(memoUserDescr_);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    resize(460, 340);
}

void TformException::load(const QString& message, const QString& details) {
    // Both fields are cleared, so a reused dialog keeps neither the last message nor the last
    // description.
    memoErrorMsg_->clear();
    memoUserDescr_->clear();
    memoErrorMsg_->setPlainText(message);
    message_ = message;
    details_ = details;
}

void TformException::ShowError(const QString& message, const QString& details) {
    load(message, details);
    QApplication::beep();
    exec();
}

void TformException::btnSendErrMsgClick() {
    // The whole report goes to a file first; the mail link carries the same text.
    const QString body =
        errorreport::body(appClock().now(), message_, details_, memoUserDescr_->toPlainText());
    QString why;
    // An empty returned path means the report was not saved, and `why` then holds the reason shown
    // to the user. The mail link below opens either way.
    if (errorreport::save(reportFolder_, appClock().now(), body, &why).isEmpty()) {
        ui::showMessage(this, errorreport::notSavedText(reportFolder_, why), MsgType::Error);
    }
    QDesktopServices::openUrl(errorreport::mailto(body));
}
