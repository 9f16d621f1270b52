/*
 * Gives a periodic tick on the owner's thread. On the real clock a QTimer drives it; on a manual
 * clock a listener queues checkManual here, which ticks once for each period the clock has passed.
 * servingPause waits clock time while the event loop keeps running.
 */
#include "time/clock_timer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

ClockTimer::ClockTimer(int64_t periodMs, std::function<void()> onTick, QObject* parent)
    : QObject(parent), periodMs_(periodMs), onTick_(std::move(onTick)), clock_(appClock()) {
    timer_.setInterval(static_cast<int>(periodMs_));
    connect(&timer_, &QTimer::timeout, this, [this] { onTick_(); });
}

ClockTimer::~ClockTimer() {
    stop();
}

void ClockTimer::start() {
    running_ = true;
    if (clock_.isReal()) {
        timer_.start();
        return;
    }
    nextDue_ = clock_.elapsedMs() + periodMs_;
    QPointer<ClockTimer> self(this);
    // The listener runs on the advancing thread, so it queues the check; QPointer skips it once
    // this object is gone.
    listener_ = clock_.addListener([self] {
        if (self) {
            QMetaObject::invokeMethod(self, &ClockTimer::checkManual, Qt::QueuedConnection);
        }
    });
}

void ClockTimer::stop() {
    running_ = false;
    timer_.stop();
    if (listener_) {
        clock_.removeListener(listener_);
        listener_ = 0;
    }
}

void ClockTimer::checkManual() {
    // Catches up: an advance of three periods gives three ticks. running_ is checked each time, so
    // a tick that stops the timer ends the loop.
    while (running_ && clock_.elapsedMs() >= nextDue_) {
        nextDue_ += periodMs_;
        onTick_();
    }
}

void servingPause(int64_t ms, const std::function<bool()>& wake) {
    Clock& c = appClock();
    const int64_t deadline = c.elapsedMs() + ms;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (wake && wake()) {
            return;
        }
        const int64_t remaining = deadline - c.elapsedMs();
        if (remaining <= 0) {
            return;
        }
        // Block in the event loop for at most the remaining time (real clock) or a
        // short slice (manual clock), so queued calls and sockets are served meanwhile.
        const int slice =
            static_cast<int>(c.isReal() ? remaining : std::min<int64_t>(remaining, 5));
        QEventLoop loop;
        QTimer::singleShot(slice, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
