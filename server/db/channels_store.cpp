/*
 * Maps the channellist table to channel records. Each method sends one SQL statement through the
 * Store base: exec for changes, and first, rows, any or open for reads, with named parameters.
 * Readers build records from the current row of q_ by column index. For rows, a factory looks up
 * the column indexes once and returns the per-row reader. Boolean columns are written as the text
 * 'true' or 'false'.
 */
#include "db/channels_store.h"

#include "db/sql_text.h"

// Reads the row q_ is on, so a query on channellist must be open and positioned on a row. PrgName
// keeps its default; only channelList fills it, from the join.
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

// Two statements: first every channel whose code is not in the list is stopped and has its hand
// flag cleared, then the listed channels are set running. The listed channels keep their
// IsStartedByHand value. Only the second statement's result is returned. For example, codes {2, 5}
// stop every other channel, then mark 2 and 5 running.
bool ChannelsStore::setRunningChannels(const QList<int>& codes) {
    // With no codes, every channel is stopped and has its hand flag cleared in one statement, with
    // no code list.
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
    // Both names are bound as parameters; only the first matching row is read.
    return first(QStringLiteral("select * from channellist where devicename = :prmStr and "
                                "channelhardname = :prmStr2"),
                 {{"prmStr", device}, {"prmStr2", hardName}}, [this] { return readChannel(); });
}

db::Fetched<std::optional<TChannelRec>> ChannelsStore::channelByCode(int32_t code) {
    return first(QStringLiteral("select * from channellist where code=:prmInt"), {{"prmInt", code}},
                 [this] { return readChannel(); });
}

db::Fetched<std::vector<TChannelRec>> ChannelsStore::channelList() {
    // The left join keeps channels with no program. The factory runs once, fixing the index of
    // name; the lambda it returns runs once for each row.
    return rows(QStringLiteral("select a.*, b.name from channellist a left join programs b on "
                               "a.programcode=b.code"),
                {}, [this] {
                    return [this, name = column("name")] {
                        TChannelRec c = readChannel();
                        c.PrgName = text(name);
                        return c;
                    };
                });
}

bool ChannelsStore::markStartedByHand(const QString& device, const QString& hardName) {
    // A start by hand clears WasStart. markStartedByPlan sets WasStart and the program, and
    // planChannels leaves hand-started channels out.
    return exec(QStringLiteral("update channellist set secretaryactive='true', "
                               "IsStartedByHand='true', WasStart = null where devicename=:prmStr "
                               "and channelhardname=:prmStr2"),
                {{"prmStr", device}, {"prmStr2", hardName}});
}

bool ChannelsStore::markStartedByPlan(int32_t code, int32_t program, tdt::TDateTime plannedStart) {
    return exec(QStringLiteral("update channellist set secretaryactive='true', "
                               "IsStartedByHand='false', WasStart=:prmDateTime1, "
                               "programcode=:prmInt where code=:prmInt2"),
                {{"prmDateTime1", plannedStart}, {"prmInt", program}, {"prmInt2", code}});
}

bool ChannelsStore::markStopped(int32_t code) {
    // Clears both running flags and WasStart, so the channel counts as neither a hand start nor a
    // planned one.
    return exec(QStringLiteral("update ChannelList set secretaryactive='false', "
                               "IsStartedByHand='false', WasStart=null where code=:prmInt"),
                {{"prmInt", code}});
}

bool ChannelsStore::setProgram(const QString& device, const QString& hardName, int32_t program) {
    // Any code below 0 writes null instead of the number; for example, -1 unlinks the program.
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
    // open is used instead of a row helper because all matching rows fold into one result. The
    // column index is taken after the open. A failed open returns an empty Fetched.
    if (!open(QStringLiteral("select * from channellist where programcode=:prmInt"),
              {{"prmInt", program}})) {
        return {};
    }
    const int active = column("secretaryactive");
    ProgramUse use;
    // linked turns true on any row, and running stays true once any row has secretaryactive set.
    // With no rows, both stay false.
    while (q_.Next()) {
        use.linked = true;
        use.running = use.running || q_.Field(active).AsBoolean();
    }
    return done(use);
}

bool ChannelsStore::deactivateAll() {
    // Touches every row but deletes none, so codes, names and program links stay; only
    // deviceactive and LineState change.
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
    // Inserts without checking known, so a second call with the same names adds a second row. The
    // new row has its device active and is neither running nor started by hand.
    return exec(QStringLiteral("insert into channellist (devicename, channelhardname, "
                               "channelusername, secretaryactive, deviceactive, IsStartedByHand) "
                               "values (:prmStr, :prmStr2, :prmStr3, 'false', 'true', 'false')"),
                {{"prmStr", device}, {"prmStr2", hardName}, {"prmStr3", userName}});
}

db::Fetched<std::vector<ChannelKey>> ChannelsStore::keys() {
    return rows(QStringLiteral("select code, devicename, channelhardname from channellist"), {},
                [this] {
                    return [this, code = column("code"), device = column("devicename"),
                            hardName = column("channelhardname")] {
                        return ChannelKey{q_.Field(code).AsInteger(), text(device), text(hardName)};
                    };
                });
}

bool ChannelsStore::deactivate(int32_t code) {
    // Sets the same LineState 3 as deactivateAll, but for one code.
    return exec(
        QStringLiteral(
            "update channellist set deviceactive='false', LineState = 3 where code=:prmInt"),
        {{"prmInt", code}});
}

db::Fetched<std::vector<ChannelLine>> ChannelsStore::activeLines() {
    // Only channels whose device is active.
    return rows(
        QStringLiteral(
            "select channelhardname, LineState from channellist where deviceactive = 'true'"),
        {}, [this] {
            return [this, hardName = column("channelhardname"), state = column("LineState")] {
                return ChannelLine{text(hardName), q_.Field(state).AsInteger()};
            };
        });
}

bool ChannelsStore::setLineState(const QString& hardName, int32_t state) {
    // Matches by hard name alone, so every row with that hard name gets the state, whatever its
    // device.
    return exec(
        QStringLiteral("update channellist set LineState=:prmInt where channelhardname=:prmStr"),
        {{"prmInt", state}, {"prmStr", hardName}});
}

db::Fetched<std::vector<PlanChannelRow>> ChannelsStore::planChannels() {
    // The channels the schedule may switch: device active and not started by hand. WasStart is
    // read as a TDateTime.
    return rows(QStringLiteral("select code, Secretaryactive, Channelhardname, WasStart from "
                               "channellist where IsStartedByHand='false' and Deviceactive='true'"),
                {}, [this] {
                    return [this, code = column("code"), running = column("Secretaryactive"),
                            hardName = column("Channelhardname"), wasStart = column("WasStart")] {
                        return PlanChannelRow{q_.Field(code).AsInteger(),
                                              q_.Field(running).AsBoolean(), text(hardName),
                                              q_.Field(wasStart).AsTDateTime()};
                    };
                });
}
