#include "db/schedules_store.h"

std::vector<TPlanRec> SchedulesStore::readPlans(bool withProgramName) {
    const int id = column("ID");
    const int isOn = column("IsOn");
    const int channel = column("ChannelID");
    const int program = column("prgID");
    const int type = column("plantype");
    const int days = column("days");
    const int start = column("DTStart");
    const int stop = column("DTStop");
    const int during = column("DTDuring");
    const int name = withProgramName ? column("name") : -1;
    std::vector<TPlanRec> plans;
    while (q_.Next()) {
        TPlanRec s;
        s.ID = q_.Field(id).AsInteger();
        s.IsOn = q_.Field(isOn).AsBoolean();
        s.ChannelID = q_.Field(channel).AsInteger();
        s.PrgID = q_.Field(program).AsInteger();
        s.PlanType = static_cast<uint8_t>(q_.Field(type).AsInteger());
        s.Days = static_cast<uint8_t>(q_.Field(days).AsInteger());
        s.DTStart = q_.Field(start).AsTDateTime();
        s.DTStop = q_.Field(stop).AsTDateTime();
        s.DTDuring = q_.Field(during).AsTDateTime();
        if (name >= 0) {
            s.PrgName = text(name);
        }
        plans.push_back(std::move(s));
    }
    return plans;
}

db::Fetched<std::vector<TPlanRec>> SchedulesStore::activePlansOfChannel(int32_t channelId,
                                                                        int32_t exceptId) {
    const bool ok =
        exceptId != 0
            ? open(QStringLiteral("select * from plans where IsOn='true' and ChannelID=:prmInt "
                                  "and id<>:prmInt2"),
                   {{"prmInt", channelId}, {"prmInt2", exceptId}})
            : open(QStringLiteral("select * from plans where IsOn='true' and ChannelID=:prmInt"),
                   {{"prmInt", channelId}});
    if (!ok) {
        return {};
    }
    return done(readPlans(false));
}

db::Fetched<bool> SchedulesStore::exists(int32_t id) {
    return any(QStringLiteral("select ID from plans where ID=:prmInt"), {{"prmInt", id}});
}

bool SchedulesStore::insert(const TPlanRec& n) {
    return exec(
        QStringLiteral("insert into plans (plantype, days, DTStart, DTStop, DTDuring, IsOn, "
                       "ChannelID, prgID) values (:prmInt, :prmInt2, :prmDateTime1, "
                       ":prmDateTime2, :prmDateTime3, :prmBool, :prmInt3, :prmInt4)"),
        {{"prmInt", int(n.PlanType)},
         {"prmInt2", int(n.Days)},
         {"prmDateTime1", n.DTStart},
         {"prmDateTime2", n.DTStop},
         {"prmDateTime3", n.DTDuring},
         {"prmBool", n.IsOn},
         {"prmInt3", n.ChannelID},
         {"prmInt4", n.PrgID}});
}

bool SchedulesStore::update(const TPlanRec& n) {
    return exec(
        QStringLiteral("update plans set plantype=:prmInt, days=:prmInt2, "
                       "DTStart=:prmDateTime1, DTStop=:prmDateTime2, DTDuring=:prmDateTime3, "
                       "IsOn=:prmBool, ChannelID=:prmInt3, prgID=:prmInt4 where ID = "
                       ":prmInt5"),
        {{"prmInt", int(n.PlanType)},
         {"prmInt2", int(n.Days)},
         {"prmDateTime1", n.DTStart},
         {"prmDateTime2", n.DTStop},
         {"prmDateTime3", n.DTDuring},
         {"prmBool", n.IsOn},
         {"prmInt3", n.ChannelID},
         {"prmInt4", n.PrgID},
         {"prmInt5", n.ID}});
}

bool SchedulesStore::remove(int32_t id) {
    return exec(QStringLiteral("delete from plans where ID=:prmInt"), {{"prmInt", id}});
}

db::Fetched<std::vector<TPlanRec>> SchedulesStore::plansOfChannel(const QString& hardName) {
    if (!open(QStringLiteral("select a.*, c.name from plans a, channellist b, programs c where "
                             "a.ChannelID=b.code and a.PrgID=c.code and b.channelhardname=:prmStr "
                             "order by ID"),
              {{"prmStr", hardName}})) {
        return {};
    }
    return done(readPlans(true));
}

db::Fetched<bool> SchedulesStore::programInPlans(int32_t program) {
    return any(QStringLiteral("select id from plans where PrgID=:prmInt"), {{"prmInt", program}});
}

db::Fetched<std::vector<TPlanRec>> SchedulesStore::plansOfSwitchableChannels() {
    if (!open(
            QStringLiteral("select * from plans where channelid in (select code from "
                           "channellist where IsStartedByHand='false' and Deviceactive='true')"))) {
        return {};
    }
    return done(readPlans(false));
}
