/*
 * Dialog asking for a level change. The constructor builds and wires the widgets, and unitChanged
 * keeps the label after the edit in step with the chosen unit. btnOKClick checks the typed value
 * against that unit, then either reports the error or stores the gain and DC choice and accepts.
 * Execute clears the old result and runs the dialog modally, copying the choice out only on
 * acceptance.
 */
#include "vol_level_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "key_filter.h"
#include "message_box.h"

namespace sonalet::ui {

TformVolLevel::TformVolLevel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formVolLevel"));
    setWindowTitle(QStringLiteral("Изменить уровень сигнала"));
    edChange = new QLineEdit(QStringLiteral("0"));
    edChange->setObjectName(QStringLiteral("edChange"));
    edChange->setFixedWidth(90);
    new KeyFilter(edChange, &isLevelEditKey);
    labVal = new QLabel;
    labVal->setObjectName(QStringLiteral("labVal"));
    labVal->setMinimumWidth(24);
    rbtnDB = new QRadioButton(QStringLiteral("Децибелы (дБ)"));
    rbtnDB->setObjectName(QStringLiteral("rbtnDB"));
    rbtnPercent = new QRadioButton(QStringLiteral("Проценты (%)"));
    rbtnPercent->setObjectName(QStringLiteral("rbtnPercent"));
    rbtnTimes = new QRadioButton(QStringLiteral("В разы"));
    rbtnTimes->setObjectName(QStringLiteral("rbtnTimes"));
    // Checked before the toggled signals are connected, so the label is set by the explicit call
    // at the end of the constructor.
    rbtnDB->setChecked(true);
    cbOffsetDC = new QCheckBox(QStringLiteral("Убрать постоянную составляющую"));
    cbOffsetDC->setObjectName(QStringLiteral("cbOffsetDC"));
    btnOK = new QPushButton(QStringLiteral("ОК"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TformVolLevel::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton* b : {rbtnDB, rbtnPercent, rbtnTimes}) {
        // Each switch emits toggled for the button leaving and the one joining, so unitChanged
        // runs twice and sets the same label both times.
        connect(b, &QRadioButton::toggled, this, &TformVolLevel::unitChanged);
    }

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(QStringLiteral("Изменение:")));
    valueRow->addWidget(edChange);
    valueRow->addWidget(labVal);
    valueRow->addStretch();
    auto* units = new QGroupBox(QStringLiteral("Единицы"));
    auto* unitsLayout = new QVBoxLayout(units);
    unitsLayout->addWidget(rbtnDB);
    unitsLayout->addWidget(rbtnPercent);
    unitsLayout->addWidget(rbtnTimes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(valueRow);
    layout->addWidget(units);
    layout->addWidget(cbOffsetDC);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    unitChanged();
}

LevelUnit TformVolLevel::unit() const {
    if (rbtnPercent->isChecked()) {
        return LevelUnit::Percent;
    }
    // Decibels whenever neither other button is checked.
    return rbtnTimes->isChecked() ? LevelUnit::Times : LevelUnit::Decibels;
}

void TformVolLevel::unitChanged() {
    switch (unit()) {
        case LevelUnit::Decibels:
            labVal->setText(QStringLiteral("дБ"));
            break;
        case LevelUnit::Percent:
            labVal->setText(QStringLiteral("%"));
            break;
        case LevelUnit::Times:
            labVal->clear();
            break;
    }
}

void TformVolLevel::btnOKClick() {
    const NumberCheck check = checkLevelInput(edChange->text(), unit());
    if (!check.ok()) {
        showMsgBox(this, check.error, MsgKind::Error);
        // Focus returns to the edit so the value can be corrected; the dialog stays open.
        edChange->setFocus();
        return;
    }
    result_.gain = check.value;
    result_.removeDc = cbOffsetDC->isChecked();
    accept();
}

bool TformVolLevel::Execute(LevelChoice& choice) {
    // Cleared so that a value from an earlier run never carries into this one.
    result_ = LevelChoice{};
    edChange->setFocus();
    edChange->selectAll();
    if (exec() != QDialog::Accepted) {
        // On cancel the caller's choice is overwritten with defaults, not left as it was.
        choice = LevelChoice{};
        return false;
    }
    choice = result_;
    return true;
}

}  // namespace sonalet::ui
