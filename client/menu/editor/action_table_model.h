#pragma once
// The value table of the current level ("Commands") as a grid sees it: one row per value
// row, the columns number, value, action and note. It reads the editor's level and changes
// it only through the editor, so every change is recorded for undo.

#include <QAbstractTableModel>

#include "menu_editor.h"

namespace menu {

class ActionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNumber = 0, ColValue = 1, ColKind = 2, ColNote = 3 };

    explicit ActionTableModel(MenuEditor& editor, QObject* parent = nullptr);

    // The level (or none) was shown anew.
    void refresh();
    // The grid's current cell: its row number and its column caption are drawn bold.
    void setCurrentCell(int row, int column);
    // Whether the level has value rows at all (otherwise one empty row is drawn).
    bool hasValueRows() const;
    // The grid is drawn grey while disabled (a mailbox level has no value rows).
    void setEnabled(bool enabled);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The value and note columns take the typed text; the action column a kind (int).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A kind was chosen for a row (changed or already set), refused choices excluded.
    void kindChosen(int row, menu::KindChoice choice);

private:
    const TMenuLevel* level() const { return editor_.currentLevel(); }

    MenuEditor& editor_;
    int currentRow_ = -1;
    int currentColumn_ = -1;
    bool enabled_ = true;
};

}  // namespace menu
