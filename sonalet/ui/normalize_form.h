#pragma once
// TformNormalize: normalization to the peak or by the sliding RMS leveller,
// with its reference level and its largest gain.

#include <QDialog>

#include "effect_input.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sonalet::ui {

class TformNormalize : public QDialog {
    Q_OBJECT
public:
    explicit TformNormalize(QWidget* parent = nullptr);
    // AskNormalize: true after "ОК".
    bool Execute(NormalizeChoice& choice);

    QCheckBox* cbOffsetDC;
    QRadioButton* rbtnPick;
    QRadioButton* rbtnRMS;
    QLabel* labSampleLevel;
    QLineEdit* edSampleLevel;
    QLabel* labMaxLevel;
    QSpinBox* udMaxLevel;  // with its edit edMaxLevel
    QLabel* labDb;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnOKClick();
    void modeChanged();

    NormalizeChoice result_;
};

}  // namespace sonalet::ui
