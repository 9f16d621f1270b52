#pragma once
// For tests of reads that must never wait on a FIFO: a FIFO made for the test, and a read run
// on a thread of its own that is to end within a second. A read that waits on the FIFO instead
// fails the test and is let go (a writer opens the FIFO and closes it again, and the read sees
// its end), so that the test never hangs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QString>
#include <QThread>
#include <chrono>
#include <future>
#include <optional>

inline bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
}

// What `read` returned when it ended within a second; nothing when it waited on `fifo`.
template <typename Read>
auto readsWithoutWaiting(const QString& fifo, Read read) -> std::optional<decltype(read())> {
    using namespace std::chrono_literals;
    // Qt takes the first thread that asks for its thread data for the program's main thread: the
    // test's own thread asks first, so that the read's thread is not taken for it (and the test's
    // thread data, then taken for an adopted thread's, is not lost at the end).
    QThread::currentThread();
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(1s) == std::future_status::ready) {
        return done.get();
    }
    // Each writer lets a read that waits for one go on; it then reads the FIFO's end.
    do {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    } while (done.wait_for(100ms) != std::future_status::ready);
    return std::nullopt;
}
