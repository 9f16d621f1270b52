/*
 * Builds the event log page: a grid over EventLogModel, with filter, save and refresh actions on
 * the host's toolbar, the view menu and a pop-up. toolbutFilterClick fetches the channels, runs
 * the filter dialog and keeps the result as lastEventQuery_. runQuery sends that query, and
 * takeReply turns a good reply into rows, records rowsQuery_ with them and calls showPage. Refresh
 * repeats lastEventQuery_, while the export writes rowsQuery_, so its header names the query of
 * the rows on screen even after a later request fails.
 */
#include "event_log_page.h"

#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "channel_list.h"
#include "console_session.h"
#include "event_log_export.h"
#include "export_file_dialog.h"
#include "filter_form.h"
#include "grid_setup.h"
#include "page_caption.h"
#include "page_widgets.h"
#include "server_errors.h"
#include "time/clock.h"
#include "wire/codes.h"

EventLogPage::EventLogPage(PageHost& host, QWidget* parent)
    : ConsolePage(host, parent), model_(this) {
    gridEventLog_ =
        makeGrid(QStringLiteral("gridEventLog"), &model_, QAbstractItemView::SelectRows);
    gridEventLog_->horizontalHeader()->setStretchLastSection(true);
    connect(gridEventLog_, &QWidget::customContextMenuRequested, this, &EventLogPage::showGridMenu);
    // Any column but ID opens the filter, the empty placeholder row included, since its indexes
    // are valid too.
    connect(gridEventLog_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.column() > 0) {
            toolbutFilterClick();
        }
    });
    sizeColumns();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageCaption(QStringLiteral("Журнал событий")));
    layout->addWidget(gridEventLog_, 1);

    // One dialog serves the page's whole life, so the previous choices show again the next time it
    // opens.
    formFiltrer_ = new TformFiltrer(host.MsgBoxOwner());

    const QIcon filterIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const QIcon saveIcon = style()->standardIcon(QStyle::SP_DialogSaveButton);
    auto* filter = new QAction(filterIcon, QStringLiteral("Задать фильтр"), this);
    filter->setObjectName(QStringLiteral("toolbutFilter"));
    connect(filter, &QAction::triggered, this, &EventLogPage::toolbutFilterClick);
    auto* save = new QAction(saveIcon, QStringLiteral("Сохранить в файл CSV"), this);
    save->setObjectName(QStringLiteral("toolbutSave"));
    connect(save, &QAction::triggered, this, &EventLogPage::SaveEventLogToFile);
    // The host may have no toolbar or menu group for this view; the pop-up still offers the
    // actions.
    if (QToolBar* bar = host.viewToolBar(TViewKind::EventLog)) {
        bar->addAction(filter);
        bar->addAction(save);
    }
    if (QMenu* menu = host.viewMenuGroup(TViewKind::EventLog)) {
        menu->addAction(QStringLiteral("Задать фильтр..."), this,
                        &EventLogPage::toolbutFilterClick);
        menu->addAction(QStringLiteral("Сохранить..."), this, &EventLogPage::SaveEventLogToFile);
    }
    popupEvents_ = new QMenu(this);
    popupEvents_->setObjectName(QStringLiteral("popupEvents"));
    popupEvents_->addAction(filterIcon, QStringLiteral("Задать фильтр"), this,
                            &EventLogPage::toolbutFilterClick);
    popupEvents_->addAction(saveIcon, QStringLiteral("Сохранить в файл CSV"), this,
                            &EventLogPage::SaveEventLogToFile);
    popupEvents_->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                            QStringLiteral("Обновить"), this,
                            &EventLogPage::toolbutEventUpdateClick);
}

void EventLogPage::sizeColumns() {
    // The usual widths, unless the titles or the texts of the first rows need more.
    gridsetup::fitColumns(*gridEventLog_, eventlog::kColumns, &eventlog::columnWidth);
}

void EventLogPage::showPage() {
    sizeColumns();
    if (!model_.rows().empty()) {
        // With rows present, rowCount equals their number, so this selects the last real row.
        gridEventLog_->selectRow(model_.rowCount() - 1);
        gridEventLog_->scrollToBottom();
    }
    if (!host().isPanelVisible(TaskPage::EventLog)) {
        host().showPanel(TaskPage::EventLog);
    }
    gridEventLog_->setFocus();
}

void EventLogPage::refreshPage() {
    toolbutEventUpdateClick();
}

void EventLogPage::toolbutFilterClick() {
    ConsoleSession& session = host().session();
    if (!session.readyForRequest()) {
        return;
    }
    const auto channels = RequestChannelList(session);
    // A failed channel request clears the host's channel list before giving up.
    host().Channels() = channels ? *channels : std::vector<TChannelRec>();
    if (!channels) {
        return;
    }
    QStringList names;
    for (const TChannelRec& c : *channels) {
        names << c.channelhardname;
    }
    const auto filter = formFiltrer_->Execute(names);
    if (!filter) {
        return;  // the query and the rows shown stay as they were
    }
    // Stored before the request is sent, so "Обновить" repeats this query even if its reply fails.
    // The offered names let the export list every channel when none was chosen.
    lastEventQuery_ = EventLogQuery{*filter, names};
    runQuery(*lastEventQuery_);
}

void EventLogPage::toolbutEventUpdateClick() {
    if (!lastEventQuery_) {
        toolbutFilterClick();
        return;
    }
    if (!host().session().readyForRequest()) {
        return;
    }
    runQuery(*lastEventQuery_);
}

void EventLogPage::runQuery(const EventLogQuery& query) {
    ConsoleSession& session = host().session();
    const QByteArray reply = session.request(eventquery::request(query.filter));
    if (session.replySucceeded(reply, rqSendEventLog)) {
        takeReply(reply, query);
    }  // otherwise the rows of the previous reply stay
}

bool EventLogPage::takeReply(const QByteArray& reply, const EventLogQuery& query) {
    auto rows = EventRows::fromReply(reply);
    if (!rows) {
        // A reply that is not a list of rows is reported with the text for its packet code, and
        // the grid keeps its rows.
        host().session().myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                                      static_cast<int>(MsgType::Error));
        return false;
    }
    model_.setRows(std::move(*rows));
    // Set only together with the rows, so the export header always matches the grid.
    rowsQuery_ = query;
    showPage();
    return true;
}

void EventLogPage::showGridMenu(const QPoint& pos) {
    const QModelIndex index = gridEventLog_->indexAt(pos);
    // Outside the cells or on the ID column no menu appears. On the placeholder row the clicked
    // cell still becomes current, but no menu follows.
    if (!index.isValid() || index.column() < 1) {
        return;
    }
    gridEventLog_->setCurrentIndex(index);
    if (model_.rows().empty()) {
        return;
    }
    popupEvents_->exec(gridEventLog_->viewport()->mapToGlobal(pos));
}

void EventLogPage::SaveEventLogToFile() {
    // With no rows, or no query behind them, there is nothing to export, and the file dialog is
    // not shown.
    if (model_.rows().empty() || !rowsQuery_) {
        return;
    }
    const QString path = askExportFile(host().MsgBoxOwner());
    if (path.isEmpty()) {
        return;
    }
    TextExport out(path);
    if (out.open()) {
        writeEventLogExport(out, *rowsQuery_, model_.rows(), appClock().now());
        if (out.commit()) {
            return;
        }
    }
    // Reached when opening or committing fails; out.error() carries the text, for example when the
    // chosen folder no longer exists.
    host().session().myMessageBox(out.error(), static_cast<int>(MsgType::Error));
}
