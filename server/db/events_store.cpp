#include "db/events_store.h"

namespace {
constexpr int kMessageTypes = 5;
}  // namespace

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
    return sql + QStringLiteral("\r\norder by a.code");
}

QString reportChannelsStatement(const EventLogFilter& f) {
    const QString types = typeList(f.typeMask);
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
    q_.Close();
    q_.ClearSQL();
    q_.AddSQL(eventLogStatement(f));
    if (f.start != 0) {
        q_.ParamByName(QStringLiteral("prmDateTime1")).SetValue(f.start);
    }
    if (f.end != 0) {
        q_.ParamByName(QStringLiteral("prmDateTime2")).SetValue(f.end);
    }
    for (int i = 0; i < f.channelNames.size(); ++i) {
        q_.ParamByName(QStringLiteral("prmStr%1").arg(i + 1)).SetValue(f.channelNames[i]);
    }
    if (!q_.OpenForward()) {
        return {};
    }
    const int code = column("code");
    const int dateTime = column("date_time");
    const int type = column("msgtypecode");
    const int msgCode = column("msgcode");
    const int msg = column("msg");
    const int channel = column("channelhardname");
    const int withCmd = column("MsgWithCmd");
    const int message = column("message");
    std::vector<TEventRec> rows;
    while (q_.Next()) {
        TEventRec e;
        e.code = q_.Field(code).AsInteger();
        e.dateTime = q_.Field(dateTime).AsTDateTime();
        e.msgType = q_.Field(type).AsInteger();
        e.msgCode = q_.Field(msgCode).AsInteger();
        e.msg = text(msg);
        e.channelHardName = text(channel);
        e.msgWithCmd = q_.Field(withCmd).AsInteger();
        e.message = text(message);
        rows.push_back(std::move(e));
    }
    return done(std::move(rows));
}

db::Fetched<std::vector<TChannelRec>> EventsStore::channelsForReport(const EventLogFilter& f) {
    const QString sql = reportChannelsStatement(f);
    // No message type selected: the statement has nothing to select by.
    if (sql.isEmpty() || !open(sql, {{"prmDateTime1", f.start}, {"prmDateTime2", f.end}})) {
        return {};
    }
    const int code = column("code");
    const int device = column("devicename");
    const int hardName = column("channelhardname");
    const int userName = column("channelusername");
    std::vector<TChannelRec> list;
    while (q_.Next()) {
        TChannelRec c;
        c.code = q_.Field(code).AsInteger();
        c.devicename = text(device);
        c.channelhardname = text(hardName);
        c.channelusername = text(userName);
        list.push_back(std::move(c));
    }
    return done(std::move(list));
}

bool EventBatch::add(const EventRow& row) {
    if (!open_) {
        open_ = store_.beginBatch();
    }
    return store_.insert(row);
}

bool EventBatch::commit() {
    if (!open_) {
        return true;
    }
    open_ = false;
    return store_.commitBatch();
}
