/*
 * Runs the schedule thread and the hand-over of its requests to the service thread. execute sleeps
 * one second on the application clock and then calls Scan. Scan runs PlanTables::scan under the
 * service's lock and the queue lock, appends the requests to queue_ and calls wake_.
 * ServePlanRequests, on the service thread, checks each request again with stillDue and only pops
 * it after calling the control. LoadPlans refills the tables and increments loads_, which ends the
 * long sleep execute takes while no schedule is on.
 */
#include "plan/thread_plan.h"

#include <algorithm>

#include "db/channels_store.h"
#include "db/schedules_store.h"
#include "time/clock.h"

namespace {

constexpr int64_t kScanPeriodMs = 1000;
// The longest sleep without schedules before the thread looks again of its own.
constexpr int64_t kIdleWaitMs = int64_t(24) * 3600 * 1000;
constexpr int kHardNameChars = 36;

}  // namespace

ThreadPlan::ThreadPlan(std::mutex& critSec, std::function<void()> wake)
    : critSec_(critSec), wake_(std::move(wake)) {}

ThreadPlan::~ThreadPlan() {
    Terminate();
}

void ThreadPlan::Resume() {
    // Does nothing while a thread exists, and nothing after Terminate, because terminated_ is
    // never reset.
    if (thread_ || terminated_.load()) {
        return;
    }
    // The lambda captures this, so the destructor's call to Terminate joins the thread before the
    // members go away.
    thread_.reset(QThread::create([this] { execute(); }));
    thread_->start(QThread::LowestPriority);
}

void ThreadPlan::Terminate() {
    terminated_.store(true);
    // The thread may be in the one-second sleep or in the 24-hour idle sleep; interrupting the
    // clock lets either sleep's predicate see terminated_.
    appClock().interrupt();
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    // Cleared only after the join, so no scan can append to the queue afterwards.
    std::lock_guard lock(queueMutex_);
    queue_.clear();
}

void ThreadPlan::execute() {
    while (!terminated_.load()) {
        // A true result leaves the loop without a further scan.
        if (appClock().sleepFor(kScanPeriodMs, [this] { return terminated_.load(); })) {
            break;
        }
        Scan();
        // Read before looking at the tables, so that a load in between is not missed.
        const uint64_t seen = loads_.load();
        if (!anyScheduleOn()) {
            // Ends early when terminated_ is set or loads_ differs from `seen`; afterwards the
            // loop goes back to its one-second sleep before the next scan.
            appClock().sleepFor(
                kIdleWaitMs, [this, seen] { return terminated_.load() || loads_.load() != seen; });
        }
    }
}

bool ThreadPlan::anyScheduleOn() {
    // Taken because LoadPlans replaces the tables on the service thread.
    std::lock_guard lock(critSec_);
    return std::any_of(tables_.Plans.begin(), tables_.Plans.end(),
                       [](const TPlanRec& s) { return s.IsOn; });
}

void ThreadPlan::Scan() {
    std::vector<PlanRequest> asked;
    {
        std::lock_guard lock(critSec_);
        // The lock order is critSec_ then queueMutex_. The `waiting` callback reads queue_ during
        // the scan, so both locks are needed.
        std::lock_guard queueLock(queueMutex_);
        // The local time costs a time-zone look-up: not taken when there is nothing to scan.
        const QDateTime now = tables_.Plans.empty() ? QDateTime() : appClock().now();
        // A channel counts as waiting while any request for it is queued, including the front
        // request that ServePlanRequests is serving at that moment.
        asked = tables_.scan(now, [this](int32_t channel) {
            for (const PlanRequest& rq : queue_) {
                if (rq.ChannelID == channel) {
                    return true;
                }
            }
            return false;
        });
        queue_.insert(queue_.end(), asked.begin(), asked.end());
    }
    // Called after both locks are released.
    if (!asked.empty() && wake_) {
        wake_();
    }
}

// Only Running changes; WasStart stays as it was. For example, with running {5}, channel 5 becomes
// running and every other channel becomes idle.
void ThreadPlan::markRunning(const std::vector<int32_t>& running) {
    for (TPlanChannel& c : tables_.PlanChannels) {
        c.Running = std::find(running.begin(), running.end(), c.code) != running.end();
    }
}

size_t ThreadPlan::pendingRequests() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

// Runs under critSec_. A stop is due only while the channel is believed running. A start is due
// only if the channel is idle and its schedule still exists, is on, and keeps the same channel and
// program. If the channel has left the tables, neither is due.
bool ThreadPlan::stillDue(const PlanRequest& rq) {
    const TPlanChannel* c = tables_.channel(rq.ChannelID);
    if (!c) {
        return false;
    }
    if (rq.kind == PlanRequest::Kind::Stop) {
        return c->Running;
    }
    if (c->Running) {
        return false;
    }
    for (const TPlanRec& s : tables_.Plans) {
        if (s.ID == rq.PlanID) {
            // The first schedule with that ID decides; its later duplicates are not looked at.
            return s.IsOn && s.ChannelID == rq.ChannelID && s.PrgID == rq.PrgID;
        }
    }
    return false;
}

void ThreadPlan::ServePlanRequests(PlanChannelControl& control) {
    for (;;) {
        PlanRequest rq;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) {
                return;
            }
            // A copy: the front stays queued until it is served, and this loop never holds both
            // locks at once.
            rq = queue_.front();
        }
        bool due = false;
        {
            std::lock_guard lock(critSec_);
            due = stillDue(rq);
        }
        // The request stays queued while it is served, so no scan asks for the
        // same channel again meanwhile.
        if (due && rq.kind == PlanRequest::Kind::Start) {
            // Only a successful start marks the channel running. After a failure the request is
            // still popped, so the next scan asks for the start again.
            if (control.StartThreadByPlan(rq)) {
                std::lock_guard lock(critSec_);
                if (TPlanChannel* c = tables_.channel(rq.ChannelID)) {
                    c->Running = true;
                }
            }
        } else if (due) {
            // Running stays true until the channel's program has ended and the
            // tables are reloaded; the stop may be asked again meanwhile.
            control.StopThreadByPlan(rq);
        }
        // Pops the front instead of looking `rq` up. Only Scan appends, and at the back; Terminate
        // may have emptied the queue in the meantime, hence the check.
        std::lock_guard lock(queueMutex_);
        if (!queue_.empty()) {
            queue_.pop_front();
        }
    }
}

void ThreadPlan::LoadPlans(ChannelsStore& channels, SchedulesStore& schedules) {
    fill(channels, schedules);
    // Incremented after fill, so an idle thread woken by the change sees the new tables.
    ++loads_;
    appClock().interrupt();
}

void ThreadPlan::fill(ChannelsStore& channels, SchedulesStore& schedules) {
    // Cleared first, so a failing statement leaves empty tables rather than stale ones.
    tables_.Plans.clear();
    tables_.PlanChannels.clear();

    const auto rows = channels.planChannels();
    // Without channels, the schedules are not read at all.
    if (!rows.ok || rows.value.empty()) {
        return;
    }
    for (const PlanChannelRow& row : rows.value) {
        tables_.PlanChannels.push_back(
            {row.code, row.running, row.hardName.left(kHardNameChars), row.wasStart});
    }
    auto plans = schedules.plansOfSwitchableChannels();
    // If this statement fails, Plans stays empty while the channels stay loaded.
    if (plans.ok) {
        tables_.Plans = std::move(plans.value);
    }
}
