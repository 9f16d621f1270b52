/*
 * Presents a counted report as a flat Qt table. setReport swaps in the period and series inside a
 * model reset, so views refetch everything. Column 0 labels each time cell from the period, and
 * each further column shows one series' counts. The row count comes from the first series, and a
 * series with fewer counts shows blank cells.
 */
#include "report_table_model.h"

#include "grid_look.h"
#include "report_labels.h"

void ReportTableModel::setReport(const report::ReportPeriod& period, std::vector<TMySerie> series,
                                 bool multiValue) {
    beginResetModel();
    period_ = period;
    series_ = std::move(series);
    multiValue_ = multiValue;
    // With no series there are no rows, though columnCount still reports the time column.
    rows_ = series_.empty() ? 0 : static_cast<int>(series_.front().counts.size());
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + static_cast<int>(series_.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) {
        return {};
    }
    const int c = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            if (c == 0) {
                return report::cellLabel(period_, index.row());
            }
            // Column c shows series c - 1, because column 0 holds the time.
            const auto& counts = series_[c - 1].counts;
            return index.row() < static_cast<int>(counts.size()) ? QVariant(counts[index.row()])
                                                                 : QVariant();
        }
        case Qt::TextAlignmentRole:
            return c == 0 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return gridlook::background(index.row(), c);
        default:
            return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section == 0) {
        return QStringLiteral("Время");
    }
    // Sections past the last series get no title instead of reading out of range.
    if (section - 1 < static_cast<int>(series_.size())) {
        return report::seriesTitle(series_[section - 1], multiValue_);
    }
    return {};
}
