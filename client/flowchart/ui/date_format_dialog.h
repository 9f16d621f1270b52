#pragma once
// TformDateFormat, "Формат даты": which parts of a date a channel speaks with a voice
// message, and whether before or after it. The flags it shows and gives back are worked
// out by dateFormatChoice and dateFormatFlags.

#include <QDialog>
#include <cstdint>

#include "flowchart/date_format.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace flowchart::ui {

class TformDateFormat : public QDialog {
    Q_OBJECT
public:
    explicit TformDateFormat(QWidget* parent = nullptr);

    // Shows the dialog for `flags`; true with the new flags when "ОК" closed it.
    bool Execute(uint32_t& flags);

    // The dialog's controls show `choice`; what they show now.
    void setChoice(const DateFormatChoice& choice);
    DateFormatChoice choice() const;

private:
    void cbSayDateClick();

    QCheckBox* cbSayDate_;
    QGroupBox* gbFormat_;
    QCheckBox* cbDayWeek_;
    QCheckBox* cbDay_;
    QCheckBox* cbMonth_;
    QCheckBox* cbYear_;
    QCheckBox* cbHour_;
    QCheckBox* cbMinute_;
    QRadioButton* rbBegin_;
    QRadioButton* rbEnd_;
};

}  // namespace flowchart::ui
