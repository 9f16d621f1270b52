// The schedule thread with the service's side of the hand-over: loading the
// tables from the local tables, queuing requests, serving them, dropping those
// that are no longer due, and ending while requests wait.

#include <gtest/gtest.h>

#include <QThread>

#include "db/db_test_fixture.h"
#include "plan/plan_test_util.h"
#include "plan/thread_plan.h"
#include "time/clock.h"

using namespace plantest;

namespace {

// Records every request it is asked to serve; startWorks sets the result every start returns.
class RecordingControl : public PlanChannelControl {
public:
    bool StartThreadByPlan(const PlanRequest& rq) override {
        starts.push_back(rq);
        return startWorks;
    }
    void StopThreadByPlan(const PlanRequest& rq) override { stops.push_back(rq); }

    bool startWorks = true;
    std::vector<PlanRequest> starts;
    std::vector<PlanRequest> stops;
};

class ThreadPlanTest : public LocalDbTest {
protected:
    void SetUp() override {
        LocalDbTest::SetUp();
        Clock::install(&clock_);
    }
    void TearDown() override {
        // Terminates plans_ before removing the clock, so the thread never reads the clock after
        // it is uninstalled.
        plans_.Terminate();
        Clock::install(nullptr);
        LocalDbTest::TearDown();
    }

    int32_t addChannel(const QString& hardName, bool deviceActive, bool byHand, bool running,
                       QVariant wasStart = QVariant()) {
        // deviceActive, byHand and running fill deviceactive, IsStartedByHand and secretaryactive;
        // a null QVariant leaves WasStart empty.
        EXPECT_TRUE(run(
            QStringLiteral("insert into channellist (devicename, channelhardname, deviceactive, "
                           "IsStartedByHand, secretaryactive, WasStart) values ('dev', :prmStr, "
                           ":prmBool, :prmBool2, :prmBool3, :prmDateTime1)"),
            [&](TMyQuery& q) {
                q.ParamByName(QStringLiteral("prmStr")).SetValue(hardName);
                q.ParamByName(QStringLiteral("prmBool")).SetValue(deviceActive);
                q.ParamByName(QStringLiteral("prmBool2")).SetValue(byHand);
                q.ParamByName(QStringLiteral("prmBool3")).SetValue(running);
                q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(wasStart);
            },
            false));
        EXPECT_TRUE(run(QStringLiteral("select max(code) as c from channellist")));
        // The newest row's code, assigned by the database.
        return q_.DataSet().FieldByName(QStringLiteral("c")).AsInteger();
    }

    int32_t addPlan(const TPlanRec& s) {
        EXPECT_TRUE(run(
            QStringLiteral("insert into plans (plantype, days, DTStart, DTStop, DTDuring, IsOn, "
                           "ChannelID, prgID) values (:prmInt, :prmInt2, :prmDateTime1, "
                           ":prmDateTime2, :prmDateTime3, :prmBool, :prmInt3, :prmInt4)"),
            [&](TMyQuery& q) {
                q.ParamByName(QStringLiteral("prmInt")).SetValue(int(s.PlanType));
                q.ParamByName(QStringLiteral("prmInt2")).SetValue(int(s.Days));
                q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(s.DTStart);
                q.ParamByName(QStringLiteral("prmDateTime2")).SetValue(s.DTStop);
                q.ParamByName(QStringLiteral("prmDateTime3")).SetValue(s.DTDuring);
                q.ParamByName(QStringLiteral("prmBool")).SetValue(s.IsOn);
                q.ParamByName(QStringLiteral("prmInt3")).SetValue(s.ChannelID);
                q.ParamByName(QStringLiteral("prmInt4")).SetValue(s.PrgID);
            },
            false));
        EXPECT_TRUE(run(QStringLiteral("select max(ID) as id from plans")));
        // The database's ID, which may differ from s.ID.
        return q_.DataSet().FieldByName(QStringLiteral("id")).AsInteger();
    }

    void load() {
        // Takes the lock, as LoadPlans requires of the service thread.
        std::lock_guard lock(critSec_);
        plans_.LoadPlans(stores_.channels, stores_.schedules);
    }

    // Monday 5 January 2026 at 09:00:30, inside the Monday 09:00 to 11:00 window that most tests
    // use.
    ManualClock clock_{tdt::toDateTime(at(0, 9, 0, 30))};
    std::mutex critSec_;
    // Atomic, because wake_ runs on the schedule thread in the tests that start it.
    std::atomic<int> wakes_{0};
    // Declared after critSec_ and wakes_, so both exist when its constructor binds them and still
    // exist when it is destroyed.
    ThreadPlan plans_{critSec_, [this] { ++wakes_; }};
    RecordingControl control_;
};

}  // namespace

