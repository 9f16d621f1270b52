#include "db/channels_store.h"

#include "db/sql_text.h"

TChannelRec ChannelsStore::readChannel() const {
    TChannelRec c;
    c.code = q_.Field(column("code")).AsInteger();
    c.devicename = text(column("devicename"));
    c.channelhardname = text(column("channelhardname"));
    c.channelusername = text(column("channelusername"));
    c.programcode = q_.Field(column("programcode")).AsInteger();
    c.secretaryactive = q_.Field(column("secretaryactive")).AsBoolean();
    c.deviceactive = q_.Field(column("deviceactive")).AsBoolean();
    c.IsStartedByHand = q_.Field(column("IsStartedByHand")).AsBoolean();
    c.LineState = q_.Field(column("LineState")).AsInteger();
    return c;
}

bool ChannelsStore::setRunningChannels(const QList<int>& codes) {
    if (codes.isEmpty()) {
        return exec(QStringLiteral(
            "update channellist set secretaryactive='false', IsStartedByHand = 'false'"));
    }
    // The list holds codes of the engine's own slots, written as numbers.
    const QString list = sqltext::numberList(codes);
    exec(QStringLiteral("update channellist set secretaryactive='false', "
                        "IsStartedByHand='false' where code not in ") +
         list);
    return exec(QStringLiteral("update channellist set secretaryactive='true' where code in ") +
                list);
}

db::Fetched<std::optional<TChannelRec>> ChannelsStore::channel(const QString& device,
                                                               const QString& hardName) {
    if (!open(QStringLiteral("select * from channellist where devicename = :prmStr and "
                             "channelhardname = :prmStr2"),
              {{"prmStr", device}, {"prmStr2", hardName}})) {
        return {};
    }
    std::optional<TChannelRec> c;
    if (q_.Next()) {
        c = readChannel();
    }
    return done(std::move(c));
}

db::Fetched<std::optional<TChannelRec>> ChannelsStore::channelByCode(int32_t code) {
    if (!open(QStringLiteral("select * from channellist where code=:prmInt"), {{"prmInt", code}})) {
        return {};
    }
    std::optional<TChannelRec> c;
    if (q_.Next()) {
        c = readChannel();
    }
    return done(std::move(c));
}

db::Fetched<std::vector<TChannelRec>> ChannelsStore::channelList() {
    if (!open(QStringLiteral("select a.*, b.name from channellist a left join programs b on "
                             "a.programcode=b.code"))) {
        return {};
    }
    const int name = column("name");
    std::vector<TChannelRec> list;
    while (q_.Next()) {
        TChannelRec c = readChannel();
        c.PrgName = text(name);
        list.push_back(std::move(c));
    }
    return done(std::move(list));
}

bool ChannelsStore::markStartedByHand(const QString& device, const QString& hardName) {
    return exec(QStringLiteral("update channellist set secretaryactive='true', "
                               "IsStartedByHand='true', WasStart = null where devicename=:prmStr "
                               "and channelhardname=:prmStr2"),
                {{"prmStr", device}, {"prmStr2", hardName}});
}

bool ChannelsStore::markStartedByPlan(int32_t code, int32_t program,
                                      const QDateTime& plannedStart) {
    return exec(QStringLiteral("update channellist set secretaryactive='true', "
                               "IsStartedByHand='false', WasStart=:prmDateTime1, "
                               "programcode=:prmInt where code=:prmInt2"),
                {{"prmDateTime1", plannedStart}, {"prmInt", program}, {"prmInt2", code}});
}

bool ChannelsStore::markStopped(int32_t code) {
    return exec(QStringLiteral("update ChannelList set secretaryactive='false', "
                               "IsStartedByHand='false', WasStart=null where code=:prmInt"),
                {{"prmInt", code}});
}

bool ChannelsStore::setProgram(const QString& device, const QString& hardName, int32_t program) {
    if (program < 0) {
        return exec(QStringLiteral("update channellist set programcode=null where devicename = "
                                   ":prmStr and channelhardname = :prmStr2"),
                    {{"prmStr", device}, {"prmStr2", hardName}});
    }
    return exec(QStringLiteral("update channellist set programcode=:prmInt where devicename = "
                               ":prmStr and channelhardname = :prmStr2"),
                {{"prmInt", program}, {"prmStr", device}, {"prmStr2", hardName}});
}

