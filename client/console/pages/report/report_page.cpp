/*
 * The statistics report page. Its filter group edits the period, the cell, the kind and the
 * channel held in the host's ReportSettings; its view group chooses line, bars or table and the
 * chart's window. showPage, or a change in the filter, asks the service for the channels used in
 * the period (RequestReportChannels, then fillChannels). LoadReportData then fetches that
 * channel's rows and counts them into ReportSeries_, FillReportValues lists the values found, and
 * DrawReport shows the chosen series on the chart, or every series of the kind in the table. That
 * order matters, because drawing finds its series by the value box's current text. The settings
 * are the shared state: showSettings copies them into the widgets, and the handlers write them
 * back.
 */
#include "report_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "console_session.h"
#include "export_file_dialog.h"
#include "list_request.h"
#include "page_caption.h"
#include "page_widgets.h"
#include "report_chart.h"
#include "report_export.h"
#include "report_kinds.h"
#include "report_request.h"
#include "server_errors.h"
#include "time/clock.h"
#include "widgets/column_fitter.h"
#include "widgets/list_width.h"
#include "wire/codes.h"

namespace {

constexpr int kHardNameRole = Qt::UserRole;
// The characters a list box of the filter shows at least, where its group is narrower than its
// longest item.
constexpr int kListLeastChars = 7;

// Returns the pointer it was given, so a widget can be created and named in one expression.
template <typename W>
W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// Two blocks side by side where the page is wide enough for both, one above the
// other where it is not; the page never asks for the width of both. The filter and
// view groups stand so, and the view window's two fields in their group.
class GroupsRow : public QWidget {
public:
    // The layout adds the two blocks as children. The stretches share out space only along the
    // current direction.
    GroupsRow(QWidget* first, int firstStretch, QWidget* second, int secondStretch,
              const QString& name, int margin)
        : first_(first), second_(second) {
        setObjectName(name);
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(margin, 0, margin, 0);
        layout_->addWidget(first, firstStretch);
        layout_->addWidget(second, secondStretch);
    }

    // The least width is the wider block alone, not both side by side, so the page can always fall
    // back to the stacked arrangement.
    QSize minimumSizeHint() const override {
        const QMargins m = layout_->contentsMargins();
        const int width =
            std::max(first_->minimumSizeHint().width(), second_->minimumSizeHint().width()) +
            m.left() + m.right();
        return {width, QWidget::minimumSizeHint().height()};
    }
    // The height of the two blocks one above the other.
    int stackedHeight() const {
        const QMargins m = layout_->contentsMargins();
        // Uses size hints, not minimums, and ignores the current direction, so a caller can
        // reserve the stacked height whichever way the blocks stand now.
        return first_->sizeHint().height() + layout_->spacing() + second_->sizeHint().height() +
               m.top() + m.bottom();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const QMargins m = layout_->contentsMargins();
        const int both = first_->minimumSizeHint().width() + second_->minimumSizeHint().width() +
                         layout_->spacing() + m.left() + m.right();
        // Side by side only when both least widths, the spacing and the margins fit. For example,
        // blocks of 300 and 200 with spacing 6 and margins 6 and 6 need a width of 518.
        const auto direction = width() >= both ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Geometry is updated only when the direction really changes, so a plain resize doesn't
        // ask the parent to lay out again for a new height.
        if (layout_->direction() != direction) {
            layout_->setDirection(direction);
            updateGeometry();
        }
        QWidget::resizeEvent(event);
    }

private:
    QWidget* first_;
    QWidget* second_;
    QBoxLayout* layout_;
};

}  // namespace

