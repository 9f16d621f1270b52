/*
 * Modal dialog that collects the normalization settings: DC removal, peak or RMS mode, the
 * reference level and the largest gain in dB. The constructor builds and lays out the widgets, and
 * modeChanged enables the level fields only in RMS mode. btnOKClick checks the reference level and
 * fills result_ before accepting. Execute clears result_, runs the dialog and copies result_ out
 * only when the dialog was accepted.
 */
#include "normalize_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "key_filter.h"
#include "message_box.h"

namespace sonalet::ui {

TformNormalize::TformNormalize(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formNormalize"));
    setWindowTitle(QStringLiteral("Нормализация"));
    cbOffsetDC = new QCheckBox(QStringLiteral("убрать постоянную составляющую"));
    cbOffsetDC->setObjectName(QStringLiteral("cbOffsetDC"));
    rbtnPick = new QRadioButton(QStringLiteral("пиковая"));
    rbtnPick->setObjectName(QStringLiteral("rbtnPick"));
    rbtnRMS = new QRadioButton(QStringLiteral("среднеквадратичная"));
    rbtnRMS->setObjectName(QStringLiteral("rbtnRMS"));
    // Checked before the toggled signals are connected, so this reaches no slot; the constructor's
    // last line applies the starting state.
    rbtnPick->setChecked(true);
    labSampleLevel = new QLabel(QStringLiteral("образцовый уровень:"));
    edSampleLevel = new QLineEdit(kSampleLevelStart);
    edSampleLevel->setObjectName(QStringLiteral("edSampleLevel"));
    edSampleLevel->setFixedWidth(70);
    // Key presses in the level edit are tested by isSampleLevelKey; the spin box below is tested
    // by isMaxGainKey.
    new KeyFilter(edSampleLevel, &isSampleLevelKey);
    labMaxLevel = new QLabel(QStringLiteral("максимальное увеличение:"));
    udMaxLevel = new QSpinBox;
    udMaxLevel->setObjectName(QStringLiteral("udMaxLevel"));
    udMaxLevel->setRange(kMaxGainDbMin, kMaxGainDbMax);
    udMaxLevel->setValue(kMaxGainDbStart);
    udMaxLevel->setFixedWidth(70);
    new KeyFilter(udMaxLevel, &isMaxGainKey);
    labDb = new QLabel(QStringLiteral("дБ"));
    btnOK = new QPushButton(QStringLiteral("ОК"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TformNormalize::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Switching mode toggles both buttons, so modeChanged runs twice; it only reads rbtnRMS, so
    // the second call gives the same result.
    connect(rbtnPick, &QRadioButton::toggled, this, &TformNormalize::modeChanged);
    connect(rbtnRMS, &QRadioButton::toggled, this, &TformNormalize::modeChanged);

    auto* mode = new QGroupBox(QStringLiteral("Способ"));
    auto* grid = new QGridLayout(mode);
    grid->addWidget(rbtnPick, 0, 0, 1, 3);
    grid->addWidget(rbtnRMS, 1, 0, 1, 3);
    grid->addWidget(labSampleLevel, 2, 0);
    grid->addWidget(edSampleLevel, 2, 1);
    grid->addWidget(labMaxLevel, 3, 0);
    grid->addWidget(udMaxLevel, 3, 1);
    grid->addWidget(labDb, 3, 2);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbOffsetDC);
    layout->addWidget(mode);
    layout->addLayout(buttons);
    // The dialog is fixed to its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    modeChanged();
}

void TformNormalize::modeChanged() {
    const bool rms = rbtnRMS->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{labSampleLevel, edSampleLevel, labMaxLevel,
                                                      udMaxLevel, labDb}) {
        w->setEnabled(rms);
    }
}

void TformNormalize::btnOKClick() {
    // The reference level must read in either mode.
    const NumberCheck check = checkSampleLevel(edSampleLevel->text());
    // When the check fails, the error is shown and the dialog stays open with result_ unchanged.
    if (!check.ok()) {
        showMsgBox(this, check.error, MsgKind::Error);
        return;
    }
    result_.removeDc = cbOffsetDC->isChecked();
    result_.rms = rbtnRMS->isChecked();
    result_.referenceLevel = check.value;
    // The gain is stored in peak mode too, where its spin box is disabled but keeps its value.
    result_.maxGainDb = udMaxLevel->value();
    accept();
}

bool TformNormalize::Execute(NormalizeChoice& choice) {
    // Cleared first, so nothing from an earlier run survives; on cancel the caller's choice is
    // left as it was.
    result_ = NormalizeChoice{};
    if (exec() != QDialog::Accepted) {
        return false;
    }
    choice = result_;
    return true;
}

}  // namespace sonalet::ui
