#pragma once
// The channel list: the table channellist, kept in step with the recorder by the
// channel engine and read by the schedule thread's tables and the program handlers.

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "db/store.h"
#include "records/channel_rec.h"
#include "time/tdatetime.h"

// A channel as the recorder names it, with its row's code.
struct ChannelKey {
    int32_t code = 0;
    QString device;
    QString hardName;
};

// A channel with an active device and its last polled line state.
struct ChannelLine {
    QString hardName;
    int32_t lineState = 0;
};

// A channel the schedule thread may switch: its device active, not started by hand.
struct PlanChannelRow {
    int32_t code = 0;
    bool running = false;
    QString hardName;
    tdt::TDateTime wasStart = 0;
};

// Whether any channel is linked to a program, and whether one of them runs it.
struct ProgramUse {
    bool linked = false;
    bool running = false;
};

class ChannelsStore : public Store {
public:
    using Store::Store;

    // The running flags: every channel stopped, or exactly the channels of `codes` running.
    bool setRunningChannels(const QList<int>& codes);

    // One channel by its names or by its code (PrgName is not read).
    db::Fetched<std::optional<TChannelRec>> channel(const QString& device, const QString& hardName);
    db::Fetched<std::optional<TChannelRec>> channelByCode(int32_t code);
    // Every channel with the name of its program.
    db::Fetched<std::vector<TChannelRec>> channelList();

    bool markStartedByHand(const QString& device, const QString& hardName);
    bool markStartedByPlan(int32_t code, int32_t program, tdt::TDateTime plannedStart);
    bool markStopped(int32_t code);
    // A program code below 0 unlinks the channel's program.
    bool setProgram(const QString& device, const QString& hardName, int32_t program);
    db::Fetched<ProgramUse> programUse(int32_t program);

    // The channel list from the recorder's devices.
    bool deactivateAll();
    db::Fetched<bool> known(const QString& device, const QString& hardName);
    bool activate(const QString& device, const QString& hardName, const QString& userName);
    bool add(const QString& device, const QString& hardName, const QString& userName);
    db::Fetched<std::vector<ChannelKey>> keys();
    bool deactivate(int32_t code);

    // Line states.
    db::Fetched<std::vector<ChannelLine>> activeLines();
    bool setLineState(const QString& hardName, int32_t state);

    db::Fetched<std::vector<PlanChannelRow>> planChannels();

private:
    TChannelRec readChannel() const;
};