// The groups are built first because GroupsRow takes gbFilter_ and gbReportTune_. setView comes
// last and draws with ReportSeries_ still empty, which hides both views until a report is loaded.
ReportPage::ReportPage(PageHost& host, QWidget* parent)
    : ConsolePage(host, parent), tableModel_(this), printer_(QPrinter::HighResolution) {
    buildFilterGroup();
    buildViewGroup();

    // Created without a parent; the reportView layout adopts it below.
    ReportChart_ = new ReportChart;
    ReportChart_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chart or the table, below the groups. The room is never so low that the count
    // axis' title is shortened: the plot keeps the length of the title's longest word,
    // beside what the chart takes round it (its title, the time axis' values and title,
    // its margins). That is reckoned from the fonts before the chart is first laid out,
    // and measured once it is. The groups and that room together are as high as they are
    // with the groups one above the other, however they stand: so the window's first
    // size has room for them, and the page asks for no more when they come to stand so.
    auto* groups =
        new GroupsRow(gbFilter_, 3, gbReportTune_, 2, QStringLiteral("pnlReportGroups"), 6);
    auto* below = new QWidget;
    auto* reportView = new QWidget;
    // aroundPlot is the chart's height outside its plot. For example, 120.4 with a longest word of
    // 95.2 gives ceil(215.6) + 1 = 217. The minimum only ever grows, so repeated plot changes
    // can't make the page's height swing back and forth.
    const auto fitChartHeight = [this, groups, below, reportView](qreal aroundPlot) {
        const QList<QAbstractAxis*> counts = ReportChart_->chart()->axes(Qt::Vertical);
        if (counts.isEmpty()) {
            return;
        }
        const QFontMetricsF fm(counts.front()->titleFont());
        qreal longest = 0;
        // The longest single word counts, because titleLines puts any word on a line of its own
        // and elides only a word longer than the plot's height.
        for (const QString& word : counts.front()->titleText().split(QLatin1Char(' '))) {
            longest = std::max(longest, fm.horizontalAdvance(word));
        }
        const int least = static_cast<int>(std::ceil(aroundPlot + longest)) + 1;
        if (reportView->minimumHeight() < least) {
            reportView->setMinimumHeight(least);
            // The outer block reserves the stacked groups plus the view's least height, so it has
            // room even when the groups stand one above the other.
            below->setMinimumHeight(groups->stackedHeight() + below->layout()->spacing() + least);
        }
    };
    // The custom context-menu policy set on the chart above is what makes a right click emit this
    // signal.
    connect(ReportChart_, &QWidget::customContextMenuRequested, this, &ReportPage::showChartMenu);
    ReportChart_->hide();

    gridReport_ =
        makeGrid(QStringLiteral("gridReport"), &tableModel_, QAbstractItemView::SelectItems);
    connect(gridReport_, &QWidget::customContextMenuRequested, this, &ReportPage::showGridMenu);
    gridReport_->hide();

    // Both views share one layout with equal stretch, and at most one of them is shown at a time.
    auto* views = new QVBoxLayout(reportView);
    views->setContentsMargins(0, 0, 0, 0);
    views->addWidget(ReportChart_, 1);
    views->addWidget(gridReport_, 1);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    belowLayout->setSpacing(4);
    belowLayout->addWidget(groups);
    belowLayout->addWidget(reportView, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new PageCaption(QStringLiteral("Отчеты")));
    layout->addWidget(below, 1);

    // A first estimate from the time axis' fonts, made before the chart has ever been laid out.
    if (const QList<QAbstractAxis*> times = ReportChart_->chart()->axes(Qt::Horizontal);
        !times.isEmpty()) {
        const QFontMetricsF title(times.front()->titleFont());
        const QFontMetricsF values(times.front()->labelsFont());
        fitChartHeight(5 * title.lineSpacing() + values.lineSpacing());
    }
    // Once a real plot exists, the measured space around it replaces the estimate. An empty plot
    // means the chart is not laid out yet.
    connect(ReportChart_->chart(), &QChart::plotAreaChanged, this,
            [this, fitChartHeight](const QRectF& plot) {
                if (!plot.isEmpty()) {
                    fitChartHeight(ReportChart_->chart()->size().height() - plot.height());
                }
            });

    buildCommands();
    setView(View::Line);
}

