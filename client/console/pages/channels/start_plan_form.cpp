/*
 * Builds the schedule dialog: an active box, a program combo, and three launch kinds (week days,
 * period, after restart), each with its own controls. The dialog works in StartPlanValues. load
 * converts a record and a program list through startplan::load and setValues. Execute runs the
 * dialog modally and then writes the values back with startplan::store. OK first passes the values
 * to startplan::check and keeps the dialog open with its message when they are refused.
 * UpdateControls enables only the controls of the chosen kind and the period times whose boxes are
 * checked; it runs on every toggle and at the end of setValues.
 */
#include "start_plan_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "message_box.h"
#include "time/clock.h"
#include "week_days_box.h"

namespace {

QTimeEdit* timeEdit(const QString& name) {
    auto* e = new QTimeEdit;
    e->setObjectName(name);
    // The editor shows and edits hours and minutes only.
    e->setDisplayFormat(QStringLiteral("HH:mm"));
    return e;
}

QDateEdit* dateEdit(const QString& name) {
    auto* e = new QDateEdit;
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    // Room for the whole date beside the drop-down button.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40);
    return e;
}

// A label for `buddy`.
QLabel* caption(const QString& text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text);
    if (buddy) {
        l->setBuddy(buddy);
    }
    return l;
}

}  // namespace

