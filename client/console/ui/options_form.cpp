/*
 * A dialog that edits the server's reply timeout in whole seconds, while its callers pass and
 * receive milliseconds. Execute loads the spin box through options::secondsShown and runs the
 * dialog modally. On OK it turns the chosen seconds back into milliseconds with
 * options::timeoutOf. On cancel or close the caller's value comes back unchanged. The fixed size
 * constraint keeps the dialog at its content's size.
 */
#include "options_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "options.h"

TformOptions::TformOptions(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Параметры"));
    auto* label =
        new QLabel(QStringLiteral("Время ожидания ответа сервера на запрос клиента (сек.)"));
    udTimeOut_ = new QSpinBox;
    udTimeOut_->setObjectName(QStringLiteral("edTimeOut"));
    // The spin box clamps input to the options limits, so timeoutOf only gets seconds inside that
    // range.
    udTimeOut_->setRange(options::kMinSeconds, options::kMaxSeconds);
    udTimeOut_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    label->setBuddy(udTimeOut_);
    auto* btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(udTimeOut_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TformOptions::load(uint32_t milliseconds) {
    udTimeOut_->setValue(options::secondsShown(milliseconds));
}

uint32_t TformOptions::Execute(uint32_t milliseconds) {
    load(milliseconds);
    if (exec() != QDialog::Accepted) {
        return milliseconds;
    }
    return options::timeoutOf(udTimeOut_->value());
}
