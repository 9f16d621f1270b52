#pragma once
// A periodic timer on the owning thread's Qt event loop that counts clock time:
// a QTimer on the real clock, ticks on every advance of a manual clock.

#include <QObject>
#include <QTimer>
#include <functional>

#include "time/clock.h"

class ClockTimer : public QObject {
    Q_OBJECT
public:
    ClockTimer(int64_t periodMs, std::function<void()> onTick, QObject* parent = nullptr);
    ~ClockTimer() override;

    void start();
    void stop();

private:
    void checkManual();

    int64_t periodMs_;
    std::function<void()> onTick_;
    QTimer timer_;
    Clock& clock_;
    int listener_ = 0;
    int64_t nextDue_ = 0;
    bool running_ = false;
};

// Sleeps `ms` of clock time on the calling thread while its event loop keeps
// running (sockets, queued calls); returns early when `wake` becomes true.
void servingPause(int64_t ms, const std::function<bool()>& wake = {});