void ReportPage::buildFilterGroup() {
    gbFilter_ =
        named(new QGroupBox(QStringLiteral(" Параметры фильтра ")), QStringLiteral("gbFilter"));
    dateFilterBegin_ = makeDatePicker(QStringLiteral("dateFilterBegin"));
    timeFilterBegin_ = makeTimePicker(QStringLiteral("timeFilterBegin"), QStringLiteral("H:mm"));
    dateFilterEnd_ = makeDatePicker(QStringLiteral("dateFilterEnd"));
    timeFilterEnd_ = makeTimePicker(QStringLiteral("timeFilterEnd"), QStringLiteral("H:mm"));
    edFilterStep_ = named(new QSpinBox, QStringLiteral("edFilterStep"));
    // The wrapping makes a step past kMaxCells come back to 1.
    edFilterStep_->setRange(1, report::kMaxCells);
    edFilterStep_->setWrapping(true);
    rbtnFilterMin_ =
        named(new QRadioButton(QStringLiteral("Минуты")), QStringLiteral("rbtnFilterMin"));
    rbtnFilterHours_ =
        named(new QRadioButton(QStringLiteral("Часы")), QStringLiteral("rbtnFilterHours"));
    rbtnFilterDays_ =
        named(new QRadioButton(QStringLiteral("Дни")), QStringLiteral("rbtnFilterDays"));
    // The group makes the units exclusive. unitChanged runs only on a click, not on setChecked, so
    // showSettings calls it itself.
    auto* units = new QButtonGroup(this);
    for (QRadioButton* b : {rbtnFilterMin_, rbtnFilterHours_, rbtnFilterDays_}) {
        units->addButton(b);
        connect(b, &QRadioButton::clicked, this, &ReportPage::unitChanged);
    }
    rbtnFilterHours_->setChecked(true);
    auto* change =
        named(new QPushButton(QStringLiteral("Изменить")), QStringLiteral("btnFilterChange"));
    connect(change, &QPushButton::clicked, this, &ReportPage::btnFilterChangeClick);

    cbEvent_ = named(new QComboBox, QStringLiteral("cbEvent"));
    // The list is in bit order, so index i stands for bit 1 << i, both in the handlers below and
    // in kindIndex in showSettings.
    for (int i = 0; i < report::kKindCount; ++i) {
        cbEvent_->addItem(report::ReportEventName(1 << i));
    }
    // activated fires only on a user's choice, not on setCurrentIndex, so filling or setting the
    // list from the code never reloads the report.
    connect(cbEvent_, &QComboBox::activated, this, &ReportPage::cbEventChange);
    labFilterChannel_ = named(new QLabel, QStringLiteral("labFilterChannel"));
    cbFilterChannel_ = named(new QComboBox, QStringLiteral("cbFilterChannel"));
    connect(cbFilterChannel_, &QComboBox::activated, this, &ReportPage::cbFilterChannelChange);
    cbValue_ = named(new QComboBox, QStringLiteral("cbValue"));
    // As wide as the longest item where the group has room, and no wider than it has (a
    // channel's "device (name)" takes 75 characters), so that the page never widens for a
    // list: a box's own size policy lets it shrink to its least width, which is a few
    // characters, not its items'. The list opens as wide as its longest item.
    for (QComboBox* box : {cbFilterChannel_, cbValue_}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumContentsLength(kListLeastChars);
        widgets::openListWhole(*box);
    }
    // A new value only redraws: every value's series is already counted in ReportSeries_.
    connect(cbValue_, &QComboBox::activated, this, [this] { DrawReport(); });

    auto* g = new QGridLayout(gbFilter_);
    g->addWidget(new QLabel(QStringLiteral("С:")), 0, 0);
    g->addWidget(dateFilterBegin_, 0, 1);
    g->addWidget(timeFilterBegin_, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("По:")), 0, 3, Qt::AlignRight);
    g->addWidget(dateFilterEnd_, 0, 4);
    g->addWidget(timeFilterEnd_, 0, 5);
    auto* step = new QHBoxLayout;
    step->addWidget(edFilterStep_);
    step->addWidget(rbtnFilterMin_);
    step->addWidget(rbtnFilterHours_);
    step->addWidget(rbtnFilterDays_);
    step->addStretch();
    step->addWidget(change);
    g->addWidget(new QLabel(QStringLiteral("Отрезок:")), 1, 0);
    g->addLayout(step, 1, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Событие:")), 2, 0);
    g->addWidget(cbEvent_, 2, 1, 1, 5);
    g->addWidget(labFilterChannel_, 3, 0, 1, 6);
    // A channel's name may be long: its list has a row of its own.
    g->addWidget(cbFilterChannel_, 4, 0, 1, 6, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Значение:")), 5, 0);
    g->addWidget(cbValue_, 5, 1, 1, 5, Qt::AlignLeft);
}

void ReportPage::buildViewGroup() {
    gbReportTune_ =
        named(new QGroupBox(QStringLiteral(" Вид отчета ")), QStringLiteral("gbReportTune"));
    rbLine_ = named(new QRadioButton(QStringLiteral("Линия")), QStringLiteral("rbLine"));
    rbBar_ = named(new QRadioButton(QStringLiteral("Прямоугольник")), QStringLiteral("rbBar"));
    rbTable_ = named(new QRadioButton(QStringLiteral("Таблица")), QStringLiteral("rbTable"));
    auto* views = new QButtonGroup(this);
    views->addButton(rbLine_);
    views->addButton(rbBar_);
    views->addButton(rbTable_);
    connect(rbLine_, &QRadioButton::clicked, this, [this] { setView(View::Line); });
    connect(rbBar_, &QRadioButton::clicked, this, [this] { setView(View::Bar); });
    connect(rbTable_, &QRadioButton::clicked, this, [this] { setView(View::Table); });
    cbMarks_ =
        named(new QCheckBox(QStringLiteral("Значения на графике")), QStringLiteral("cbMarks"));
    connect(cbMarks_, &QCheckBox::clicked, this, [this] { DrawReport(); });

    edViewLen_ = named(new QSpinBox, QStringLiteral("edViewLen"));
    // A first range only; LoadReportData sets it again to the size of each report it loads.
    edViewLen_->setRange(2, report::kMaxCells);
    // valueChanged, so each step of the spin box moves the chart's window at once.
    connect(edViewLen_, &QSpinBox::valueChanged, this, [this] { applyWindow(); });
    edStartSample_ = named(new QSpinBox, QStringLiteral("edStartSample"));
    TrackStart_ = named(new QSlider(Qt::Horizontal), QStringLiteral("TrackStart"));
    // The slider is what moves the window. The start box is updated with its signals blocked, and
    // applyWindow runs only from here.
    connect(TrackStart_, &QSlider::valueChanged, this, [this](int v) {
        const QSignalBlocker block(edStartSample_);
        edStartSample_->setValue(v);
        applyWindow();
    });
    // The start box reaches the slider only when its editing is finished, and through the slider
    // it reaches applyWindow. An unchanged value emits nothing.
    connect(edStartSample_, &QSpinBox::editingFinished, this,
            [this] { TrackStart_->setValue(edStartSample_->value()); });

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rbLine_);
    kinds->addWidget(rbBar_);
    kinds->addWidget(rbTable_);
    kinds->addStretch();
    kinds->addWidget(cbMarks_);
    // The window's length and start on one row where they fit, leaving the chart
    // the height of a row more.
    const auto field = [](const QString& caption, QSpinBox* spin) {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(caption));
        row->addWidget(spin, 1);
        return box;
    };
    windowRow_ = new QWidget;
    auto* w = new QVBoxLayout(windowRow_);
    w->setContentsMargins(0, 0, 0, 0);
    w->addWidget(
        new GroupsRow(field(QStringLiteral("Обзор длиной (выборки):"), edViewLen_), 1,
                      field(QStringLiteral("Показать график с выборки №:"), edStartSample_), 1,
                      QStringLiteral("pnlReportWindow"), 0));
    w->addWidget(TrackStart_);
    auto* v = new QVBoxLayout(gbReportTune_);
    v->addLayout(kinds);
    v->addWidget(windowRow_);
    v->addStretch();
}

