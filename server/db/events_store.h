#pragma once
// The event log: the table eventlog. Rows are written by the channel engine, a whole
// pass of the mailboxes in one transaction (begin/commit), and read by the event-log
// and report requests. Channel names of a filter are bound parameters, never pasted
// into a statement.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "db/store.h"
#include "records/channel_rec.h"
#include "records/event_rec.h"

// Which rows the event log and the report read.
struct EventLogFilter {
    double start = 0;          // TDateTime; 0 = open
    double end = 0;            // TDateTime; 0 = open
    uint8_t typeMask = 0;      // bit N - 1 selects message type N, N = 1..5
    QStringList channelNames;  // empty = all channels
};

// "(1, 3)" for the selected message types; empty when none is selected.
QString typeList(uint8_t mask);
// The event log's statement, with parameters prmDateTime1, prmDateTime2 and
// prmStr1..prmStrN (one per channel name).
QString eventLogStatement(const EventLogFilter& f);
// The report's statement with parameters prmDateTime1 and prmDateTime2; empty when the
// mask selects no type.
QString reportChannelsStatement(const EventLogFilter& f);

// One row to write.
struct EventRow {
    QDateTime dateTime;
    int32_t msgType = 0;
    int32_t msgCode = 0;
    int32_t channelCode = 0;
    QString msg;
    int32_t msgWithCmd = 0;
    QString message;  // empty: null
};

class EventsStore : public Store {
public:
    using Store::Store;

    // A transaction for a batch of rows (EventBatch); false when none could be begun
    // (the rows are then written one by one).
    bool beginBatch() { return begin(); }
    bool commitBatch() { return commit(); }

    bool insert(const EventRow& row);
    // The row of a voice message left for a user that does not exist (no command, no text).
    bool insertUserNotFound(const QDateTime& when, int32_t msgType, int32_t msgCode,
                            int32_t channelCode, const QString& msg);

    // The rows the filter selects, in the order they were written.
    db::Fetched<std::vector<TEventRec>> eventLog(const EventLogFilter& f);
    // The same rows, each handed to `take` as it is read (its texts are valid only
    // during the call), so that a month of the log is never held as records; false
    // when reading failed.
    bool eventLog(const EventLogFilter& f, const std::function<void(const TEventView&)>& take);
    // The channels that have events of the filter's types in its period; not ok when
    // the mask selects no type.
    db::Fetched<std::vector<TChannelRec>> channelsForReport(const EventLogFilter& f);
};

// The rows of one pass of the mailboxes, written in one transaction that begins with
// the first row and ends with commit() (or the batch's end). A row that fails is
// reported as every failed statement is, and the rows before it stay in the batch.
// Writes that must not wait for the batch (a voice message's row) are made after a
// commit(), outside it.
class EventBatch {
public:
    explicit EventBatch(EventsStore& store) : store_(store) {}
    ~EventBatch() { commit(); }
    EventBatch(const EventBatch&) = delete;
    EventBatch& operator=(const EventBatch&) = delete;

    bool add(const EventRow& row);
    // Ends the transaction; false when the commit failed (logged; its rows are lost).
    bool commit();

private:
    EventsStore& store_;
    bool open_ = false;
};
