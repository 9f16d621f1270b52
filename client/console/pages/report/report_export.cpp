/*
 * Writes the report as text through TextExport. It starts with a header giving the period, the
 * cell length, the channel, the kind's name and the moment of writing. Then comes a table with one
 * row per cell: the cell's start, then one count per series. A last row holds each series' total.
 * A single-value kind gets a "Количество" column per series; a multi-value kind gets a column
 * titled with each value's text.
 */
#include "report_export.h"

#include "report_kinds.h"
#include "report_labels.h"

void writeReportExport(TextExport& out, const ReportExportData& d, const QDateTime& now) {
    const bool multi = report::isMultiValue(d.kind);
    out.line(QString(20, QLatin1Char(' ')) + QStringLiteral("Отчет о произошедших событиях"));
    out.line();
    out.line(QStringLiteral("Параметры отчета:"));
    // The "c" of this line is a Latin letter.
    out.line(QStringLiteral(" - рассматриваемый период: c ") + tdt::dateTimeText(d.period.begin) +
             QStringLiteral(" по ") + tdt::dateTimeText(d.period.end));
    out.line(QStringLiteral(" - отрезок времени: ") + report::cellLengthText(d.period.cell));
    out.line(QStringLiteral(" - имя канала: ") + d.channel);
    out.line(QStringLiteral(" - событие: ") + report::ReportEventName(d.kind));
    out.line(QStringLiteral("Время создания отчета: ") + tdt::dateTime(now));
    out.line();

    QStringList titles{QStringLiteral("Время")};
    for (const TMySerie& s : d.series) {
        if (!multi) {
            titles << QStringLiteral("Количество");
        } else {
            titles << (s.name.isEmpty() ? QStringLiteral("- нет значения-") : s.name);
        }
    }
    out.row(titles);
    // The row count comes from the first series. A shorter series reads as 0 in the rows it lacks,
    // at the count line below.
    const int cells = d.series.empty() ? 0 : static_cast<int>(d.series.front().counts.size());
    // The totals are 64-bit, so the sum of many int32 cell counts is held wider than any one
    // count.
    std::vector<int64_t> totals(d.series.size(), 0);
    for (int i = 0; i < cells; ++i) {
        QStringList values{tdt::dateTimeText(report::cellStart(d.period, i))};
        for (size_t k = 0; k < d.series.size(); ++k) {
            const auto& counts = d.series[k].counts;
            const int32_t n = i < static_cast<int>(counts.size()) ? counts[i] : 0;
            totals[k] += n;
            values << QString::number(n);
        }
        out.row(values);
    }
    // The totals row lines up with the title row: one figure per series, in the same order.
    QStringList sums{QStringLiteral("Всего:")};
    for (int64_t t : totals) {
        sums << QString::number(t);
    }
    out.row(sums);
}