// Each print action goes into printItems_ so that setView can hide all of them in the table view.
// The save actions stay visible, because export works in every view.
void ReportPage::buildCommands() {
    const QIcon printIcon = QIcon::fromTheme(
        QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileDialogContentsView));
    const QIcon saveIcon = style()->standardIcon(QStyle::SP_DialogSaveButton);
    auto* print = new QAction(printIcon, QStringLiteral("Печать отчета"), this);
    print->setObjectName(QStringLiteral("toolbutPrintReport"));
    connect(print, &QAction::triggered, this, &ReportPage::PrintReport);
    auto* save = new QAction(saveIcon, QStringLiteral("Сохранить отчет"), this);
    save->setObjectName(QStringLiteral("toolbutSaveReport"));
    connect(save, &QAction::triggered, this, &ReportPage::SaveReportToFile);
    printItems_.push_back(print);
    // The host may give no toolbar or menu group; the actions are then simply not added there.
    if (QToolBar* bar = host().viewToolBar(TViewKind::Report)) {
        bar->addAction(print);
        bar->addAction(save);
    }
    if (QMenu* menu = host().viewMenuGroup(TViewKind::Report)) {
        QAction* mnuPrint =
            menu->addAction(QStringLiteral("Распечатать отчет"), this, &ReportPage::PrintReport);
        mnuPrint->setObjectName(QStringLiteral("mnuReportPrint"));
        printItems_.push_back(mnuPrint);
        menu->addAction(QStringLiteral("Сохранить..."), this, &ReportPage::SaveReportToFile);
    }
    popupReport_ = named(new QMenu(this), QStringLiteral("popupReport"));
    QAction* popupPrint = popupReport_->addAction(printIcon, QStringLiteral("Распечатать отчет"),
                                                  this, &ReportPage::PrintReport);
    popupPrint->setObjectName(QStringLiteral("mnuPrintReport"));
    printItems_.push_back(popupPrint);
    popupReport_->addAction(saveIcon, QStringLiteral("Сохранить отчет"), this,
                            &ReportPage::SaveReportToFile);
    // "Обновить" runs showPage again, which reloads the channels and the rows.
    popupReport_->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                            QStringLiteral("Обновить"), this, &ReportPage::showPage);
}

