#include "requests/eventlog/eventlog_requests.h"

#include "db/my_query.h"
#include "host/secretary_service.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "records/channel_rec.h"
#include "records/event_rec.h"
#include "requests/eventlog/event_log_query.h"

namespace {

void bindPeriod(TMyQuery& q, const EventLogFilter& f) {
    q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(f.start);
    q.ParamByName(QStringLiteral("prmDateTime2")).SetValue(f.end);
}

void sendEventLog(const Request& rq, SecretaryService& service) {
    const auto filter = parseEventLogRequest(rq.message);
    if (!filter) {
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return;
    }
    TMyQuery& q = service.MyQuery();
    q.Close();
    q.ClearSQL();
    q.AddSQL(eventLogStatement(*filter));
    if (filter->start != 0) {
        q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(filter->start);
    }
    if (filter->end != 0) {
        q.ParamByName(QStringLiteral("prmDateTime2")).SetValue(filter->end);
    }
    for (int i = 0; i < filter->channelNames.size(); ++i) {
        q.ParamByName(QStringLiteral("prmStr%1").arg(i + 1)).SetValue(filter->channelNames[i]);
    }
    if (!q.Open()) {
        rq.server.SendCode(errQuery, rq.handle);
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendEventLog, ds.RecordCount(), eventrec::kSize);
    qsizetype i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        TEventRec e;
        e.code = ds.FieldByName(QStringLiteral("code")).AsInteger();
        e.dateTime = ds.FieldByName(QStringLiteral("date_time")).AsTDateTime();
        e.msgType = ds.FieldByName(QStringLiteral("msgtypecode")).AsInteger();
        e.msgCode = ds.FieldByName(QStringLiteral("msgcode")).AsInteger();
        e.msg = ds.FieldByName(QStringLiteral("msg")).AsString().trimmed();
        e.channelHardName = ds.FieldByName(QStringLiteral("channelhardname")).AsString().trimmed();
        e.msgWithCmd = ds.FieldByName(QStringLiteral("MsgWithCmd")).AsInteger();
        e.message = ds.FieldByName(QStringLiteral("message")).AsString().trimmed();
        writeEventRec(reply, replies::itemOffset(i, eventrec::kSize), e);
    }
    q.Close();
    rq.server.SendWhole(reply, rq.handle);
}

void sendChannelsForReport(const Request& rq, SecretaryService& service) {
    const EventLogFilter filter = parseReportChannelsRequest(rq.message);
    const QString sql = reportChannelsStatement(filter);
    if (sql.isEmpty()) {
        // No message type selected: the statement has nothing to select by.
        rq.server.SendCode(errQuery, rq.handle);
        return;
    }
    TMyQuery& q = service.MyQuery();
    q.Close();
    q.ClearSQL();
    q.AddSQL(sql);
    bindPeriod(q, filter);
    if (!q.Open()) {
        rq.server.SendCode(errQuery, rq.handle);
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendChannelsForReport, ds.RecordCount(), channelrec::kSize);
    qsizetype i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        TChannelRec c;
        c.code = ds.FieldByName(QStringLiteral("code")).AsInteger();
        c.devicename = ds.FieldByName(QStringLiteral("devicename")).AsString().trimmed();
        c.channelhardname = ds.FieldByName(QStringLiteral("channelhardname")).AsString().trimmed();
        c.channelusername = ds.FieldByName(QStringLiteral("channelusername")).AsString().trimmed();
        writeChannelRec(reply, replies::itemOffset(i, channelrec::kSize), c);
    }
    q.Close();
    rq.server.SendWhole(reply, rq.handle);
}

}  // namespace

void registerEventLogRequests(RequestTable& table, SecretaryService& service) {
    table.add(rqSendEventLog, [&service](const Request& rq) { sendEventLog(rq, service); });
    table.add(rqSendChannelsForReport,
              [&service](const Request& rq) { sendChannelsForReport(rq, service); });
}
