#pragma once
// "Настройка запуска": edits one schedule of a channel. Its checks and the
// schedule it writes are those of start_plan_values.h.

#include <QDialog>
#include <array>
#include <vector>

#include "records/plan_rec.h"
#include "records/prg_rec.h"
#include "start_plan_values.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class WeekDaysBox;

class TformStartPlan : public QDialog {
    Q_OBJECT
public:
    explicit TformStartPlan(QWidget* parent = nullptr);

    // Shows the dialog for `plan` with `programs` to choose from; `plan` is
    // written from the controls however the dialog was closed. True after "ОК".
    bool Execute(TPlanRec& plan, const std::vector<TPrgRec>& programs);
    // Fills the controls for `plan` without showing the dialog.
    void load(const TPlanRec& plan, const std::vector<TPrgRec>& programs);

    StartPlanValues values() const;
    void setValues(const StartPlanValues& v);
    // Enables the week-day or the period controls as the chosen kind needs.
    void UpdateControls();

    QComboBox* cbPrg() const { return cbPrg_; }
    QPushButton* btnOK() const { return btnOK_; }

private:
    void btnOKClick();

    QCheckBox* cbOnOff_;
    QComboBox* cbPrg_;
    QRadioButton* rbtnWeek_;
    QRadioButton* rbtnPeriod_;
    QRadioButton* rbtnRestart_;
    WeekDaysBox* days_;
    QPushButton* btnAllDays_;
    QTimeEdit* timeStart_;
    QTimeEdit* timeDurat_;
    QDateEdit* dateBegin_;
    QCheckBox* timeBeginOn_;
    QTimeEdit* timeBegin_;
    QDateEdit* dateEnd_;
    QCheckBox* timeEndOn_;
    QTimeEdit* timeEnd_;
    QPushButton* btnOK_;
    std::vector<QWidget*> weekControls_;
    std::vector<QWidget*> periodControls_;
};
