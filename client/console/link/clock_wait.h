#pragma once
// Runs the event loop until a condition holds or more than a limit of clock time
// has passed. The loop keeps serving sockets, timers and windows meanwhile and
// sleeps in between; wake() makes every running wait look at its condition again.

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

class QEventLoop;

class ClockWait : public QObject {
    Q_OBJECT
public:
    // True when `done` became true; false when more than `limitMs` passed first.
    bool run(const std::function<bool()>& done, int64_t limitMs);
    void wake();

private:
    std::vector<QEventLoop*> loops_;
};
