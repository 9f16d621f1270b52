#include "files/folder_sweeps.h"

#include <QDir>
#include <QSet>
#include <QThreadPool>
#include <mutex>

#include "files/leftovers.h"

namespace wholefile {

namespace {

struct Sweeps {
    std::mutex mutex;
    QSet<QString> started;  // guarded by mutex
    QThreadPool pool;       // one sweep at a time; waits for the last at the program's end

    Sweeps() { pool.setMaxThreadCount(1); }
};

Sweeps& sweeps() {
    static Sweeps s;
    return s;
}

}  // namespace

void clearDeadSavesOnce(const QString& folder) {
    if (folder.isEmpty()) {
        return;
    }
    const QString absolute = QDir(folder).absolutePath();
    Sweeps& s = sweeps();
    {
        const std::lock_guard lock(s.mutex);
        if (s.started.contains(absolute)) {
            return;
        }
        s.started.insert(absolute);
    }
    s.pool.start([absolute] { clearLeftovers(absolute, Sweep::UnfinishedOnly); });
}

void waitForFolderSweeps() {
    sweeps().pool.waitForDone();
}

}  // namespace wholefile
