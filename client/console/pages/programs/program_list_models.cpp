/*
 * Gives the text of each cell and header of the two catalogue grids and each column's least width;
 * only the display role gets a value, and a column outside the enum gets an empty value or width
 * 0.
 */
#include "program_list_models.h"

QVariant PrgListModel::cell(int row, int column, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    // The row indexes the records last set with no check, so it must lie within them.
    const TPrgRec& p = records_[static_cast<size_t>(row)];
    switch (column) {
        case Name:
            return p.name;
        case Exclusive:
            return p.isExclusive ? QStringLiteral("Да") : QStringLiteral("Нет");
        case Notice:
            return p.notice;
        default:
            return {};
    }
}

QString PrgListModel::title(int column) const {
    switch (column) {
        case Name:
            return QStringLiteral("Имя");
        case Exclusive:
            return QStringLiteral("Монопольный доступ");
        case Notice:
            return QStringLiteral("Примечание");
        default:
            return {};
    }
}

int PrgListModel::columnWidth(int column) {
    // Widths follow the Column order: columnWidth(1), Exclusive, gives 114, and columnWidth(3)
    // gives 0.
    static const int widths[kColumnCount] = {120, 114, 300};
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}

QVariant SubrtnListModel::cell(int row, int column, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    const TPrgRec& s = records_[static_cast<size_t>(row)];
    // Without an Exclusive column, Notice is column 1 here.
    return column == Name ? QVariant(s.name) : column == Notice ? QVariant(s.notice) : QVariant();
}

QString SubrtnListModel::title(int column) const {
    return column == Name     ? QStringLiteral("Имя")
           : column == Notice ? QStringLiteral("Примечание")
                              : QString();
}

int SubrtnListModel::columnWidth(int column) {
    static const int widths[kColumnCount] = {100, 300};
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}
