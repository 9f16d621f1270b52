#include "protocol/worker_pool.h"

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <vector>

namespace {

using Pool = WorkerPool<int>;

std::unique_ptr<int> indexOf(int index) {
    return std::make_unique<int>(index);
}

// Waits (generously) until every worker waits for a job.
bool allIdle(Pool& pool) {
    for (int i = 0; i < 2000 && pool.idleCount() < pool.threadCount(); ++i) {
        QThread::msleep(5);
    }
    return pool.idleCount() == pool.threadCount();
}

// One request after another is served by the worker idle last, whose memory and
// connection are warm; jobs that come at once still go to workers of their own.
TEST(WorkerPoolTest, OneJobAfterAnotherStaysOnTheWorkerIdleLast) {
    Pool pool(3, indexOf);
    std::vector<int> ran;
    for (int n = 0; n < 6; ++n) {
        ASSERT_TRUE(allIdle(pool));
        std::promise<int> done;
        ASSERT_TRUE(pool.post([&done](int& worker) {
            done.set_value(worker);
            return Pool::FollowUp();
        }));
        ran.push_back(done.get_future().get());
    }
    EXPECT_EQ(std::count(ran.begin(), ran.end(), ran.front()), 6);

    ASSERT_TRUE(allIdle(pool));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::promise<int>> started(3);
    for (std::promise<int>& s : started) {
        ASSERT_TRUE(pool.post([&s, released](int& worker) {
            s.set_value(worker);
            released.wait_for(std::chrono::seconds(30));
            return Pool::FollowUp();
        }));
    }
    std::set<int> workers;
    for (std::promise<int>& s : started) {
        std::future<int> f = s.get_future();
        ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        workers.insert(f.get());
    }
    release.set_value();
    EXPECT_EQ(workers.size(), 3u);
}

}  // namespace
