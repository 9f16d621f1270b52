/*
 * Shows the editor's current level in a Qt table, with one row for each action except the last
 * two, and sends every edit through MenuEditor. refresh resets the whole model whenever the level
 * changes. setCurrentCell and setEnabled only restyle: they re-emit header and number-column
 * changes so the grid repaints the bold current row and column, or greys everything out. A level
 * with two actions or fewer shows a single row with no data and no editable cells.
 */
#include "action_table_model.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace menu {

namespace {

const char* const kCaptions[] = {"    №", "Значение", "Действие", "Примечание"};

}  // namespace

ActionTableModel::ActionTableModel(MenuEditor& editor, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor) {}

void ActionTableModel::refresh() {
    // A reset makes views re-read the row count and every cell, which a level switch needs because
    // the row count changes.
    beginResetModel();
    endResetModel();
}

void ActionTableModel::setCurrentCell(int row, int column) {
    if (row == currentRow_ && column == currentColumn_) {
        return;
    }
    currentRow_ = row;
    currentColumn_ = column;
    // The old and the new current column both change style, so the whole header is reported. For
    // the same reason the whole number column is reported, since any row may have been or become
    // the current one.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) {
        emit dataChanged(index(0, ColNumber), index(rowCount() - 1, ColNumber));
    }
}

bool ActionTableModel::hasValueRows() const {
    const TMenuLevel* l = level();
    return l && l->ActionCount > 2;
}

void ActionTableModel::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        refresh();
    }
}

int ActionTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // Two rows fewer than the level's actions, or one placeholder: ActionCount 5 gives 3 rows,
    // ActionCount 2 gives 1.
    return hasValueRows() ? level()->ActionCount - 2 : 1;
}

int ActionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant ActionTableModel::data(const QModelIndex& index, int role) const {
    // The placeholder row has no data.
    if (!index.isValid() || !hasValueRows()) {
        return {};
    }
    const TCMD& a = level()->Actions[index.row()];
    const bool current = index.row() == currentRow_;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
                case ColNumber:
                    // Numbers count from 1, so row 0 shows "1". The edit role gives nothing here,
                    // matching flags, which never make this column editable.
                    return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
                case ColValue:
                    return a.Value;
                case ColKind:
                    // The edit role gives the kind as an int, the form setData takes back for this
                    // column.
                    return role == Qt::DisplayRole ? QVariant(ActionName(a.Kind))
                                                   : QVariant(int(a.Kind));
                default:
                    return actionNoteText(editor_.tree(), a);
            }
        case Qt::TextAlignmentRole:
            return index.column() == ColNumber ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            if (index.column() == ColNumber && current) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ForegroundRole:
            // Disabled grey wins over the highlight of the current number.
            if (!enabled_) {
                return QPalette().color(QPalette::Disabled, QPalette::Text);
            }
            if (index.column() == ColNumber && current) {
                return QPalette().color(QPalette::Highlight);
            }
            return {};
        default:
            return {};
    }
}

QVariant ActionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 4) {
        return {};
    }
    const bool current = section == currentColumn_;
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromUtf8(kCaptions[section]);
        case Qt::TextAlignmentRole:
            return Qt::AlignCenter;
        case Qt::FontRole:
            if (current) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ForegroundRole:
            return current ? QVariant(QPalette().color(QPalette::Highlight)) : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags ActionTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // While disabled, cells stay selectable but are not enabled.
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    if (enabled_) {
        f |= Qt::ItemIsEnabled;
    }
    if (enabled_ && hasValueRows() && index.column() != ColNumber) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ActionTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !hasValueRows()) {
        return false;
    }
    const int row = index.row();
    switch (index.column()) {
        case ColValue:
            editor_.setRowValue(row, value.toString());
            break;
        case ColNote: {
            // The note cell offers the text it draws; only a real edit becomes the note.
            const QString shown = data(index, Qt::EditRole).toString();
            if (value.toString() != shown) {
                editor_.setRowNote(row, value.toString());
            }
            break;
        }
        case ColKind: {
            const KindChoice choice = editor_.chooseKind(row, value.toInt());
            // Every cell of the row is reported changed whatever the outcome, so the view redraws
            // whichever kind the editor kept.
            emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
            if (choice != KindChoice::Refused) {
                emit kindChosen(row, choice);
            }
            // Only a real change counts as an edit, though an already-set choice still emits
            // kindChosen.
            return choice == KindChoice::Changed;
        }
        default:
            return false;
    }
    // Value and note edits report just their own cell.
    emit dataChanged(index, index);
    return true;
}

}  // namespace menu