// The same cap as countReport applies, so the spin ranges match the length of the counts vectors.
int ReportPage::cellCount() {
    return std::min(report::cellCount(period()), report::kMaxCells);
}

// Built from the saved settings, not from the pickers, which may hold edits that "Изменить" has
// not applied.
report::ReportPeriod ReportPage::period() {
    const ReportSettings& r = host().reportSettings();
    return {r.dateBegin, r.dateEnd, r.timeCell};
}

report::CellUnit ReportPage::unit() const {
    if (rbtnFilterDays_->isChecked()) {
        return report::CellUnit::Days;
    }
    // Hours unless minutes or days is checked.
    return rbtnFilterMin_->isChecked() ? report::CellUnit::Minutes : report::CellUnit::Hours;
}

void ReportPage::unitChanged() {
    const bool days = unit() == report::CellUnit::Days;
    // Time is disabled in days, because pickedMoment then ignores it. In hours the format shows
    // "H" alone, because the minutes would be dropped anyway.
    timeFilterBegin_->setEnabled(!days);
    timeFilterEnd_->setEnabled(!days);
    const QString format =
        unit() == report::CellUnit::Hours ? QStringLiteral("H") : QStringLiteral("H:mm");
    timeFilterBegin_->setDisplayFormat(format);
    timeFilterEnd_->setDisplayFormat(format);
}

std::optional<QStringList> ReportPage::RequestReportChannels(tdt::TDateTime begin,
                                                             tdt::TDateTime end) {
    ConsoleSession& session = host().session();
    // Returns nullopt when the session can't take a request or the request fails. An empty list is
    // a valid answer: no channel was used in the period.
    if (!session.readyForRequest()) {
        return std::nullopt;
    }
    const auto list = consolerequests::requestList(session, report::channelsRequest(begin, end),
                                                   channelrec::kSize, readChannelRec);
    if (!list) {
        return std::nullopt;
    }
    QStringList names;
    for (const TChannelRec& c : *list) {
        names << c.channelhardname;
    }
    return names;
}

void ReportPage::fillChannels(const QStringList& names, bool clearWhenEmpty) {
    ReportSettings& r = host().reportSettings();
    labFilterChannel_->setText(names.isEmpty()
                                   ? QStringLiteral("В указанном периоде каналы не использовались")
                                   : QStringLiteral("В указанном периоде использовались каналы"));
    cbFilterChannel_->setEnabled(!names.isEmpty());
    // The list's signals are blocked while it is cleared and refilled.
    const QSignalBlocker block(cbFilterChannel_);
    cbFilterChannel_->clear();
    for (const QString& hard : names) {
        // The hard name rides along as the item's data: a channel missing from
        // the channel list, or one whose name holds " (", still counts.
        const TChannelRec* known = nullptr;
        // A linear search of the host's channels for each name listed.
        for (const TChannelRec& c : host().Channels()) {
            if (c.channelhardname == hard) {
                known = &c;
                break;
            }
        }
        cbFilterChannel_->addItem(
            report::channelDisplayName(hard, known ? known->channelusername : QString(), known),
            hard);
    }
    // The saved channel stays current when it is in the new list. Otherwise the first listed
    // channel becomes current and is saved; with no channels at all, clearWhenEmpty decides
    // whether the saved name is dropped.
    const int current = r.channelName.isEmpty() ? -1 : cbFilterChannel_->findData(r.channelName);
    if (current >= 0) {
        cbFilterChannel_->setCurrentIndex(current);
    } else if (names.isEmpty()) {
        if (clearWhenEmpty) {
            r.channelName.clear();
        }
    } else {
        r.channelName = names.first();
        cbFilterChannel_->setCurrentIndex(0);
    }
}

