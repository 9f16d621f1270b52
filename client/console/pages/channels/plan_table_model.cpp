#include "plan_table_model.h"

#include <QBrush>

#include "grid_colors.h"
#include "plan_texts.h"

void PlanTableModel::setPlans(std::vector<TPlanRec> plans) {
    beginResetModel();
    plans_ = std::move(plans);
    endResetModel();
}

int PlanTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(plans_.size()));
}

int PlanTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole) {
        return index.row() % 2 == 1 ? QBrush(gridcolors::kAlternateRow) : QVariant();
    }
    if (index.row() >= static_cast<int>(plans_.size())) {
        return {};
    }
    const TPlanRec& p = plans_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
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
            return p.IsOn ? QVariant() : QBrush(gridcolors::kGreyText);
        default:
            return {};
    }
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section < static_cast<int>(plans_.size()) ? QVariant(section + 1)
                                                         : QVariant(QString());
    }
    switch (section) {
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
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}