db::Fetched<ProgramUse> ChannelsStore::programUse(int32_t program) {
    if (!open(QStringLiteral("select * from channellist where programcode=:prmInt"),
              {{"prmInt", program}})) {
        return {};
    }
    const int active = column("secretaryactive");
    ProgramUse use;
    while (q_.Next()) {
        use.linked = true;
        use.running = use.running || q_.Field(active).AsBoolean();
    }
    return done(use);
}

bool ChannelsStore::deactivateAll() {
    return exec(QStringLiteral("update channellist set deviceactive='false', LineState = 3"));
}

db::Fetched<bool> ChannelsStore::known(const QString& device, const QString& hardName) {
    return any(QStringLiteral("select * from channellist where devicename=:prmStr and "
                              "channelhardname=:prmStr2"),
               {{"prmStr", device}, {"prmStr2", hardName}});
}

bool ChannelsStore::activate(const QString& device, const QString& hardName,
                             const QString& userName) {
    return exec(
        QStringLiteral("update channellist set channelusername=:prmStr, deviceactive='true' "
                       "where devicename=:prmStr2 and channelhardname=:prmStr3"),
        {{"prmStr", userName}, {"prmStr2", device}, {"prmStr3", hardName}});
}

bool ChannelsStore::add(const QString& device, const QString& hardName, const QString& userName) {
    return exec(QStringLiteral("insert into channellist (devicename, channelhardname, "
                               "channelusername, secretaryactive, deviceactive, IsStartedByHand) "
                               "values (:prmStr, :prmStr2, :prmStr3, 'false', 'true', 'false')"),
                {{"prmStr", device}, {"prmStr2", hardName}, {"prmStr3", userName}});
}

db::Fetched<std::vector<ChannelKey>> ChannelsStore::keys() {
    if (!open(QStringLiteral("select code, devicename, channelhardname from channellist"))) {
        return {};
    }
    const int code = column("code");
    const int device = column("devicename");
    const int hardName = column("channelhardname");
    std::vector<ChannelKey> list;
    while (q_.Next()) {
        list.push_back({q_.Field(code).AsInteger(), text(device), text(hardName)});
    }
    return done(std::move(list));
}

bool ChannelsStore::deactivate(int32_t code) {
    return exec(
        QStringLiteral(
            "update channellist set deviceactive='false', LineState = 3 where code=:prmInt"),
        {{"prmInt", code}});
}

db::Fetched<std::vector<ChannelLine>> ChannelsStore::activeLines() {
    if (!open(QStringLiteral(
            "select channelhardname, LineState from channellist where deviceactive = 'true'"))) {
        return {};
    }
    const int hardName = column("channelhardname");
    const int state = column("LineState");
    std::vector<ChannelLine> lines;
    while (q_.Next()) {
        lines.push_back({text(hardName), q_.Field(state).AsInteger()});
    }
    return done(std::move(lines));
}

bool ChannelsStore::setLineState(const QString& hardName, int32_t state) {
    return exec(
        QStringLiteral("update channellist set LineState=:prmInt where channelhardname=:prmStr"),
        {{"prmInt", state}, {"prmStr", hardName}});
}

db::Fetched<std::vector<PlanChannelRow>> ChannelsStore::planChannels() {
    if (!open(
            QStringLiteral("select code, Secretaryactive, Channelhardname, WasStart from "
                           "channellist where IsStartedByHand='false' and Deviceactive='true'"))) {
        return {};
    }
    const int code = column("code");
    const int running = column("Secretaryactive");
    const int hardName = column("Channelhardname");
    const int wasStart = column("WasStart");
    std::vector<PlanChannelRow> rows;
    while (q_.Next()) {
        rows.push_back({q_.Field(code).AsInteger(), q_.Field(running).AsBoolean(), text(hardName),
                        q_.Field(wasStart).AsTDateTime()});
    }
    return done(std::move(rows));
}