// Copies the saved settings into the widgets. Radio setChecked emits no click, hence the explicit
// unitChanged call. kindIndex gives -1 for a mask that is not exactly one kind, and that leaves
// the kind list with no current item.
void ReportPage::showSettings() {
    const ReportSettings& r = host().reportSettings();
    const tdt::WallClock begin = tdt::wallClock(r.dateBegin);
    const tdt::WallClock end = tdt::wallClock(r.dateEnd);
    dateFilterBegin_->setDate(begin.date);
    timeFilterBegin_->setTime(begin.time);
    dateFilterEnd_->setDate(end.date);
    timeFilterEnd_->setTime(end.time);
    switch (report::unitOf(r.timeCell)) {
        case report::CellUnit::Days:
            rbtnFilterDays_->setChecked(true);
            break;
        case report::CellUnit::Hours:
            rbtnFilterHours_->setChecked(true);
            break;
        case report::CellUnit::Minutes:
            rbtnFilterMin_->setChecked(true);
            break;
    }
    unitChanged();
    // For example, a timeCell of 120 checks hours and sets the step to 2.
    edFilterStep_->setValue(report::stepOf(r.timeCell));
    const QSignalBlocker block(cbEvent_);
    cbEvent_->setCurrentIndex(report::kindIndex(r.eventTypes));
}

void ReportPage::showPage() {
    // The page is left untouched when the session can't take a request or a request below fails.
    if (!host().session().readyForRequest()) {
        return;
    }
    const ReportSettings& r = host().reportSettings();
    const auto names = RequestReportChannels(r.dateBegin, r.dateEnd);
    if (!names) {
        return;
    }
    fillChannels(*names, true);
    showSettings();
    if (!LoadReportData()) {
        return;
    }
    FillReportValues();
    if (!host().isPanelVisible(TaskPage::Report)) {
        host().showPanel(TaskPage::Report);
    }
    setView(view());  // the print items, the controls and the drawing of the view
}

// Returns false, leaving ReportSeries_ and the window controls as they were, when the session
// can't take a request, the request fails or the reply can't be read. With no channel chosen there
// is no request: one series of zeros keyed by the kind stands in.
bool ReportPage::LoadReportData() {
    const ReportSettings& r = host().reportSettings();
    const report::ReportPeriod p = period();
    const int n = cellCount();
    if (r.channelName.isEmpty()) {
        ReportSeries_ = {TMySerie{r.eventTypes, QString(), std::vector<int32_t>(n, 0)}};
    } else {
        ConsoleSession& session = host().session();
        if (!session.readyForRequest()) {
            return false;
        }
        const QByteArray reply = session.request(report::rowsRequest(p, r.channelName));
        if (!session.replySucceeded(reply, rqSendEventLog)) {
            return false;
        }
        const auto rows = EventRows::fromReply(reply);
        // The message text comes from the reply's code.
        if (!rows) {
            session.myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                                 static_cast<int>(MsgType::Error));
            return false;
        }
        ReportSeries_ = report::countReport(*rows, p, r.eventTypes);
    }
    // Signals are blocked so that setting the ranges and values doesn't re-window a chart that
    // still shows the old report. DrawReport applies the window afterwards.
    const QSignalBlocker blockLen(edViewLen_);
    const QSignalBlocker blockTrack(TrackStart_);
    const QSignalBlocker blockStart(edStartSample_);
    // At least two cells in view, unless the report has only one.
    edViewLen_->setRange(std::clamp(n, 1, 2), std::max(n, 1));
    edViewLen_->setValue(n);
    // The window can start on any cell from 0 to n-1.
    TrackStart_->setRange(0, std::max(n - 1, 0));
    TrackStart_->setValue(0);
    edStartSample_->setRange(0, std::max(n - 1, 0));
    edStartSample_->setValue(0);
    return true;
}