TEST_F(ThreadPlanTest, LoadsOnlyChannelsWithActiveDevicesNotStartedByHand) {
    // The name is stored with spaces; the check below expects it trimmed to "A1".
    const int32_t a = addChannel(QStringLiteral("  A1  "), true, false, true, at(0, 9, 0));
    const int32_t off = addChannel(QStringLiteral("B1"), false, false, false);
    const int32_t hand = addChannel(QStringLiteral("C1"), true, true, true);
    // s.ID is replaced by the database ID so the loaded schedule can be compared with it.
    TPlanRec s = weekDays(day(1) | day(7), hm(9, 0), hm(2, 0), a);
    s.ID = addPlan(s);
    // These schedules' channels are not loaded, so they must not appear in Plans either.
    addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), off));
    addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), hand));
    load();

    std::lock_guard lock(critSec_);
    ASSERT_EQ(plans_.tables().PlanChannels.size(), 1u);
    const TPlanChannel& c = plans_.tables().PlanChannels[0];
    EXPECT_EQ(c.code, a);
    EXPECT_TRUE(c.Running);
    EXPECT_EQ(c.Channelhardname, QStringLiteral("A1"));
    EXPECT_NEAR(c.WasStart, at(0, 9, 0), 1e-8);
    ASSERT_EQ(plans_.tables().Plans.size(), 1u);
    const TPlanRec& loaded = plans_.tables().Plans[0];
    EXPECT_EQ(loaded.ID, s.ID);
    EXPECT_EQ(loaded.Days, s.Days);
    EXPECT_EQ(loaded.PrgID, 7);
    EXPECT_NEAR(loaded.DTStart, hm(9, 0), 1e-8);
    EXPECT_NEAR(loaded.DTDuring, hm(2, 0), 1e-8);
}

TEST_F(ThreadPlanTest, StartIsQueuedServedAndNotAskedAgain) {
    const int32_t a = addChannel(QStringLiteral("A1"), true, false, false);
    const int32_t id = addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), a));
    load();

    // At 09:00:30 on Monday the window is open and the channel is idle, so one start is queued and
    // wake is called once.
    plans_.Scan();
    EXPECT_EQ(plans_.pendingRequests(), 1u);
    EXPECT_EQ(wakes_.load(), 1);
    // A second scan before the service thread served it asks nothing more.
    plans_.Scan();
    EXPECT_EQ(plans_.pendingRequests(), 1u);

    plans_.ServePlanRequests(control_);
    ASSERT_EQ(control_.starts.size(), 1u);
    const PlanRequest& rq = control_.starts[0];
    EXPECT_EQ(rq.PlanID, id);
    EXPECT_EQ(rq.ChannelID, a);
    EXPECT_EQ(rq.PrgID, 7);
    EXPECT_EQ(rq.ChannelHardName, QStringLiteral("A1"));
    // The planned start is the window's 09:00, not the scan time of 09:00:30.
    EXPECT_NEAR(rq.PlannedStart, at(0, 9, 0), 1e-8);
    EXPECT_EQ(plans_.pendingRequests(), 0u);

    // Serving marked the channel running, so nothing is asked.
    plans_.Scan();
    EXPECT_EQ(plans_.pendingRequests(), 0u);

    // Past the end of the window the stop is asked for.
    clock_.setNow(tdt::toDateTime(at(0, 11, 0, 10)));
    // 11:00:10 is past 09:00 plus two hours, and the channel still counts as running.
    plans_.Scan();
    plans_.ServePlanRequests(control_);
    ASSERT_EQ(control_.stops.size(), 1u);
    EXPECT_EQ(control_.stops[0].ChannelID, a);
}

TEST_F(ThreadPlanTest, FailedStartIsAskedAgainAtTheNextScan) {
    const int32_t a = addChannel(QStringLiteral("A1"), true, false, false);
    addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), a));
    load();
    // Every start now fails, so Running stays false and each scan asks again.
    control_.startWorks = false;
    plans_.Scan();
    plans_.ServePlanRequests(control_);
    plans_.Scan();
    plans_.ServePlanRequests(control_);
    EXPECT_EQ(control_.starts.size(), 2u);
}

