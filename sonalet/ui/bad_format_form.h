#pragma once
// TformBadFormat: the warning before a sound in another format than the
// channels play is saved, with "Больше не показывать это предупреждение".

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace sonalet::ui {

class TformBadFormat : public QDialog {
    Q_OBJECT
public:
    explicit TformBadFormat(QWidget* parent = nullptr);
    // True on "Да"; `dontShowAgain` is the check box's state afterwards.
    bool Execute(bool& dontShowAgain);

    QCheckBox* cbDontShow;
    QPushButton* btnYes;
    QPushButton* btnNo;

private:
    bool result_ = false;
};

}  // namespace sonalet::ui