// Lists one item per series of the kind, in creation order. A single-value kind lists its one
// empty name in a disabled box. Making item 0 current lets DrawReport find the first series.
void ReportPage::FillReportValues() {
    const int kind = host().reportSettings().eventTypes;
    cbValue_->clear();
    cbValue_->setEnabled(report::isMultiValue(kind));
    for (const TMySerie* s : report::seriesOfKind(ReportSeries_, kind)) {
        cbValue_->addItem(s->name);
    }
    cbValue_->setCurrentIndex(cbValue_->count() > 0 ? 0 : -1);
}

void ReportPage::setReportStatus(const QString& text) {
    // The status bar speaks of the report only while it is the page shown.
    if (host().isPanelVisible(TaskPage::Report)) {
        host().setStatusText(text);
    }
}

// Finds the series to draw: for a single-value kind the first series of the kind, for a
// multi-value kind the one whose name equals the value box's text. When none matches, both views
// are hidden and the status bar says so.
void ReportPage::DrawReport() {
    const int kind = host().reportSettings().eventTypes;
    const bool multi = report::isMultiValue(kind);
    const TMySerie* drawn = nullptr;
    for (const TMySerie* s : report::seriesOfKind(ReportSeries_, kind)) {
        if (!multi || s->name == cbValue_->currentText()) {
            drawn = s;
            break;
        }
    }
    if (!drawn) {
        gridReport_->hide();
        ReportChart_->hide();
        setReportStatus(QStringLiteral("Указанные события не зафиксированы."));
        return;
    }
    setReportStatus(QString());
    const report::ReportPeriod p = period();
    // The table shows every series of the kind as a column, while the chart shows only the chosen
    // one.
    if (view() == View::Table) {
        std::vector<TMySerie> columns;
        for (const TMySerie* s : report::seriesOfKind(ReportSeries_, kind)) {
            columns.push_back(*s);
        }
        tableModel_.setReport(p, std::move(columns), multi);
        // The times as wide as they are, a count as wide as its title; a column the user
        // widened keeps his width through a new report.
        const QFontMetrics fm = gridReport_->horizontalHeader()->fontMetrics();
        // The time column is sized by its contents, and each count column by its header text plus
        // 24 pixels.
        std::vector<int> usual{widgets::contentWidth(*gridReport_, 0)};
        for (int c = 1; c < tableModel_.columnCount(); ++c) {
            usual.push_back(
                fm.horizontalAdvance(tableModel_.headerData(c, Qt::Horizontal).toString()) + 24);
        }
        widgets::keepColumnsInView(*gridReport_, std::move(usual));
        ReportChart_->hide();
        gridReport_->show();
        return;
    }
    // For example, kind 16 with the value 101 gives the title: График "Вызванные отделы, 101".
    QString title = QStringLiteral("График \"") + report::ReportEventName(kind);
    if (multi && !cbValue_->currentText().isEmpty()) {
        title += QStringLiteral(", ") + cbValue_->currentText();
    }
    title += QLatin1Char('"');
    ReportChart_->draw({p, drawn->counts, title, view() == View::Bar, cbMarks_->isChecked()});
    gridReport_->hide();
    ReportChart_->show();
    // Runs after draw, so the current start and length are applied to the newly drawn chart.
    applyWindow();
}

// The slider gives the first cell shown and edViewLen_ the number of cells.
void ReportPage::applyWindow() {
    ReportChart_->setWindow(TrackStart_->value(), edViewLen_->value());
}

// The view is not stored anywhere; it is read back from the radio buttons.
ReportPage::View ReportPage::view() const {
    if (rbTable_->isChecked()) {
        return View::Table;
    }
    return rbBar_->isChecked() ? View::Bar : View::Line;
}

// The radios are set explicitly because this is also called from the code. In the table view the
// window controls, the marks box and the print items are hidden, since only the chart can be
// printed.
void ReportPage::setView(View v) {
    rbLine_->setChecked(v == View::Line);
    rbBar_->setChecked(v == View::Bar);
    rbTable_->setChecked(v == View::Table);
    const bool chart = v != View::Table;
    windowRow_->setVisible(chart);
    cbMarks_->setVisible(chart);
    for (QAction* a : printItems_) {
        a->setVisible(chart);
    }
    DrawReport();
}

