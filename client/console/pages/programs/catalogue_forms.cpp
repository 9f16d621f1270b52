#include "catalogue_forms.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_checks.h"
#include "message_box.h"
#include "widgets/field_width.h"

namespace {

QLineEdit* lineEdit(const QString& objectName, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(objectName);
    // Typing stops at the field's length; a longer paste is cut to it.
    e->setMaxLength(maxLength);
    widgets::showLongestValue(*e);
    return e;
}

}  // namespace

CatalogueEntryForm::CatalogueEntryForm(bool program, QWidget* parent)
    : QDialog(parent), program_(program) {
    setObjectName(program ? QStringLiteral("TformPrg") : QStringLiteral("TformSubrtn"));
    // "подрограммы" is the dialog's own spelling.
    setWindowTitle(program ? QStringLiteral("Свойства программы")
                           : QStringLiteral("Свойства подрограммы"));
    name_ = lineEdit(program ? QStringLiteral("labeditPrgName") : QStringLiteral("labeditName"),
                     prgrec::kNameChars);
    notice_ =
        lineEdit(program ? QStringLiteral("labeditPrgNotice") : QStringLiteral("labeditNotice"),
                 prgrec::kNoticeChars);

    // The notice, the longest field, under its label across the form, so that the dialog
    // fits a small screen.
    auto* fields = new QFormLayout;
    fields->addRow(program ? QStringLiteral("Имя:") : QStringLiteral("Имя"), name_);
    auto* noticeLabel =
        new QLabel(program ? QStringLiteral("Примечание:") : QStringLiteral("Примечание"));
    noticeLabel->setBuddy(notice_);
    fields->addRow(noticeLabel);
    fields->addRow(notice_);

    auto* layout = new QVBoxLayout(this);
    if (program) {
        auto* entry = new QGroupBox(QStringLiteral(" Программа "));
        entry->setLayout(fields);
        layout->addWidget(entry);
        auto* settings = new QGroupBox(QStringLiteral(" Настройки "));
        cbExclusive_ = new QCheckBox(QStringLiteral("Монопольный доступ"));
        cbExclusive_->setObjectName(QStringLiteral("cbExclusive"));
        auto* settingsLayout = new QVBoxLayout(settings);
        settingsLayout->addWidget(cbExclusive_);
        layout->addWidget(settings);
    } else {
        layout->addLayout(fields);
    }

    auto* btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &CatalogueEntryForm::btnOKClick);
    // Esc anywhere presses "Отмена" (QDialog).
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // As large as the contents, following the fields as they widen for their texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CatalogueEntryForm::Execute(TPrgRec& rec) {
    name_->setText(rec.name);
    notice_->setText(rec.notice);
    // A value longer than the screen lets a field be shows its start.
    name_->setCursorPosition(0);
    notice_->setCursorPosition(0);
    if (cbExclusive_) {
        cbExclusive_->setChecked(rec.isExclusive);
    }
    name_->setFocus();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    rec = dialogchecks::applyProperties(rec, name_->text(), notice_->text(),
                                        cbExclusive_ ? cbExclusive_->isChecked() : rec.isExclusive);
    return true;
}

void CatalogueEntryForm::btnOKClick() {
    if (const QString problem = dialogchecks::propertiesProblem(program_, name_->text());
        !problem.isEmpty()) {
        ui::showMessage(this, problem, MsgType::Warning);
        return;
    }
    accept();
}
