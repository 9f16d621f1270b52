#include "files/folder_sweeps.h"

#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <mutex>

#include "files/leftovers.h"
#include "files/whole_file.h"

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

void clearDeadSavesBeside(const QString& file) {
    if (file.isEmpty()) {
        return;
    }
    const QString absolute = QFileInfo(targetOf(file, true)).absolutePath();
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