void ReportPage::btnFilterChangeClick() {
    const report::CellUnit u = unit();
    const report::ReportPeriod p{
        report::pickedMoment(dateFilterBegin_->date(), timeFilterBegin_->time(), u),
        report::pickedMoment(dateFilterEnd_->date(), timeFilterEnd_->time(), u),
        report::cellMinutes(edFilterStep_->value(), u)};
    // A refusal shows a message and changes nothing.
    if (const QString refusal = report::checkReportChange(p, cbEvent_->currentIndex());
        !refusal.isEmpty()) {
        host().session().myMessageBox(refusal, static_cast<int>(MsgType::Error));
        return;
    }
    ReportSettings& r = host().reportSettings();
    // The dates are saved before the channel request. The cell and the kind are saved only after
    // that request succeeds.
    r.dateBegin = p.begin;
    r.dateEnd = p.end;
    const auto names = RequestReportChannels(p.begin, p.end);
    if (!names) {
        return;
    }
    fillChannels(*names, false);
    r.channelName = cbFilterChannel_->currentData().toString();
    r.timeCell = p.cell;
    // checkReportChange has already refused index -1, so the shift gets an index from 0 to 11.
    r.eventTypes = 1 << cbEvent_->currentIndex();
    if (LoadReportData()) {
        FillReportValues();
        DrawReport();
    }
}

void ReportPage::cbEventChange(int index) {
    // An index below zero, meaning no item, is ignored.
    if (index < 0) {
        return;
    }
    ReportSettings& r = host().reportSettings();
    // A new kind keeps the period, fetches the channels again, and keeps the saved channel if it
    // is still listed.
    r.eventTypes = 1 << index;
    const auto names = RequestReportChannels(r.dateBegin, r.dateEnd);
    if (!names) {
        return;
    }
    fillChannels(*names, true);
    r.channelName = cbFilterChannel_->currentData().toString();
    if (LoadReportData()) {
        FillReportValues();
        DrawReport();
    }
}

void ReportPage::cbFilterChannelChange(int index) {
    // The hard name comes from the item's data, not from its shown text. The channel list is not
    // fetched again.
    host().reportSettings().channelName = cbFilterChannel_->itemData(index).toString();
    if (LoadReportData()) {
        FillReportValues();
        DrawReport();
    }
}

void ReportPage::showGridMenu(const QPoint& pos) {
    const QModelIndex index = gridReport_->indexAt(pos);
    // Only a count cell opens the menu; the time column and empty space do not.
    if (!index.isValid() || index.column() < 1) {
        return;
    }
    gridReport_->setCurrentIndex(index);
    popupReport_->exec(gridReport_->viewport()->mapToGlobal(pos));
}

void ReportPage::showChartMenu(const QPoint& pos) {
    popupReport_->exec(ReportChart_->mapToGlobal(pos));
}

void ReportPage::SaveReportToFile() {
    // Nothing happens before a report is loaded.
    if (ReportSeries_.empty()) {
        return;
    }
    const QString path = askExportFile(host().MsgBoxOwner());
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    const ReportSettings& r = host().reportSettings();
    ReportExportData report{period(), r.channelName, r.eventTypes, {}};
    for (const TMySerie* s : report::seriesOfKind(ReportSeries_, r.eventTypes)) {
        report.series.push_back(*s);
    }
    TextExport out(path);
    // The error message is shown when either opening or committing the file fails.
    if (out.open()) {
        writeReportExport(out, report, appClock().now());
        if (out.commit()) {
            return;
        }
    }
    host().session().myMessageBox(out.error(), static_cast<int>(MsgType::Error));
}

void ReportPage::PrintReport() {
    // Nothing is printed in the table view, or when the chart is hidden because no series matched.
    if (view() == View::Table || ReportChart_->isHidden()) {
        return;
    }
    // printer_ is a member, so the dialog opens with the choices made at the last print.
    QPrintDialog dlg(&printer_, host().MsgBoxOwner());
    dlg.setWindowTitle(QStringLiteral("Печать отчета"));
    if (dlg.exec() == QDialog::Accepted) {
        printChart(printer_);
    }
}

void ReportPage::printChart(QPrinter& printer) {
    ReportChart_->print(printer);
}
