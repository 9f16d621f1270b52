/*
 * Lets the user choose one program for a channel from a list whose first row stands for no
 * program. Execute fills the list through load and runs the dialog modally. When OK closes it,
 * Execute maps the chosen row back to a code through the copy of the programs kept by load: row 0
 * gives -1, and row n gives the code of entry n-1. OK will not close the dialog while no row is
 * selected.
 */
#include "set_prg_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "message_box.h"
#include "widgets/list_width.h"

const QString TSetPrgForm::kNone = QStringLiteral("[-- нет --]");

TSetPrgForm::TSetPrgForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSetPrgForm"));
    setWindowTitle(QStringLiteral("Выбор программы"));
    auto* label = new QLabel(QStringLiteral("Список программ"));
    lbPrgList_ = new QListWidget;
    lbPrgList_->setObjectName(QStringLiteral("lbPrgList"));
    label->setBuddy(lbPrgList_);
    btnOK_ = new QPushButton(QStringLiteral("OK"));
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK_, &QPushButton::clicked, this, &TSetPrgForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click or Enter on the list presses OK; Esc anywhere cancels (QDialog).
    connect(lbPrgList_, &QListWidget::itemActivated, this, &TSetPrgForm::btnOKClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lbPrgList_, 1);
    layout->addLayout(buttons);
    resize(300, 340);  // wider where the names ask (load)
}

void TSetPrgForm::load(const std::vector<TPrgRec>& programs, const QString& current) {
    programs_ = programs;
    lbPrgList_->clear();
    lbPrgList_->addItem(kNone);
    int selected = 0;
    for (size_t i = 0; i < programs.size(); ++i) {
        lbPrgList_->addItem(programs[i].name);
        // The selected == 0 test keeps the first match when names repeat; a current name found
        // nowhere leaves row 0, "[-- нет --]", selected.
        if (selected == 0 && programs[i].name == current) {
            selected = static_cast<int>(i) + 1;
        }
    }
    lbPrgList_->setCurrentRow(selected);
    // Widens the list after it is filled, so that it fits the longest name just added.
    widgets::widenToItems(*lbPrgList_);
}

bool TSetPrgForm::Execute(const std::vector<TPrgRec>& programs, const QString& current,
                          int32_t& code) {
    load(programs, current);
    lbPrgList_->setFocus();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    const int row = lbPrgList_->currentRow();
    // With programs A (code 5) and B (code 9), row 2 gives 9, and row 0 or a missing current row
    // (-1) gives -1.
    code = row <= 0 ? -1 : programs_[static_cast<size_t>(row - 1)].code;
    return true;
}

void TSetPrgForm::btnOKClick() {
    const QList<QListWidgetItem*> chosen = lbPrgList_->selectedItems();
    if (chosen.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Не указана программа!"), MsgType::Warning);
        return;
    }
    accept();
}
