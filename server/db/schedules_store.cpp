/*
 * Reads and writes the plans table as TPlanRec values. Every list query goes through the private
 * plans helper, which hands Store::rows a factory with two lambdas. The outer lambda looks up the
 * column positions by name and captures them. The inner lambda builds one TPlanRec from the
 * current row of q_ at those positions. Additions and changes bind the same parameter set from
 * planValues, while deletes and lookups bind a single number or name.
 */
#include "db/schedules_store.h"

db::Fetched<std::vector<TPlanRec>> SchedulesStore::plans(const QString& sql,
                                                         const db::Params& params,
                                                         bool withProgramName) {
    // Only plansOfChannel joins programs and gets a name column, so only it passes true. The
    // others pass false, which makes name -1, so a column their select does not have is never
    // looked up or read.
    return rows(sql, params, [this, withProgramName] {
        return [this, id = column("ID"), isOn = column("IsOn"), channel = column("ChannelID"),
                program = column("prgID"), type = column("plantype"), days = column("days"),
                start = column("DTStart"), stop = column("DTStop"), during = column("DTDuring"),
                name = withProgramName ? column("name") : -1] {
            TPlanRec s;
            s.ID = q_.Field(id).AsInteger();
            s.IsOn = q_.Field(isOn).AsBoolean();
            s.ChannelID = q_.Field(channel).AsInteger();
            s.PrgID = q_.Field(program).AsInteger();
            // The casts keep only the low eight bits of the stored number, so a stored 300 becomes
            // 44.
            s.PlanType = static_cast<uint8_t>(q_.Field(type).AsInteger());
            s.Days = static_cast<uint8_t>(q_.Field(days).AsInteger());
            s.DTStart = q_.Field(start).AsTDateTime();
            s.DTStop = q_.Field(stop).AsTDateTime();
            s.DTDuring = q_.Field(during).AsTDateTime();
            if (name >= 0) {
                s.PrgName = text(name);
            }
            return s;
        };
    });
}

db::Fetched<std::vector<TPlanRec>> SchedulesStore::activePlansOfChannel(int32_t channelId,
                                                                        int32_t exceptId) {
    // An exceptId of 0 selects all switched-on plans of the channel. Any other value picks the
    // text that also leaves that ID out: (3, 7) reads the switched-on plans of channel 3 except
    // plan 7.
    return exceptId != 0
               ? plans(QStringLiteral("select * from plans where IsOn='true' and ChannelID=:prmInt "
                                      "and id<>:prmInt2"),
                       {{"prmInt", channelId}, {"prmInt2", exceptId}}, false)
               : plans(
                     QStringLiteral("select * from plans where IsOn='true' and ChannelID=:prmInt"),
                     {{"prmInt", channelId}}, false);
}

db::Fetched<bool> SchedulesStore::exists(int32_t id) {
    return any(QStringLiteral("select ID from plans where ID=:prmInt"), {{"prmInt", id}});
}

namespace {

// The values an addition and a change write.
db::Params planValues(const TPlanRec& n) {
    // The ID is bound as prmInt5 for both statements. Only the update's where clause names it; the
    // insert names no ID column and leaves the new row's ID to the table.
    return {{"prmInt", int(n.PlanType)}, {"prmInt2", int(n.Days)},     {"prmDateTime1", n.DTStart},
            {"prmDateTime2", n.DTStop},  {"prmDateTime3", n.DTDuring}, {"prmBool", n.IsOn},
            {"prmInt3", n.ChannelID},    {"prmInt4", n.PrgID},         {"prmInt5", n.ID}};
}

}  // namespace

bool SchedulesStore::insert(const TPlanRec& n) {
    return exec(
        QStringLiteral("insert into plans (plantype, days, DTStart, DTStop, DTDuring, IsOn, "
                       "ChannelID, prgID) values (:prmInt, :prmInt2, :prmDateTime1, "
                       ":prmDateTime2, :prmDateTime3, :prmBool, :prmInt3, :prmInt4)"),
        planValues(n));
}

bool SchedulesStore::update(const TPlanRec& n) {
    return exec(
        QStringLiteral("update plans set plantype=:prmInt, days=:prmInt2, "
                       "DTStart=:prmDateTime1, DTStop=:prmDateTime2, DTDuring=:prmDateTime3, "
                       "IsOn=:prmBool, ChannelID=:prmInt3, prgID=:prmInt4 where ID = "
                       ":prmInt5"),
        planValues(n));
}

bool SchedulesStore::remove(int32_t id) {
    return exec(QStringLiteral("delete from plans where ID=:prmInt"), {{"prmInt", id}});
}

db::Fetched<std::vector<TPlanRec>> SchedulesStore::plansOfChannel(const QString& hardName) {
    // The comma joins keep only plans whose channel and program both exist, ordered by ID; the
    // true flag makes the reader fill PrgName from c.name.
    return plans(
        QStringLiteral("select a.*, c.name from plans a, channellist b, programs c where "
                       "a.ChannelID=b.code and a.PrgID=c.code and b.channelhardname=:prmStr "
                       "order by ID"),
        {{"prmStr", hardName}}, true);
}

db::Fetched<bool> SchedulesStore::programInPlans(int32_t program) {
    return any(QStringLiteral("select id from plans where PrgID=:prmInt"), {{"prmInt", program}});
}

db::Fetched<std::vector<TPlanRec>> SchedulesStore::plansOfSwitchableChannels() {
    // There is no IsOn filter here, so switched-off plans of those channels are read too.
    return plans(
        QStringLiteral("select * from plans where channelid in (select code from "
                       "channellist where IsStartedByHand='false' and Deviceactive='true')"),
        {}, false);
}
