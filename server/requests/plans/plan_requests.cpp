#include "requests/plans/plan_requests.h"

#include "db/my_query.h"
#include "plan/plan_crossing.h"
#include "plan/plan_rules.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "records/plan_rec.h"
#include "wire/codes.h"

namespace plans {

namespace {

constexpr qsizetype kBodyAt = 26;
constexpr qsizetype kHardNameAt = kBodyAt + 69;  // TChannelRec.channelhardname, char[37]
constexpr int kHardNameSize = 37;

using Bind = std::function<void(TMyQuery&)>;

// Runs one statement; on failure answers -35 and returns false.
bool run(const Request& rq, TMyQuery& q, const QString& sql, const Bind& bind, bool withResult) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(sql);
    if (bind) {
        bind(q);
    }
    if (withResult ? q.Open() : q.ExecSQL()) {
        return true;
    }
    rq.server.SendCode(errQuery, rq.handle);
    return false;
}

Bind intParam(const char* name, int32_t value) {
    return [name, value](TMyQuery& q) { q.ParamByName(QString::fromLatin1(name)).SetValue(value); };
}

TPlanRec planFromRow(TMyDataSet& ds) {
    TPlanRec s;
    s.ID = ds.FieldByName(QStringLiteral("ID")).AsInteger();
    s.IsOn = ds.FieldByName(QStringLiteral("IsOn")).AsBoolean();
    s.ChannelID = ds.FieldByName(QStringLiteral("ChannelID")).AsInteger();
    s.PrgID = ds.FieldByName(QStringLiteral("prgID")).AsInteger();
    s.PlanType = static_cast<uint8_t>(ds.FieldByName(QStringLiteral("plantype")).AsInteger());
    s.Days = static_cast<uint8_t>(ds.FieldByName(QStringLiteral("days")).AsInteger());
    s.DTStart = ds.FieldByName(QStringLiteral("DTStart")).AsTDateTime();
    s.DTStop = ds.FieldByName(QStringLiteral("DTStop")).AsTDateTime();
    s.DTDuring = ds.FieldByName(QStringLiteral("DTDuring")).AsTDateTime();
    return s;
}

// True when schedule `n` may be stored next to the channel's other active
// schedules; otherwise the request has been answered.
bool CheckPlanCrossing(const Request& rq, TMyQuery& q, const TPlanRec& n, bool isUpdate) {
    if (!n.IsOn) {
        return true;
    }
    const QString sql =
        isUpdate ? QStringLiteral(
                       "select * from plans where IsOn='true' and ChannelID=:prmInt "
                       "and id<>:prmInt2")
                 : QStringLiteral("select * from plans where IsOn='true' and ChannelID=:prmInt");
    if (!run(
            rq, q, sql,
            [&](TMyQuery& query) {
                query.ParamByName(QStringLiteral("prmInt")).SetValue(n.ChannelID);
                if (isUpdate) {
                    query.ParamByName(QStringLiteral("prmInt2")).SetValue(n.ID);
                }
            },
            true)) {
        return false;
    }
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        switch (plan::crossing(n, planFromRow(ds))) {
            case plan::Crossing::RunOnce:
                rq.server.SendCode(errPlanIncompatible, rq.handle);
                return false;
            case plan::Crossing::Overlap:
                rq.server.SendCode(errPlanOverlap, rq.handle);
                return false;
            case plan::Crossing::None:
                break;
        }
    }
    return true;
}

// True when a row of plans has this ID; otherwise the request has been answered.
bool planExists(const Request& rq, TMyQuery& q, int32_t id) {
    if (!run(rq, q, QStringLiteral("select ID from plans where ID=:prmInt"), intParam("prmInt", id),
             true)) {
        return false;
    }
    if (q.DataSet().IsEmpty()) {
        rq.server.SendCode(errQuery, rq.handle);
        return false;
    }
    return true;
}

// Runs a change of plans and the reload of the schedule tables under the lock.
bool changeUnderLock(const Request& rq, const Deps& deps, const QString& sql, const Bind& bind) {
    std::lock_guard lock(deps.critSec);
    if (!run(rq, deps.query, sql, bind, false)) {
        return false;
    }
    if (deps.loadPlans) {
        deps.loadPlans();
    }
    return true;
}

