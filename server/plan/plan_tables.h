#pragma once
// The schedule thread's view of the schedules and of the channels it may
// control, and one scan over them. Changed only under the schedule lock.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "plan/plan_channel_control.h"
#include "records/plan_rec.h"
#include "time/tdatetime.h"

// One channel as the schedule thread sees it.
struct TPlanChannel {
    int32_t code = 0;             // channellist.code
    bool Running = false;         // a program is believed to run on the channel
    QString Channelhardname;      // trimmed, at most 36 characters
    tdt::TDateTime WasStart = 0;  // planned start of the running program, 0 when none
};

struct PlanTables {
    std::vector<TPlanRec> Plans;  // PrgName is not loaded
    std::vector<TPlanChannel> PlanChannels;
    bool FirstScan = true;  // until the end of the first scan

    // The first channel with that code, or nullptr.
    TPlanChannel* channel(int32_t code);
    bool IsRunning(int32_t code);
    tdt::TDateTime WasStartOf(int32_t code);

    // One scan at `now`: the requests that the schedules ask for, in the order of
    // the schedules, at most one per channel. Channels for which `waiting` is true
    // already have a request that the service has not yet served and are left out.
    // A start request records its planned start as the channel's WasStart.
    std::vector<PlanRequest> scan(const QDateTime& now,
                                  const std::function<bool(int32_t)>& waiting);
};
