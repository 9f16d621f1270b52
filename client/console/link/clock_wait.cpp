#include "clock_wait.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "time/clock.h"

bool ClockWait::run(const std::function<bool()>& done, int64_t limitMs) {
    Clock& clock = appClock();
    const int64_t start = clock.elapsedMs();
    QEventLoop loop;
    loops_.push_back(&loop);
    QPointer<QEventLoop> guard(&loop);
    // A manual clock moves only when a test advances it: look again each time.
    const int listener = clock.isReal() ? 0 : clock.addListener([guard] {
        if (guard) {
            QMetaObject::invokeMethod(guard, &QEventLoop::quit, Qt::QueuedConnection);
        }
    });
    bool ok = false;
    for (;;) {
        if (done()) {
            ok = true;
            break;
        }
        const int64_t elapsed = clock.elapsedMs() - start;
        if (elapsed > limitMs) {
            break;
        }
        // Real clock: sleep until just past the limit unless woken; manual clock:
        // short slices so that an advance from another thread is seen too.
        const int64_t slice = clock.isReal() ? limitMs - elapsed + 1 : 20;
        QTimer::singleShot(static_cast<int>(std::min<int64_t>(slice, 1 << 30)), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    if (listener) {
        clock.removeListener(listener);
    }
    loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
    return ok;
}

void ClockWait::wake() {
    for (QEventLoop* l : loops_) {
        l->quit();
    }
}
