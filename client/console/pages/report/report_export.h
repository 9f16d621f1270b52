#pragma once
// The report's text export: a header with the report's parameters, one line
// per time cell with the counts of each series of the chosen kind, and the totals.

#include <QDateTime>
#include <vector>

#include "report_count.h"
#include "text_export.h"

struct ReportExportData {
    report::ReportPeriod period;
    QString channel;               // the hard name
    int kind = 0;                  // the chosen kind's bit
    std::vector<TMySerie> series;  // the series of that kind, in order
};

void writeReportExport(TextExport& out, const ReportExportData& data, const QDateTime& now);
