#include "files/folder_sweeps.h"

#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <mutex>

#include "files/leftovers.h"
#include "files/whole_file.h"

namespace wholefile {

namespace {

struct Sweeps {
    std::mutex mutex;
    QSet<QString> waiting;  // folders whose sweep has not started yet; guarded by mutex
    QSet<QString> saved;    // folders a save has had swept; guarded by mutex
    std::atomic<bool> stop{false};
    QThreadPool pool;  // one sweep at a time

    Sweeps() { pool.setMaxThreadCount(1); }
    // At the program's end: the sweep at work stops at its next entry, none starts after it.
    ~Sweeps() {
        stop = true;
        pool.clear();
        pool.waitForDone();
    }
};

Sweeps& sweeps() {
    static Sweeps s;
    return s;
}

}  // namespace

void clearDeadSavesBeside(const QString& file, SweepFor sweepFor) {
    if (file.isEmpty()) {
        return;
    }
    const QString folder = QFileInfo(targetOf(file, true)).absolutePath();
    Sweeps& s = sweeps();
    {
        const std::lock_guard lock(s.mutex);
        if (s.waiting.contains(folder) ||
            (sweepFor == SweepFor::Save && s.saved.contains(folder))) {
            return;
        }
        s.waiting.insert(folder);
        if (sweepFor == SweepFor::Save) {
            s.saved.insert(folder);
        }
    }
    s.pool.start([&s, folder] {
        {
            const std::lock_guard lock(s.mutex);
            s.waiting.remove(folder);
        }
        if (!s.stop) {
            clearLeftovers(folder, Sweep::UnfinishedOnly, {}, &s.stop);
        }
    });
}

void waitForFolderSweeps() {
    sweeps().pool.waitForDone();
}

}  // namespace wholefile
