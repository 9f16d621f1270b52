#include "requests/plans/plan_requests.h"

#include "db/programs_store.h"
#include "db/schedules_store.h"
#include "plan/plan_crossing.h"
#include "plan/plan_rules.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "records/plan_rec.h"
#include "requests/answers.h"
#include "wire/codes.h"

namespace plans {

namespace {

constexpr qsizetype kBodyAt = 26;
constexpr qsizetype kHardNameAt = kBodyAt + 69;  // TChannelRec.channelhardname, char[37]
constexpr int kHardNameSize = 37;

// True when schedule `n` may be stored next to the channel's other active
// schedules; otherwise the request has been answered.
bool CheckPlanCrossing(const Request& rq, const Deps& deps, const TPlanRec& n, bool isUpdate) {
    if (!n.IsOn) {
        return true;
    }
    const auto others = deps.schedules.activePlansOfChannel(n.ChannelID, isUpdate ? n.ID : 0);
    if (!readOk(rq, others)) {
        return false;
    }
    for (const TPlanRec& other : others.value) {
        switch (plan::crossing(n, other)) {
            case plan::Crossing::RunOnce:
                answer(rq, errPlanIncompatible);
                return false;
            case plan::Crossing::Overlap:
                answer(rq, errPlanOverlap);
                return false;
            case plan::Crossing::None:
                break;
        }
    }
    return true;
}

// Runs a change of plans and the reload of the schedule tables under the lock.
template <typename Change>
bool changeUnderLock(const Request& rq, const Deps& deps, Change change) {
    std::lock_guard lock(deps.critSec);
    if (!change()) {
        answer(rq, errQuery);
        return false;
    }
    if (deps.loadPlans) {
        deps.loadPlans();
    }
    return true;
}

// Requests 3 and 8.
void storePlan(const Request& rq, const Deps& deps, bool isUpdate) {
    const TPlanRec n = readPlanRec(rq.message, kBodyAt);
    if (n.ChannelID == 0) {
        return answer(rq, errNoChannel);
    }
    const auto program = deps.programs.program(n.PrgID);
    if (!readOk(rq, program)) {
        return;
    }
    if (!program.value) {
        return answer(rq, errNoProgram);
    }
    if (program.value->commands.isEmpty()) {
        return answer(rq, errNotCompiled);
    }
    // A week-day schedule runs for the time of day of its duration: a duration under
    // a minute would never start, and one of a day or more would start for a
    // different length than it stops after.
    if (n.PlanType == ptWeekDays && !plan::usableDuration(n.DTDuring)) {
        return answer(rq, errPeriodTooShort);
    }
    // Changing a schedule that does not exist is a failed statement.
    if (isUpdate && !refuseIfMissing(rq, deps.schedules.exists(n.ID), errQuery)) {
        return;
    }
    if (!CheckPlanCrossing(rq, deps, n, isUpdate)) {
        return;
    }
    if (!changeUnderLock(rq, deps, [&] {
            return isUpdate ? deps.schedules.update(n) : deps.schedules.insert(n);
        })) {
        return;
    }
    rq.server.SendMsg(replies::fixed(isUpdate ? rqEditPlan : rqAddPlan), rq.handle);
}

void SendPlan(const Request& rq, const Deps& deps) {
    rq.server.SendWhole(
        listReply(rqSendPlan, deps.schedules.plansOfChannel(rq.text(kHardNameAt, kHardNameSize)),
                  planrec::kSize, writePlanRec),
        rq.handle);
}

void DeletePlan(const Request& rq, const Deps& deps) {
    const int32_t id = rq.i32(kBodyAt);
    if (!refuseIfMissing(rq, deps.schedules.exists(id), errQuery) ||
        !changeUnderLock(rq, deps, [&] { return deps.schedules.remove(id); })) {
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
