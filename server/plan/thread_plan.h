#pragma once
// ThreadPlan: the schedule thread. Once a second it scans the schedules of the
// channels it may control, under the service's schedule lock, and queues the
// starts and stops they ask for. The service thread serves that queue in each
// pass of its main loop (ServePlanRequests) and refills the tables (LoadPlans)
// whenever the channel list or the schedules change.
//
// The scan reads only memory and never waits for the service thread, so the
// service thread may take the lock at any time: a scan holds it for a moment. While
// no schedule is switched on a scan has nothing to do: the thread then sleeps until
// the tables are loaded again, and scans once a second from then on.

#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "plan/plan_channel_control.h"
#include "plan/plan_tables.h"

class ChannelsStore;
class SchedulesStore;

class ThreadPlan {
public:
    // `critSec` is the service's schedule lock; `wake` asks the service thread for
    // a pass of its main loop (called from the schedule thread after it queued work).
    ThreadPlan(std::mutex& critSec, std::function<void()> wake);
    ~ThreadPlan();
    ThreadPlan(const ThreadPlan&) = delete;
    ThreadPlan& operator=(const ThreadPlan&) = delete;

    // Starts the scans: the first one second later.
    void Resume();
    // Asks the thread to end, waits for it (a scan never waits for the service, so
    // this is short) and drops the requests that were not served.
    void Terminate();

    // One scan at the clock's time: what the thread does each second.
    void Scan();

    // Service thread, with the schedule lock held: refills the tables from the
    // channel list and the schedules. Nothing is reported when a statement fails;
    // the tables then stay empty until the next reload.
    void LoadPlans(ChannelsStore& channels, SchedulesStore& schedules);
    // Service thread, without the lock: serves every queued request. A request
    // whose schedule or channel has dropped out of the tables since it was queued
    // (deleted, switched off, started from a console) is dropped.
    void ServePlanRequests(PlanChannelControl& control);
    // Requests waiting for the service thread.
    size_t pendingRequests() const;

    // With the lock held: the channels with a thread are the running ones; the
    // others are idle (the channel engine's reconcile of its slots).
    void markRunning(const std::vector<int32_t>& running);

    // With the lock held: the tables (tests, and the channel engine's reconcile of
    // Running flags).
    PlanTables& tables() { return tables_; }

private:
    void execute();
    bool stillDue(const PlanRequest& rq);
    void fill(ChannelsStore& channels, SchedulesStore& schedules);
    bool anyScheduleOn();

    std::mutex& critSec_;
    std::function<void()> wake_;
    PlanTables tables_;

    mutable std::mutex queueMutex_;
    std::deque<PlanRequest> queue_;

    std::atomic<bool> terminated_{false};
    // Counts the loads of the tables, to wake the thread from its sleep without schedules.
    std::atomic<uint64_t> loads_{0};
    std::unique_ptr<QThread> thread_;
};
