#pragma once
// "Отчеты": for one channel, one period and one event kind, the channel's
// events counted per time cell (requests 51 and 12), shown as a table, a line
// chart or a bar chart, saved as "|"-separated text and printed.

#include <QPrinter>
#include <optional>
#include <vector>

#include "page_host.h"
#include "report_count.h"
#include "report_filter.h"
#include "report_table_model.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableView;
class QTimeEdit;
class ReportChart;

class ReportPage : public ConsolePage {
    Q_OBJECT
public:
    explicit ReportPage(PageHost& host, QWidget* parent = nullptr);

    // ShowReport: the opener and "Обновить".
    void showPage() override;

    // Request 51: the hard names of the channels with events in the period;
    // nothing when the request failed (after its message or the busy notice).
    std::optional<QStringList> RequestReportChannels(tdt::TDateTime begin, tdt::TDateTime end);
    // Request 12 and the counting; false when the request failed.
    bool LoadReportData();
    void FillReportValues();
    void DrawReport();
    // The status bar's text while the report is the page shown.
    void setReportStatus(const QString& text);
    void SaveReportToFile();
    // "Распечатать отчет": the printer dialog, then the chart.
    void PrintReport();
    // Prints the chart on `printer` without a dialog.
    void printChart(QPrinter& printer);

    void btnFilterChangeClick();

    const std::vector<TMySerie>& series() const { return ReportSeries_; }
    int cellCount();
    ReportChart* chart() const { return ReportChart_; }
    QTableView* grid() const { return gridReport_; }
    QPrinter& printer() { return printer_; }

private:
    enum class View { Line, Bar, Table };

    void buildFilterGroup();
    void buildViewGroup();
    void buildCommands();
    // Fills cbFilterChannel with the names; `clearWhenEmpty` empties the
    // report's channel when the period has no channels.
    void fillChannels(const QStringList& names, bool clearWhenEmpty);
    void showSettings();
    void cbEventChange(int index);
    void cbFilterChannelChange(int index);
    void setView(View v);
    void applyWindow();
    View view() const;
    report::ReportPeriod period();
    report::CellUnit unit() const;
    void unitChanged();
    void showGridMenu(const QPoint& pos);
    void showChartMenu(const QPoint& pos);

    std::vector<TMySerie> ReportSeries_;
    ReportTableModel tableModel_;
    QPrinter printer_;

    QGroupBox* gbFilter_;
    QDateEdit* dateFilterBegin_;
    QTimeEdit* timeFilterBegin_;
    QDateEdit* dateFilterEnd_;
    QTimeEdit* timeFilterEnd_;
    QSpinBox* edFilterStep_;
    QRadioButton* rbtnFilterMin_;
    QRadioButton* rbtnFilterHours_;
    QRadioButton* rbtnFilterDays_;
    QComboBox* cbEvent_;
    QLabel* labFilterChannel_;
    QComboBox* cbFilterChannel_;
    QComboBox* cbValue_;

    QGroupBox* gbReportTune_;
    QRadioButton* rbLine_;
    QRadioButton* rbBar_;
    QRadioButton* rbTable_;
    QCheckBox* cbMarks_;
    QWidget* windowRow_;
    QSpinBox* edViewLen_;
    QSpinBox* edStartSample_;
    QSlider* TrackStart_;

    ReportChart* ReportChart_;
    QTableView* gridReport_;
    QMenu* popupReport_;
    std::vector<QAction*> printItems_;
};
