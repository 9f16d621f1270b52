/*
 * A modal dialog that picks the name of a program or subroutine to save or load. Execute sets it
 * up for saving or loading an algorithm or a menu tree, copies both name lists, fills the list
 * with the last name selected and runs the dialog. When it is accepted, Execute writes the chosen
 * kind and name back to the caller. The two radio buttons choose which copied list is shown, and
 * picking a list item copies its text into the name field. OK goes through btnOKClick, which asks
 * dialogchecks::saveLoadProblem about the input and shows a warning instead of closing when there
 * is a problem.
 */
#include "save_load_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dialog_checks.h"
#include "message_box.h"
#include "widgets/list_width.h"

// The widgets are created without parents; the layout set on the dialog at the end takes them
// over.
TformMySaveLoad::TformMySaveLoad(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TformMySaveLoad"));
    rbtnPrograms_ = new QRadioButton(QStringLiteral("Программы"));
    rbtnPrograms_->setObjectName(QStringLiteral("rbtnPrograms"));
    rbtnPrograms_->setChecked(true);
    rbtnSubroutines_ = new QRadioButton(QStringLiteral("Подпрограммы"));
    rbtnSubroutines_->setObjectName(QStringLiteral("rbtnSubroutines"));
    lbList_ = new QListWidget;
    lbList_->setObjectName(QStringLiteral("lbList"));
    labName_ = new QLabel(QStringLiteral("Имя:"));
    edName_ = new QLineEdit;
    edName_->setObjectName(QStringLiteral("edName"));
    btnOK_ = new QPushButton;
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    // Enter in the name presses it.
    btnOK_->setDefault(true);
    auto* btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                      QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    connect(btnOK_, &QPushButton::clicked, this, &TformMySaveLoad::btnOKClick);
    // Esc anywhere presses "Отмена" (QDialog).
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The item chosen, by click or key, becomes the name.
    connect(lbList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // currentItemChanged also fires with a null item, for example when clear() empties the
        // list.
        if (item) {
            edName_->setText(item->text());
        }
    });
    // A double-click sets the name and runs the same checks as OK.
    connect(lbList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        edName_->setText(item->text());
        btnOKClick();
    });
    for (QRadioButton* b : {rbtnPrograms_, rbtnSubroutines_}) {
        // Only the button being turned on refills the list, so a switch fills it once, with
        // nothing selected.
        connect(b, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) {
                fillList({});
            }
        });
    }

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rbtnPrograms_);
    kinds->addWidget(rbtnSubroutines_);
    kinds->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addWidget(new QLabel(QStringLiteral("Список:")));
    layout->addWidget(lbList_, 1);
    layout->addWidget(labName_);
    layout->addWidget(edName_);
    layout->addLayout(buttons);
    resize(320, 360);
}

// Selects only the first entry whose name matches `selected`, so later duplicates stay unselected;
// an empty `selected` selects nothing.
void TformMySaveLoad::fillList(const QString& selected) {
    lbList_->clear();
    const std::vector<TPrgRec>& list = rbtnPrograms_->isChecked() ? programs_ : subroutines_;
    for (const TPrgRec& rec : list) {
        lbList_->addItem(rec.name);
        if (!selected.isEmpty() && rec.name == selected && !lbList_->currentItem()) {
            lbList_->setCurrentRow(lbList_->count() - 1);
        }
    }
    widgets::widenToItems(*lbList_);
}

bool TformMySaveLoad::Execute(bool save, bool tree, bool& isProgram, QString& name,
                              const std::vector<TPrgRec>& subroutines,
                              const std::vector<TPrgRec>& programs) {
    save_ = save;
    // A tree is always a program's; otherwise the kind stays as it was last used.
    rbtnSubroutines_->setVisible(!tree);
    // If subroutines were checked, this emits toggled and fills the list from the old copies; the
    // list is filled again below from the new ones.
    if (tree) {
        rbtnPrograms_->setChecked(true);
    }
    const QString kind = tree ? QStringLiteral("дерево меню") : QStringLiteral("алгоритм");
    labName_->setVisible(save);
    edName_->setVisible(save);
    const QString verb = save ? QStringLiteral("Сохранить") : QStringLiteral("Загрузить");
    btnOK_->setText(verb);
    btnOK_->setIcon(
        style()->standardIcon(save ? QStyle::SP_DialogSaveButton : QStyle::SP_DialogOpenButton));
    setWindowTitle(verb + QLatin1Char(' ') + kind);

    // The lists are copied so that a radio switch can refill the list while the dialog runs.
    programs_ = programs;
    subroutines_ = subroutines;
    {
        // The list is filled once, with the last name selected.
        const QSignalBlocker a(rbtnPrograms_);
        const QSignalBlocker b(rbtnSubroutines_);
        fillList(name);
    }
    // A matched selection already wrote its item's text through currentItemChanged; this sets the
    // field to `name` either way, including when nothing matched.
    edName_->setText(name);
    (save ? static_cast<QWidget*>(edName_) : lbList_)->setFocus();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    isProgram = rbtnPrograms_->isChecked();
    // Saving takes the typed name, trimmed; loading takes the current item's text.
    name = save ? edName_->text().trimmed() : lbList_->currentItem()->text();
    return true;
}

void TformMySaveLoad::btnOKClick() {
    // An item that is current but not selected does not count as chosen.
    const bool selected = lbList_->currentItem() && lbList_->currentItem()->isSelected();
    if (const QString problem = dialogchecks::saveLoadProblem(save_, rbtnPrograms_->isChecked(),
                                                              edName_->text(), selected);
        !problem.isEmpty()) {
        ui::showMessage(this, problem, MsgType::Warning);
        return;
    }
    accept();
}