TEST_F(ThreadPlanTest, RequestWhoseScheduleOrChannelDroppedOutIsNotServed) {
    const int32_t a = addChannel(QStringLiteral("A1"), true, false, false);
    const int32_t id = addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), a));
    load();
    plans_.Scan();
    ASSERT_TRUE(run(
        QStringLiteral("delete from plans where ID=:prmInt"),
        [&](TMyQuery& q) { q.ParamByName(QStringLiteral("prmInt")).SetValue(id); }, false));
    // After the reload no schedule has the queued request's ID, so stillDue rejects it and the
    // queue empties.
    load();
    plans_.ServePlanRequests(control_);
    EXPECT_TRUE(control_.starts.empty());
    EXPECT_EQ(plans_.pendingRequests(), 0u);

    // A console starts the channel by hand while a start by schedule waits.
    addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), a));
    load();
    plans_.Scan();
    // Updates every channel row; after the reload the channel is no longer loaded, so the queued
    // start has no channel and is dropped.
    ASSERT_TRUE(run(QStringLiteral("update channellist set IsStartedByHand='true', "
                                   "secretaryactive='true'"),
                    false));
    load();
    plans_.ServePlanRequests(control_);
    EXPECT_TRUE(control_.starts.empty());
}

TEST_F(ThreadPlanTest, ThreadScansEverySecondWithoutHoldingTheLockAndEndsWithRequestsWaiting) {
    const int32_t a = addChannel(QStringLiteral("A1"), true, false, false);
    addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), a));
    load();
    plans_.Resume();
    // Moves the manual clock one second at a time and gives the thread 5 ms to act, up to 400
    // times, until a request is queued.
    for (int i = 0; i < 400 && plans_.pendingRequests() == 0; ++i) {
        clock_.advance(1000);
        QThread::msleep(5);
    }
    ASSERT_EQ(plans_.pendingRequests(), 1u);
    // The request waits for the service thread, yet the service thread takes the
    // lock and reloads the tables while the thread keeps scanning.
    load();
    clock_.advance(1000);
    load();
    plans_.Terminate();
    // Terminate dropped the unserved request, so nothing is left to serve.
    EXPECT_EQ(plans_.pendingRequests(), 0u);
    plans_.ServePlanRequests(control_);
    EXPECT_TRUE(control_.starts.empty());
}

// Without a schedule switched on the thread sleeps instead of scanning: loading one
// wakes it and its scans ask for the start; without schedules again it still ends at once.
TEST_F(ThreadPlanTest, ThreadWithoutSchedulesSleepsUntilTheTablesAreLoaded) {
    const int32_t a = addChannel(QStringLiteral("A1"), true, false, false);
    load();
    plans_.Resume();
    // With no schedule switched on, five clock seconds pass without a request.
    for (int i = 0; i < 5; ++i) {
        clock_.advance(1000);
        QThread::msleep(5);
    }
    EXPECT_EQ(plans_.pendingRequests(), 0u);
    addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), a));
    // The load changes loads_ and interrupts the clock, which ends the thread's idle sleep.
    load();
    for (int i = 0; i < 400 && plans_.pendingRequests() == 0; ++i) {
        clock_.advance(1000);
        QThread::msleep(5);
    }
    EXPECT_EQ(plans_.pendingRequests(), 1u);
    plans_.ServePlanRequests(control_);
    ASSERT_TRUE(run(QStringLiteral("delete from plans"), false));
    // With no schedules again the thread goes back to its idle sleep, and Terminate must still end
    // it.
    load();
    clock_.advance(1000);
    plans_.Terminate();
    EXPECT_EQ(control_.starts.size(), 1u);
}

// The channel engine's reconcile: channels with a thread run, every other is idle,
// so a channel whose program ended unseen is scheduled again.
TEST_F(ThreadPlanTest, RunningFlagsFollowTheChannelThreads) {
    const int32_t a = addChannel(QStringLiteral("A1"), true, false, true, at(0, 9, 0));
    const int32_t b = addChannel(QStringLiteral("B1"), true, false, false);
    addPlan(weekDays(day(1), hm(9, 0), hm(2, 0), a));
    load();
    {
        std::lock_guard lock(critSec_);
        // Channel a was loaded as running and b as idle; markRunning reverses both.
        plans_.markRunning({b});
        EXPECT_FALSE(plans_.tables().IsRunning(a));
        EXPECT_TRUE(plans_.tables().IsRunning(b));
    }
    // Only a has a schedule, and it now reads idle inside its window, so its start is asked for
    // again.
    plans_.Scan();
    plans_.ServePlanRequests(control_);
    ASSERT_EQ(control_.starts.size(), 1u);
    EXPECT_EQ(control_.starts[0].ChannelID, a);
}
