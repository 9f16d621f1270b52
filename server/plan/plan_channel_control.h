#pragma once
// What the schedule thread asks of the channel engine, and the requests it
// hands over: start a channel's program by schedule, stop it.

#include <QString>
#include <cstdint>

#include "time/tdatetime.h"

struct PlanRequest {
    enum class Kind { Start, Stop };
    Kind kind = Kind::Start;
    int32_t PlanID = 0;                 // the schedule that asks
    int32_t ChannelID = 0;              // channellist.code
    int32_t PrgID = 0;                  // a start: the schedule's program
    QString ChannelHardName;            // empty when the channel is not in the schedule's view
    tdt::TDateTime PlannedStart = 0.0;  // a start: today's date plus the schedule's start time
};

// The channel engine's half of the hand-over; called on the service thread,
// without the schedule lock held.
class PlanChannelControl {
public:
    virtual ~PlanChannelControl() = default;
    // Starts the program of a start request on its channel; true when it runs.
    virtual bool StartThreadByPlan(const PlanRequest& rq) = 0;
    // Asks the program on the request's channel to end.
    virtual void StopThreadByPlan(const PlanRequest& rq) = 0;
};
