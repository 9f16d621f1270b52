/*
 * Serves the schedule grid's rows from a stored list of schedules. setPlans replaces the whole
 * list inside a model reset. cell turns one record into display text through plantexts and greys
 * out inactive rows. title gives the column headers, and columnWidth gives a fixed pixel width for
 * each column.
 */
#include "plan_table_model.h"

#include <QBrush>

#include "grid_colors.h"
#include "plan_texts.h"

void PlanTableModel::setPlans(std::vector<TPlanRec> plans) {
    // The reset brackets the move so that attached views drop their old indexes before plans_
    // changes; without it a view could read rows of a longer, vanished list.
    beginResetModel();
    plans_ = std::move(plans);
    endResetModel();
}

QVariant PlanTableModel::cell(int row, int column, int role) const {
    const TPlanRec& p = plans_[static_cast<size_t>(row)];
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case colActive:
                    return p.IsOn ? QStringLiteral("Да") : QStringLiteral("Нет");
                case colLaunch:
                    return plantexts::launchText(p);
                case colStart:
                    return plantexts::startText(p);
                case colStop:
                    return plantexts::stopText(p);
                case colProgram:
                    return p.PrgName;
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            // An invalid QVariant leaves active schedules in the view's default colour; inactive
            // ones are drawn with kGreyText.
            return p.IsOn ? QVariant() : QBrush(gridcolors::kGreyText);
        default:
            return {};
    }
}

QString PlanTableModel::title(int column) const {
    switch (column) {
        case colActive:
            return QStringLiteral("Активный");
        case colLaunch:
            return QStringLiteral("Запуск");
        case colStart:
            return QStringLiteral("Старт");
        case colStop:
            return QStringLiteral("Стоп/Длительность");
        case colProgram:
            return QStringLiteral("Программа");
        default:
            return {};
    }
}

int PlanTableModel::columnWidth(int column) {
    static const int widths[kColumnCount] = {56, 140, 110, 110, 120};
    // A column outside 0..kColumnCount-1 gets width 0 instead of reading past the table.
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}
