#pragma once
// The schedule requests of the channel page: a channel's schedules (10), adding
// (3), changing (8) and deleting (17) one. Each goes through the session's
// standard handling; the callers test the busy flag.

#include <QString>
#include <optional>
#include <vector>

#include "records/plan_rec.h"

class ConsoleSession;

// Request 10: the schedules of the channel with this hard name, in ID order.
std::optional<std::vector<TPlanRec>> RequestChannelPlan(ConsoleSession& session,
                                                        const QString& channelHardName);
// Requests 3 and 8 with the schedule at 26; true on success.
bool AddPlanTask(ConsoleSession& session, const TPlanRec& plan);
bool EditPlanTask(ConsoleSession& session, const TPlanRec& plan);
// Request 17 with the schedule's ID at 26; true on success.
bool DeletePlanTask(ConsoleSession& session, int32_t planId);
