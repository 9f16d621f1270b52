#pragma once
// TformCommand: the borderless pop-up beside an action that edits the action's parameters
// (the target menu of "Перейти в меню...", the six of "Набрать номер...", the subroutine of
// "Вызвать подпрограмму..."). It works on a copy and hands the copy back when it closes,
// by Esc or by a click elsewhere; there is no cancel.

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

#include "command_params.h"

class QCheckBox;
class QTableView;

namespace menu::ui {

// The pop-up's grid: one row per parameter, its name and the value cell.
class CommandParamsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CommandParamsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setParams(CommandParams* params);
    CommandParams* params() const { return params_; }
    void changed();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CommandParams* params_ = nullptr;
};

class TformCommand : public QWidget {
    Q_OBJECT
public:
    // What the pop-up offers in its lists.
    struct Lists {
        QStringList logins;
        QStringList subroutines;
    };
    using Done = std::function<void(const TCMD& edited)>;

    explicit TformCommand(QWidget* parent = nullptr);
    ~TformCommand() override;

    // Opens on an action of the level of `levelNode`, with its top left at `at` (screen). When
    // it closes, `done` receives the edited action.
    void Popup(const MenuTree& tree, TNodeId levelNode, const TCMD& action, Lists lists, QPoint at,
               Done done);

    QTableView* grid() const { return grid_; }
    QCheckBox* useFlashBox() const { return cbUseFlash_; }
    const CommandParams* params() const { return params_.get(); }
    // Shows an error of the pop-up (type 16, "Ошибка!"); a plain message box without it.
    std::function<void(const QString& text)> errorBox;

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutFor(int kind, QPoint at);
    void showError(const QString& text);

    QWidget* title_;
    QCheckBox* cbUseFlash_;
    QTableView* grid_;
    CommandParamsModel* model_;
    std::unique_ptr<CommandParams> params_;
    Lists lists_;
    Done done_;
};

}  // namespace menu::ui