TformStartPlan::TformStartPlan(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TformStartPlan"));
    setWindowTitle(QStringLiteral("Настройка запуска"));

    cbOnOff_ = new QCheckBox(QStringLiteral("Активный"));
    cbOnOff_->setObjectName(QStringLiteral("cbOnOff"));
    cbPrg_ = new QComboBox;
    cbPrg_->setObjectName(QStringLiteral("cbPrg"));
    cbPrg_->setMinimumWidth(220);
    // AdjustToContents lets the combo grow past its 220-pixel minimum to fit long program names.
    cbPrg_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    rbtnWeek_ = new QRadioButton(QStringLiteral("Дни недели"));
    rbtnWeek_->setObjectName(QStringLiteral("rbtnWeek"));
    rbtnPeriod_ = new QRadioButton(QStringLiteral("Период"));
    rbtnPeriod_->setObjectName(QStringLiteral("rbtnPeriod"));
    rbtnRestart_ = new QRadioButton(QStringLiteral("После перезагрузки компьютера"));
    rbtnRestart_->setObjectName(QStringLiteral("rbtnRestart"));

    days_ = new WeekDaysBox;
    btnAllDays_ = new QPushButton(QStringLiteral("Все дни"));
    btnAllDays_->setObjectName(QStringLiteral("btnAllDays"));
    timeStart_ = timeEdit(QStringLiteral("timeStart"));
    timeDurat_ = timeEdit(QStringLiteral("timeDurat"));

    dateBegin_ = dateEdit(QStringLiteral("dateBegin"));
    timeBeginOn_ = new QCheckBox;
    timeBeginOn_->setObjectName(QStringLiteral("timeBeginChecked"));
    timeBegin_ = timeEdit(QStringLiteral("timeBegin"));
    dateEnd_ = dateEdit(QStringLiteral("dateEnd"));
    timeEndOn_ = new QCheckBox;
    timeEndOn_->setObjectName(QStringLiteral("timeEndChecked"));
    timeEnd_ = timeEdit(QStringLiteral("timeEnd"));

    btnOK_ = new QPushButton(QStringLiteral("ОК"));  // Cyrillic letters
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // Top: active and program.
    auto* top = new QHBoxLayout;
    top->addWidget(cbOnOff_);
    top->addSpacing(24);
    top->addWidget(caption(QStringLiteral("Программа"), cbPrg_));
    top->addWidget(cbPrg_, 1);

    // Week days: names with their boxes, "Все дни", start time and duration.
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(days_);
    dayRow->addSpacing(16);
    dayRow->addWidget(btnAllDays_, 0, Qt::AlignBottom);
    dayRow->addStretch();
    auto* timeRow = new QHBoxLayout;
    QLabel* startLabel = caption(QStringLiteral("Старт"));
    QLabel* startTime = caption(QStringLiteral("Время"), timeStart_);
    QLabel* duratLabel = caption(QStringLiteral("Длительность (менее 24 ч.)"));
    QLabel* duratTime = caption(QStringLiteral("Время"), timeDurat_);
    timeRow->addWidget(startLabel);
    timeRow->addWidget(startTime);
    timeRow->addWidget(timeStart_);
    timeRow->addSpacing(24);
    timeRow->addWidget(duratLabel);
    timeRow->addWidget(duratTime);
    timeRow->addWidget(timeDurat_);
    timeRow->addStretch();
    auto* week = new QVBoxLayout;
    week->setContentsMargins(24, 0, 0, 8);
    week->addLayout(dayRow);
    week->addLayout(timeRow);
    // UpdateControls enables or disables this list as a whole; a week control left out of it would
    // stay enabled whatever kind is chosen.
    weekControls_ = {days_,      btnAllDays_, startLabel, startTime,
                     timeStart_, duratLabel,  duratTime,  timeDurat_};

    // Period: start and stop, each a date and a time that may be left out.
    auto* period = new QGridLayout;
    period->setContentsMargins(24, 0, 0, 8);
    QLabel* beginLabel = caption(QStringLiteral("Старт"));
    QLabel* beginDate = caption(QStringLiteral("Дата"), dateBegin_);
    QLabel* beginTime = caption(QStringLiteral("Время"), timeBegin_);
    QLabel* endLabel = caption(QStringLiteral("Cтоп"));  // its C is a Latin letter
    QLabel* endDate = caption(QStringLiteral("Дата"), dateEnd_);
    QLabel* endTime = caption(QStringLiteral("Время"), timeEnd_);
    period->addWidget(beginLabel, 0, 0);
    period->addWidget(beginDate, 0, 1);
    period->addWidget(dateBegin_, 0, 2);
    period->addWidget(beginTime, 0, 3);
    period->addWidget(timeBeginOn_, 0, 4);
    period->addWidget(timeBegin_, 0, 5);
    period->addWidget(endLabel, 1, 0);
    period->addWidget(endDate, 1, 1);
    period->addWidget(dateEnd_, 1, 2);
    period->addWidget(endTime, 1, 3);
    period->addWidget(timeEndOn_, 1, 4);
    period->addWidget(timeEnd_, 1, 5);
    period->setColumnMinimumWidth(3, 0);
    // Column 6 stays empty and takes the spare width, which keeps the date and time columns packed
    // to the left.
    period->setColumnStretch(6, 1);
    period->setHorizontalSpacing(8);
    // timeBegin_ and timeEnd_ are not in this list, because UpdateControls sets them from both the
    // kind and their own check box.
    periodControls_ = {beginLabel, beginDate, dateBegin_, beginTime, timeBeginOn_,
                       endLabel,   endDate,   dateEnd_,   endTime,   timeEndOn_};

    auto* launch = new QGroupBox(QStringLiteral(" Запуск "));
    auto* launchLayout = new QVBoxLayout(launch);
    launchLayout->addWidget(rbtnWeek_);
    launchLayout->addLayout(week);
    launchLayout->addWidget(rbtnPeriod_);
    launchLayout->addLayout(period);
    launchLayout->addWidget(rbtnRestart_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(launch);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // toggled fires on the button being turned off as well as on the one turned on, so one change
    // runs UpdateControls twice; each run reads the current state, so both give the same result.
    for (QRadioButton* r : {rbtnWeek_, rbtnPeriod_, rbtnRestart_}) {
        connect(r, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    }
    for (QCheckBox* c : {timeBeginOn_, timeEndOn_}) {
        connect(c, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    }
    // 0x7F sets bits 0 to 6, every day from Monday to Sunday.
    connect(btnAllDays_, &QPushButton::clicked, this, [this] { days_->setDays(0x7F); });
    connect(btnOK_, &QPushButton::clicked, this, &TformStartPlan::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TformStartPlan::UpdateControls() {
    for (QWidget* w : weekControls_) {
        w->setEnabled(rbtnWeek_->isChecked());
    }
    for (QWidget* w : periodControls_) {
        w->setEnabled(rbtnPeriod_->isChecked());
    }
    // A period time is editable only when the period kind is chosen and its own box is checked;
    // otherwise its value is kept but greyed out.
    timeBegin_->setEnabled(rbtnPeriod_->isChecked() && timeBeginOn_->isChecked());
    timeEnd_->setEnabled(rbtnPeriod_->isChecked() && timeEndOn_->isChecked());
}

StartPlanValues TformStartPlan::values() const {
    StartPlanValues v;
    v.isOn = cbOnOff_->isChecked();
    // The combo's index into the program list that load filled, -1 when nothing is chosen.
    v.program = cbPrg_->currentIndex();
    // With no radio button checked, the kind falls back to ptWeekDays.
    v.kind = rbtnPeriod_->isChecked()    ? ptPeriod
             : rbtnRestart_->isChecked() ? ptAfterRestart
                                         : ptWeekDays;
    v.days = days_->days();
    v.timeStart = timeStart_->time();
    v.timeDurat = timeDurat_->time();
    v.dateBegin = dateBegin_->date();
    v.timeBeginChecked = timeBeginOn_->isChecked();
    v.timeBegin = timeBegin_->time();
    v.dateEnd = dateEnd_->date();
    v.timeEndChecked = timeEndOn_->isChecked();
    v.timeEnd = timeEnd_->time();
    return v;
}

void TformStartPlan::setValues(const StartPlanValues& v) {
    // Checking one radio button unchecks the others, because they share the launch group box as
    // parent and are auto-exclusive.
    switch (v.kind) {
        case ptPeriod:
            rbtnPeriod_->setChecked(true);
            break;
        case ptAfterRestart:
            rbtnRestart_->setChecked(true);
            break;
        default:
            rbtnWeek_->setChecked(true);
            break;
    }
    cbOnOff_->setChecked(v.isOn);
    // An index at or past the combo's count becomes -1, which clears the combo, so a program list
    // shorter than expected shows no program instead of keeping the old choice.
    cbPrg_->setCurrentIndex(v.program < cbPrg_->count() ? v.program : -1);
    days_->setDays(v.days);
    timeStart_->setTime(v.timeStart);
    timeDurat_->setTime(v.timeDurat);
    dateBegin_->setDate(v.dateBegin);
    timeBeginOn_->setChecked(v.timeBeginChecked);
    timeBegin_->setTime(v.timeBegin);
    dateEnd_->setDate(v.dateEnd);
    timeEndOn_->setChecked(v.timeEndChecked);
    timeEnd_->setTime(v.timeEnd);
    // The setters above fire toggled only on real changes, so this last call gets the enabled
    // state right even when nothing toggled.
    UpdateControls();
}

void TformStartPlan::load(const TPlanRec& plan, const std::vector<TPrgRec>& programs) {
    // The combo is refilled before setValues, so the program index set there refers to this list;
    // startplan::load also receives today's date from appClock.
    cbPrg_->clear();
    for (const TPrgRec& p : programs) {
        cbPrg_->addItem(p.name);
    }
    setValues(startplan::load(plan, programs, appClock().now().date()));
}

bool TformStartPlan::Execute(TPlanRec& plan, const std::vector<TPrgRec>& programs) {
    load(plan, programs);
    const bool ok = exec() == QDialog::Accepted;
    // store runs after OK and after cancel alike, so plan always ends up holding the dialog's last
    // values; only the returned flag tells the caller whether OK closed the dialog.
    startplan::store(values(), programs, plan);
    return ok;
}

void TformStartPlan::btnOKClick() {
    // check gives an empty optional for acceptable values. Otherwise its text is shown with its
    // message type and the dialog stays open for correction, as with a week-day schedule that has
    // no day set.
    if (const auto refused = startplan::check(values())) {
        ui::showMessage(this, refused->text, refused->type);
        return;
    }
    accept();
}
