/*
 * Turns the schedules into start and stop requests, one scan at a time. For each switched-on
 * schedule, scan asks plan::decide what to do, giving it the channel's Running flag and recorded
 * WasStart, and turns the answer into a PlanRequest. Channels are found through channel(), so an
 * unknown code reads as idle with no planned start. A start writes its planned start back into the
 * channel, and every call to scan clears FirstScan.
 */
#include "plan/plan_tables.h"

#include <set>

#include "plan/plan_rules.h"

// A linear search that returns the first match, so a later entry with a duplicate code is never
// found or updated.
TPlanChannel* PlanTables::channel(int32_t code) {
    for (TPlanChannel& c : PlanChannels) {
        if (c.code == code) {
            return &c;
        }
    }
    return nullptr;
}

bool PlanTables::IsRunning(int32_t code) {
    const TPlanChannel* c = channel(code);
    return c && c->Running;
}

tdt::TDateTime PlanTables::WasStartOf(int32_t code) {
    const TPlanChannel* c = channel(code);
    // An unknown channel gives 0, the same value a known channel holds when nothing was started.
    return c ? c->WasStart : 0.0;
}

std::vector<PlanRequest> PlanTables::scan(const QDateTime& now,
                                          const std::function<bool(int32_t)>& waiting) {
    std::vector<PlanRequest> out;
    // Holds the channels that already got a request in this scan, so the first schedule in Plans
    // order that asks for a channel wins and later ones are skipped.
    std::set<int32_t> asked;
    for (const TPlanRec& s : Plans) {
        // `waiting` may be an empty std::function; it is tested before it is called.
        if (!s.IsOn || asked.count(s.ChannelID) || (waiting && waiting(s.ChannelID))) {
            continue;
        }
        const plan::PlanAction action =
            plan::decide(s, IsRunning(s.ChannelID), WasStartOf(s.ChannelID), now, FirstScan);
        if (action == plan::PlanAction::None) {
            continue;
        }
        PlanRequest rq;
        rq.PlanID = s.ID;
        rq.ChannelID = s.ChannelID;
        // A schedule whose channel is not in the tables still yields a request, with an empty hard
        // name.
        TPlanChannel* c = channel(s.ChannelID);
        if (c) {
            rq.ChannelHardName = c->Channelhardname;
        }
        if (action == plan::PlanAction::Start) {
            rq.kind = PlanRequest::Kind::Start;
            rq.PrgID = s.PrgID;
            rq.PlannedStart = plan::plannedStart(s, tdt::fromDateTime(now));
            if (c) {
                // The value is recorded before the service serves the request, so the next decide
                // call for this channel already gets it as WasStart.
                c->WasStart = rq.PlannedStart;
            }
        } else {
            rq.kind = PlanRequest::Kind::Stop;
        }
        asked.insert(s.ChannelID);
        out.push_back(rq);
    }
    // Cleared after every call, even one with no schedules or no requests.
    FirstScan = false;
    return out;
}
