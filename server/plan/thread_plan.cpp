#include "plan/thread_plan.h"

#include <algorithm>

#include "db/channels_store.h"
#include "db/schedules_store.h"
#include "time/clock.h"

namespace {

constexpr int64_t kScanPeriodMs = 1000;
constexpr int kHardNameChars = 36;

}  // namespace

ThreadPlan::ThreadPlan(std::mutex& critSec, std::function<void()> wake)
    : critSec_(critSec), wake_(std::move(wake)) {}

ThreadPlan::~ThreadPlan() {
    Terminate();
}

void ThreadPlan::Resume() {
    if (thread_ || terminated_.load()) {
        return;
    }
    thread_.reset(QThread::create([this] { execute(); }));
    thread_->start(QThread::LowestPriority);
}

void ThreadPlan::Terminate() {
    terminated_.store(true);
    appClock().interrupt();
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    std::lock_guard lock(queueMutex_);
    queue_.clear();
}

void ThreadPlan::execute() {
    while (!terminated_.load()) {
        if (appClock().sleepFor(kScanPeriodMs, [this] { return terminated_.load(); })) {
            break;
        }
        Scan();
    }
}

void ThreadPlan::Scan() {
    const tdt::TDateTime now = tdt::fromDateTime(appClock().now());
    std::vector<PlanRequest> asked;
    {
        std::lock_guard lock(critSec_);
        std::lock_guard queueLock(queueMutex_);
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
    if (!asked.empty() && wake_) {
        wake_();
    }
}

void ThreadPlan::markRunning(const std::vector<int32_t>& running) {
    for (TPlanChannel& c : tables_.PlanChannels) {
        c.Running = std::find(running.begin(), running.end(), c.code) != running.end();
    }
}

size_t ThreadPlan::pendingRequests() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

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
        std::lock_guard lock(queueMutex_);
        if (!queue_.empty()) {
            queue_.pop_front();
        }
    }
}

void ThreadPlan::LoadPlans(ChannelsStore& channels, SchedulesStore& schedules) {
    tables_.Plans.clear();
    tables_.PlanChannels.clear();

    const auto rows = channels.planChannels();
    if (!rows.ok || rows.value.empty()) {
        return;
    }
    for (const PlanChannelRow& row : rows.value) {
        tables_.PlanChannels.push_back(
            {row.code, row.running, row.hardName.left(kHardNameChars), row.wasStart});
    }
    auto plans = schedules.plansOfSwitchableChannels();
    if (plans.ok) {
        tables_.Plans = std::move(plans.value);
    }
}
