#pragma once
// Threads that do slow read-only work (large database reads, file reads) off the
// service thread. Each worker thread makes its own context on its first job (its own
// database connection, say) and keeps it until the pool stops; a job runs on one of
// them and returns what is to happen next, which is then run on the thread that made
// the pool (the service thread), in the order the jobs finished.
//
//     WorkerPool<ReaderStores> pool(3, [&](int i) { return openReaderStores(i); });
//     pool.post([filter](ReaderStores& s) {
//         QByteArray reply = buildOnWorker(s, filter);
//         return [reply] { sendOnServiceThread(reply); };
//     });
//
// Stopping (or destroying) the pool lets the running jobs finish, drops the queued ones
// and every follow-up not yet run, and ends the threads; each context is destroyed on
// its own thread.
//
// A job goes to the worker that became idle last: one request after another is served
// by the same worker, whose connection, mapping of the database file and memory from its
// last job are still warm, and the others are woken only when jobs come at once.

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

template <typename Context>
class WorkerPool {
public:
    // Runs on the service thread after its job.
    using FollowUp = std::function<void()>;
    // Runs on a worker thread with that worker's context.
    using Job = std::function<FollowUp(Context&)>;
    // Makes worker `index`'s context, on that worker's thread.
    using Factory = std::function<std::unique_ptr<Context>(int index)>;

    WorkerPool(int threads, Factory factory) : factory_(std::move(factory)) {
        home_ = std::make_unique<QObject>();
        for (int i = 0; i < threads; ++i) {
            wakes_.push_back(std::make_unique<std::condition_variable>());
        }
        called_.assign(static_cast<size_t>(threads), false);
        for (int i = 0; i < threads; ++i) {
            workers_.emplace_back(QThread::create([this, i] { work(i); }));
            workers_.back()->start();
        }
    }
    ~WorkerPool() { stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a job; false (and the job dropped) once the pool is stopping.
    bool post(Job job) {
        int called = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return false;
            }
            queue_.push_back(std::move(job));
            if (idle_.empty()) {
                return true;  // a busy worker takes it when done
            }
            called = idle_.back();
            idle_.pop_back();
            called_[size_t(called)] = true;
        }
        wakes_[size_t(called)]->notify_one();
        return true;
    }

    // Service thread: ends the workers (running jobs first finish) and drops what
    // has not run yet.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ && workers_.empty()) {
                return;
            }
            stopping_ = true;
            queue_.clear();
        }
        for (auto& wake : wakes_) {
            wake->notify_all();
        }
        for (auto& w : workers_) {
            w->wait();
        }
        workers_.clear();
        // Follow-ups already queued for the service thread go with their receiver.
        home_.reset();
    }

    int threadCount() const { return static_cast<int>(workers_.size()); }
    // Workers waiting for a job.
    int idleCount() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(idle_.size());
    }

private:
    void work(int index) {
        std::unique_ptr<Context> context;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                while (!stopping_ && queue_.empty()) {
                    // Idle, the most recently idle last; post() calls the last one.
                    idle_.push_back(index);
                    wakes_[size_t(index)]->wait(
                        lock, [this, index] { return stopping_ || called_[size_t(index)]; });
                    called_[size_t(index)] = false;
                }
                if (stopping_) {
                    break;
                }
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (!context) {
                context = factory_(index);
            }
            FollowUp next = job(*context);
            if (next) {
                std::lock_guard lock(mutex_);
                if (!stopping_) {
                    QMetaObject::invokeMethod(home_.get(), std::move(next), Qt::QueuedConnection);
                }
            }
        }
        context.reset();
    }

    Factory factory_;
    // Lives on the service thread; follow-ups are delivered to it.
    std::unique_ptr<QObject> home_;
    std::vector<std::unique_ptr<QThread>> workers_;

    // Guarded by mutex_.
    std::mutex mutex_;
    std::deque<Job> queue_;
    std::vector<std::unique_ptr<std::condition_variable>> wakes_;  // one a worker
    std::vector<int> idle_;     // the idle workers, the most recently idle last
    std::vector<bool> called_;  // a worker taken off idle_ by post()
    bool stopping_ = false;
};
