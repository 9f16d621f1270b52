#pragma once
// The group "Выполнить действие в зависимости от введенного Абонентом значения": the number
// of value rows, the value table "Commands" with its in-place editors, the else and time-out
// entries, and, for a common menu, the single action that can replace the table.

#include <QGroupBox>
#include <functional>

#include "action_table_model.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace menu::ui {

class ActionTable : public QGroupBox {
    Q_OBJECT
public:
    explicit ActionTable(MenuEditor& editor, QWidget* parent = nullptr);

    // Fills the group from the current level (or empties it).
    void showLevel();
    // The texts beside the else, time-out and single-action kinds.
    void showParamTexts();

    // Opens the parameter pop-up on an action (an index of the table or kOneAction) at a
    // point of the screen.
    std::function<void(int entry, QPoint at)> editParams;

    // The line of the single action, which the panel places above the group.
    QWidget* oneActionLine() const { return oneActLine_; }

    QTableView* grid() const { return Commands_; }
    ActionTableModel* model() const { return model_; }
    QSpinBox* countEdit() const { return edCommandCount_; }
    QComboBox* elseKind() const { return cbElse_; }
    QComboBox* timeOutKind() const { return cbTimeOut_; }
    QComboBox* oneActionKind() const { return cbOneAct_; }
    QLabel* elseParam() const { return ElseParam_; }
    QLabel* timeOutParam() const { return TimeOutParam_; }
    QLabel* oneActionParam() const { return labOneActParam_; }
    QRadioButton* tableChoice() const { return rbActsEnable_; }
    QRadioButton* oneActionChoice() const { return rbOneActEnable_; }

private:
    void countChanged(int count);
    void chooseEntryKind(QComboBox* box, int entry);
    void commandsClick(const QModelIndex& index);
    void kindChosen(int row);
    void choiceClicked();
    QPoint cellCorner(int row) const;

    MenuEditor& editor_;
    bool filling_ = false;
    ActionTableModel* model_;
    QRadioButton* rbActsEnable_;
    QLabel* labActsCount_;
    QSpinBox* edCommandCount_;
    QLabel* labActTable_;
    QTableView* Commands_;
    QLabel* labElse_;
    QLabel* labElseAct_;
    QComboBox* cbElse_;
    QLabel* ElseParam_;
    QComboBox* cbTimeOut_;
    QLabel* TimeOutParam_;
    QWidget* oneActLine_;
    QRadioButton* rbOneActEnable_;
    QComboBox* cbOneAct_;
    QLabel* labOneActParam_;
};

}  // namespace menu::ui
