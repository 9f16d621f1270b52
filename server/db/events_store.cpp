/*
 * Turns an EventLogFilter into SQL text and runs it on the store: eventLogStatement,
 * reportChannelsStatement and typeList build the statements, and eventLog and channelsForReport
 * bind the period and the channel names as parameters. Writes go through insert and
 * insertUserNotFound. EventBatch wraps insert: its first row begins a transaction, and commit(),
 * or its destructor, ends it. A read either collects TEventRec records or hands each row, as a
 * view, to a callback while the query is read.
 */
#include "db/events_store.h"

namespace {
constexpr int kMessageTypes = 5;
}  // namespace

// Bit n-1 of the mask picks type n, for n from 1 to 5 only, so higher bits are ignored. For
// example, mask 0b00101 gives "(1, 3)".
QString typeList(uint8_t mask) {
    QStringList types;
    for (int n = 1; n <= kMessageTypes; ++n) {
        if (mask & (1 << (n - 1))) {
            types << QString::number(n);
        }
    }
    return types.isEmpty() ? QString()
                           : QLatin1Char('(') + types.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString eventLogStatement(const EventLogFilter& f) {
    QStringList parts;
    // A zero bound leaves that side open and its parameter out of the statement. eventLog binds
    // under the same conditions, so the two must stay in step.
    if (f.start != 0) {
        parts << QStringLiteral("date_time >= :prmDateTime1");
    }
    if (f.end != 0) {
        parts << QStringLiteral("date_time <= :prmDateTime2");
    }
    const QString types = typeList(f.typeMask);
    if (!types.isEmpty()) {
        parts << QStringLiteral("msgtypecode in ") + types;
    }
    if (!f.channelNames.isEmpty()) {
        QStringList params;
        // With two names this gives "b.channelhardname in (:prmStr1, :prmStr2)". Numbering starts
        // at 1 to match the names that eventLog binds.
        for (int i = 1; i <= f.channelNames.size(); ++i) {
            params << QStringLiteral(":prmStr%1").arg(i);
        }
        parts << QStringLiteral("b.channelhardname in (") + params.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }
    QString sql = QStringLiteral(
        "select a.*, b.channelhardname from eventlog a inner join channellist b on "
        "a.channelcode=b.code");
    if (!parts.isEmpty()) {
        sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
    }
    // code is an autoincrement key, so ordering by it returns the rows in the order they were
    // written.
    return sql + QStringLiteral("\r\norder by a.code");
}

QString reportChannelsStatement(const EventLogFilter& f) {
    const QString types = typeList(f.typeMask);
    // With no type selected the result is empty, which channelsForReport takes as nothing to run.
    if (types.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "select * from channellist where code in (select channelcode from eventlog where "
               "date_time >= :prmDateTime1 and date_time <= :prmDateTime2 and msgtypecode in ") +
           types + QLatin1Char(')');
}

bool EventsStore::insert(const EventRow& r) {
    return exec(
        QStringLiteral("insert into eventlog (date_time, msgtypecode, msgcode, channelcode, "
                       "msg, MsgWithCmd, \"message\") values (:prmDatetime1, :prmInt2, "
                       ":prmInt3, :prmInt4, :prmStr, :prmInt, :prmStr2)"),
        {{"prmDatetime1", r.dateTime},
         {"prmInt2", r.msgType},
         {"prmInt3", r.msgCode},
         {"prmInt4", r.channelCode},
         {"prmStr", r.msg},
         {"prmInt", r.msgWithCmd},
         {"prmStr2", r.message}});
}

bool EventsStore::insertUserNotFound(const QDateTime& when, int32_t msgType, int32_t msgCode,
                                     int32_t channelCode, const QString& msg) {
    return exec(
        QStringLiteral("insert into eventlog (date_time, msgtypecode, msgcode, channelcode, "
                       "msg) values (:prmDatetime1, :prmInt2, :prmInt3, :prmInt4, "
                       ":prmStr)"),
        {{"prmDatetime1", when},
         {"prmInt2", msgType},
         {"prmInt3", msgCode},
         {"prmInt4", channelCode},
         {"prmStr", msg}});
}

db::Fetched<std::vector<TEventRec>> EventsStore::eventLog(const EventLogFilter& f) {
    std::vector<TEventRec> out;
    const bool ok = eventLog(f, [&out](const TEventView& e) {
        out.push_back({e.code, e.dateTime, e.msgType, e.msgCode, e.msg.toString(),
                       e.channelHardName.toString(), e.msgWithCmd, e.message.toString()});
    });
    // On a failed read the records gathered so far are dropped, so the caller never gets part of
    // the log.
    return {ok, ok ? std::move(out) : std::vector<TEventRec>()};
}

bool EventsStore::eventLog(const EventLogFilter& f,
                           const std::function<void(const TEventView&)>& take) {
    db::Params params;
    if (f.start != 0) {
        params.push_back({"prmDateTime1", f.start});
    }
    if (f.end != 0) {
        params.push_back({"prmDateTime2", f.end});
    }
    // The names' parameters are prmStr1..prmStrN.
    std::vector<QByteArray> names;
    // The names are built into a vector that outlives the each() call. The pointers taken by
    // constData() below therefore stay valid while the statement is bound.
    for (int i = 0; i < f.channelNames.size(); ++i) {
        names.push_back("prmStr" + QByteArray::number(i + 1));
    }
    for (int i = 0; i < f.channelNames.size(); ++i) {
        params.push_back({names[size_t(i)].constData(), f.channelNames[i]});
    }
    // The outer lambda looks up the columns once and returns the lambda that reads one row through
    // those lookups.
    return each(eventLogStatement(f), params, [this, &take] {
        return [this, &take, code = column("code"), when = column("date_time"),
                type = column("msgtypecode"), msgCode = column("msgcode"), msg = column("msg"),
                channel = column("channelhardname"), withCmd = column("MsgWithCmd"),
                message = column("message")] {
            // The textView values point into the current row, so `take` must copy any text it
            // keeps.
            take(TEventView{integer(code), dateTime(when), integer(type), integer(msgCode),
                            textView(msg), textView(channel), integer(withCmd), textView(message)});
        };
    });
}

db::Fetched<std::vector<TChannelRec>> EventsStore::channelsForReport(const EventLogFilter& f) {
    const QString sql = reportChannelsStatement(f);
    // No message type selected: the statement has nothing to select by.
    if (sql.isEmpty()) {
        return {};
    }
    // The report statement always uses both bounds, so both are bound here, even when one is zero.
    return rows(sql, {{"prmDateTime1", f.start}, {"prmDateTime2", f.end}}, [this] {
        return [this, code = column("code"), device = column("devicename"),
                hardName = column("channelhardname"), userName = column("channelusername")] {
            TChannelRec c;
            c.code = q_.Field(code).AsInteger();
            c.devicename = text(device);
            c.channelhardname = text(hardName);
            c.channelusername = text(userName);
            return c;
        };
    });
}

bool EventBatch::add(const EventRow& row) {
    // The first add begins the transaction. If the begin fails, open_ stays false, the row is
    // written outside any transaction, and the next add tries to begin again.
    if (!open_) {
        open_ = store_.beginBatch();
    }
    return store_.insert(row);
}

bool EventBatch::commit() {
    if (!open_) {
        return true;
    }
    // open_ is cleared before the commit, so a failed commit is not tried again, and the
    // destructor's commit then returns true at once.
    open_ = false;
    return store_.commitBatch();
}
