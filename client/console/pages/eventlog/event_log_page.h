#pragma once
// "Журнал событий": the event log filtered by period, message types and
// channels (request 12), shown in a grid over the reply's rows, refreshed with
// the same query and exported as "|"-separated text.

#include <optional>

#include "event_log_model.h"
#include "event_log_query.h"
#include "page_host.h"

class QAction;
class QMenu;
class QTableView;
class TformFiltrer;

class EventLogPage : public ConsolePage {
    Q_OBJECT
public:
    explicit EventLogPage(PageHost& host, QWidget* parent = nullptr);

    // ShowEventLog: shows the rows of the last reply; asks the service nothing.
    void showPage() override;
    // "Обновить": the last query again, or the filter when there is none yet.
    void refreshPage() override;

    // "Задать фильтр": the channel list, the filter dialog, the query.
    void toolbutFilterClick();
    void toolbutEventUpdateClick();
    // "Сохранить в файл CSV".
    void SaveEventLogToFile();

    // Shows the rows of a reply 112 to `query`; false (after the message) when
    // the reply is not a list of rows.
    bool takeReply(const QByteArray& reply, const EventLogQuery& query);

    QTableView* grid() const { return gridEventLog_; }
    const EventLogModel& model() const { return model_; }
    TformFiltrer* filterForm() const { return formFiltrer_; }
    QMenu* popupEvents() const { return popupEvents_; }
    // The query whose rows are shown, if any.
    const std::optional<EventLogQuery>& rowsQuery() const { return rowsQuery_; }

private:
    // Sends `query`; on success its rows replace the grid's.
    void runQuery(const EventLogQuery& query);
    void showGridMenu(const QPoint& pos);
    void sizeColumns();

    EventLogModel model_;
    QTableView* gridEventLog_;
    TformFiltrer* formFiltrer_;
    QMenu* popupEvents_;
    std::optional<EventLogQuery> lastEventQuery_;  // LastEventQuery: the last one built
    std::optional<EventLogQuery> rowsQuery_;       // the one that produced the rows shown
};