// Requests 3 and 8.
void storePlan(const Request& rq, const Deps& deps, bool isUpdate) {
    TMyQuery& q = deps.query;
    const TPlanRec n = readPlanRec(rq.message, kBodyAt);
    if (n.ChannelID == 0) {
        rq.server.SendCode(errNoChannel, rq.handle);
        return;
    }
    if (!run(rq, q, QStringLiteral("select * from programs where code = :prmInt"),
             intParam("prmInt", n.PrgID), true)) {
        return;
    }
    if (q.DataSet().IsEmpty()) {
        rq.server.SendCode(errNoProgram, rq.handle);
        return;
    }
    if (q.DataSet().FieldByName(QStringLiteral("commands")).AsBytes().isEmpty()) {
        rq.server.SendCode(errNotCompiled, rq.handle);
        return;
    }
    // A week-day schedule runs for the time of day of its duration: a duration under
    // a minute would never start, and one of a day or more would start for a
    // different length than it stops after.
    if (n.PlanType == ptWeekDays && !plan::usableDuration(n.DTDuring)) {
        rq.server.SendCode(errPeriodTooShort, rq.handle);
        return;
    }
    if (isUpdate && !planExists(rq, q, n.ID)) {
        return;
    }
    if (!CheckPlanCrossing(rq, q, n, isUpdate)) {
        return;
    }
    const Bind bindFields = [&n](TMyQuery& query) {
        query.ParamByName(QStringLiteral("prmInt")).SetValue(int(n.PlanType));
        query.ParamByName(QStringLiteral("prmInt2")).SetValue(int(n.Days));
        query.ParamByName(QStringLiteral("prmDateTime1")).SetValue(n.DTStart);
        query.ParamByName(QStringLiteral("prmDateTime2")).SetValue(n.DTStop);
        query.ParamByName(QStringLiteral("prmDateTime3")).SetValue(n.DTDuring);
        query.ParamByName(QStringLiteral("prmBool")).SetValue(n.IsOn);
        query.ParamByName(QStringLiteral("prmInt3")).SetValue(n.ChannelID);
        query.ParamByName(QStringLiteral("prmInt4")).SetValue(n.PrgID);
        query.ParamByName(QStringLiteral("prmInt5")).SetValue(n.ID);
    };
    const QString sql =
        isUpdate ? QStringLiteral(
                       "update plans set plantype=:prmInt, days=:prmInt2, "
                       "DTStart=:prmDateTime1, DTStop=:prmDateTime2, DTDuring=:prmDateTime3, "
                       "IsOn=:prmBool, ChannelID=:prmInt3, prgID=:prmInt4 where ID = :prmInt5")
                 : QStringLiteral(
                       "insert into plans (plantype, days, DTStart, DTStop, DTDuring, IsOn, "
                       "ChannelID, prgID) values (:prmInt, :prmInt2, :prmDateTime1, "
                       ":prmDateTime2, :prmDateTime3, :prmBool, :prmInt3, :prmInt4)");
    if (!changeUnderLock(rq, deps, sql, bindFields)) {
        return;
    }
    rq.server.SendMsg(replies::fixed(isUpdate ? rqEditPlan : rqAddPlan), rq.handle);
}

void SendPlan(const Request& rq, const Deps& deps) {
    TMyQuery& q = deps.query;
    const QString hardName = rq.text(kHardNameAt, kHardNameSize);
    if (!run(
            rq, q,
            QStringLiteral("select a.*, c.name from plans a, channellist b, programs c where "
                           "a.ChannelID=b.code and a.PrgID=c.code and b.channelhardname=:prmStr "
                           "order by ID"),
            [&](TMyQuery& query) {
                query.ParamByName(QStringLiteral("prmStr")).SetValue(hardName);
            },
            true)) {
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendPlan, ds.RecordCount(), planrec::kSize);
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        TPlanRec s = planFromRow(ds);
        s.PrgName = ds.FieldByName(QStringLiteral("name")).AsString().trimmed();
        writePlanRec(reply, replies::itemOffset(i, planrec::kSize), s);
    }
    rq.server.SendWhole(reply, rq.handle);
}

void DeletePlan(const Request& rq, const Deps& deps) {
    const int32_t id = rq.i32(kBodyAt);
    if (!planExists(rq, deps.query, id)) {
        return;
    }
    if (!changeUnderLock(rq, deps, QStringLiteral("delete from plans where ID=:prmInt"),
                         intParam("prmInt", id))) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rqDeletePlan), rq.handle);
}

}  // namespace

void registerHandlers(RequestTable& table, const Deps& deps) {
    table.add(rqAddPlan, [deps](const Request& rq) { storePlan(rq, deps, false); });
    table.add(rqEditPlan, [deps](const Request& rq) { storePlan(rq, deps, true); });
    table.add(rqSendPlan, [deps](const Request& rq) { SendPlan(rq, deps); });
    table.add(rqDeletePlan, [deps](const Request& rq) { DeletePlan(rq, deps); });
}

}  // namespace plans
