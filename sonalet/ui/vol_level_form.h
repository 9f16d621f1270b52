#pragma once
// TformVolLevel: "Изменить уровень сигнала" in decibels, percent or times,
// optionally removing the DC offset first.

#include <QDialog>

#include "effect_input.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sonalet::ui {

class TformVolLevel : public QDialog {
    Q_OBJECT
public:
    explicit TformVolLevel(QWidget* parent = nullptr);
    // AskLevel: true after "ОК" with the gain and the DC choice.
    bool Execute(LevelChoice& choice);

    QLineEdit* edChange;
    QLabel* labVal;
    QRadioButton* rbtnDB;
    QRadioButton* rbtnPercent;
    QRadioButton* rbtnTimes;
    QCheckBox* cbOffsetDC;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnOKClick();
    LevelUnit unit() const;
    void unitChanged();

    LevelChoice result_;
};

}  // namespace sonalet::ui
