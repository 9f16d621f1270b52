/*
 * Builds the modal "Формат даты" dialog and moves a date-format flag value into its controls and
 * back. Execute turns the flags into a DateFormatChoice with dateFormatChoice and loads it through
 * setChoice. It then centres the dialog on its owner's window and runs exec. Afterwards it reads
 * the controls back through choice and dateFormatFlags. The "Произносить дату" box enables or
 * disables the whole format group, and cbSayDateClick keeps that in step both on user clicks and
 * after setChoice.
 */
#include "flowchart/ui/date_format_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace flowchart::ui {

namespace {

// The object name lets callers such as the tests find each control with findChild.
QCheckBox* check(const char* name, const QString& text) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

TformDateFormat::TformDateFormat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formDateFormat"));
    setWindowTitle(QStringLiteral("Формат даты"));
    setModal(true);

    cbSayDate_ = check("cbSayDate", QStringLiteral("Произносить дату"));
    gbFormat_ = new QGroupBox(QStringLiteral(" Формат "));
    gbFormat_->setObjectName(QStringLiteral("gbFormat"));
    cbDayWeek_ = check("cbDayWeek", QStringLiteral("день недели"));
    cbDay_ = check("cbDay", QStringLiteral("число"));
    cbMonth_ = check("cbMonth", QStringLiteral("месяц"));
    cbYear_ = check("cbYear", QStringLiteral("год"));
    cbHour_ = check("cbHour", QStringLiteral("часы"));
    cbMinute_ = check("cbMinute", QStringLiteral("минуты"));
    rbBegin_ = new QRadioButton(QStringLiteral("в начале сообщения"));
    rbBegin_->setObjectName(QStringLiteral("rbBegin"));
    rbEnd_ = new QRadioButton(QStringLiteral("в конце сообщения"));
    rbEnd_->setObjectName(QStringLiteral("rbEnd"));

    auto* parts = new QGridLayout;
    parts->addWidget(cbDayWeek_, 0, 0);
    parts->addWidget(cbDay_, 1, 0);
    parts->addWidget(cbMonth_, 2, 0);
    parts->addWidget(cbYear_, 0, 1);
    parts->addWidget(cbHour_, 1, 1);
    parts->addWidget(cbMinute_, 2, 1);
    auto* place = new QVBoxLayout;
    place->addWidget(rbBegin_);
    place->addWidget(rbEnd_);
    auto* format = new QVBoxLayout(gbFormat_);
    format->addLayout(parts);
    format->addSpacing(6);
    format->addLayout(place);

    auto* btnOK = new QPushButton(QStringLiteral("ОК"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbSayDate_);
    layout->addWidget(gbFormat_);
    layout->addLayout(buttons);
    // SetFixedSize ties the dialog's size to its layout's size hint, so the user cannot resize it
    // and it grows or shrinks with its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // toggled fires for user clicks and for setChecked calls that change the state, so the group's
    // enabled state follows the box in both cases.
    connect(cbSayDate_, &QCheckBox::toggled, this, &TformDateFormat::cbSayDateClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Escape presses "Отмена" (QDialog rejects on Escape).
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TformDateFormat::cbSayDateClick() {
    gbFormat_->setEnabled(cbSayDate_->isChecked());
}

void TformDateFormat::setChoice(const DateFormatChoice& c) {
    cbSayDate_->setChecked(c.sayDate);
    cbDayWeek_->setChecked(c.dayWeek);
    cbDay_->setChecked(c.day);
    cbMonth_->setChecked(c.month);
    cbYear_->setChecked(c.year);
    cbHour_->setChecked(c.hour);
    cbMinute_->setChecked(c.minute);
    // Both radio buttons are set explicitly, so whichever place the previous use of the dialog
    // left checked is replaced.
    rbEnd_->setChecked(c.atEnd);
    rbBegin_->setChecked(!c.atEnd);
    // setChecked emits toggled only when the state changes, so when sayDate already matched, the
    // group would keep a stale enabled state without this direct call.
    cbSayDateClick();
}

DateFormatChoice TformDateFormat::choice() const {
    DateFormatChoice c;
    c.sayDate = cbSayDate_->isChecked();
    c.dayWeek = cbDayWeek_->isChecked();
    c.day = cbDay_->isChecked();
    c.month = cbMonth_->isChecked();
    c.year = cbYear_->isChecked();
    c.hour = cbHour_->isChecked();
    c.minute = cbMinute_->isChecked();
    c.atEnd = rbEnd_->isChecked();
    return c;
}

bool TformDateFormat::Execute(uint32_t& flags) {
    setChoice(dateFormatChoice(flags));
    if (parentWidget()) {
        // Centred on the window that owns it.
        adjustSize();
        const QWidget* owner = parentWidget()->window();
        move(owner->geometry().center() - rect().center());
    }
    const bool ok = exec() == QDialog::Accepted;
    // flags is refilled from the controls whichever way the dialog closed; only the returned bool
    // tells "ОК" from "Отмена" or Escape.
    flags = dateFormatFlags(choice());
    return ok;
}

}  // namespace flowchart::ui
