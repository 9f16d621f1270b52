#pragma once
// For tests: while a StandardErrorCapture lives, what this process writes to standard error
// goes into a pipe (no file, so no limit on file sizes stops it) and is kept; at the end it
// is shown on standard error after all.

#include <fcntl.h>
#include <unistd.h>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        readEnd_ = ends[0];
        reader_ = std::thread([this] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(readEnd_, buffer, sizeof buffer)) > 0;) {
                std::lock_guard lock(mutex_);
                bytes_.append(buffer, n);
                arrived_.notify_all();
            }
        });
    }
    ~StandardErrorCapture() {
        if (readEnd_ < 0) {
            return;
        }
        std::fflush(stderr);
        // Standard error is itself again; the pipe's last writing end closes and the reader
        // reads to its end.
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        reader_.join();
        ::close(readEnd_);
        std::fputs(bytes_.constData(), stderr);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Everything written before this call: a mark is written after it and waited for.
    QString text() {
        const QByteArray mark = "\n[mark " + QByteArray::number(++marks_) + "]\n";
        std::fflush(stderr);
        if (::write(STDERR_FILENO, mark.constData(), size_t(mark.size())) != mark.size()) {
            return {};
        }
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, kLongest, [&] { return bytes_.contains(mark); });
        const qsizetype at = bytes_.indexOf(mark);
        if (at < 0) {
            return QString::fromUtf8(bytes_);
        }
        bytes_.remove(at, mark.size());
        return QString::fromUtf8(bytes_.left(at));
    }

    // Waits until `part` has been written (true), or gives up after a long while.
    bool waitFor(const QString& part) {
        const QByteArray bytes = part.toUtf8();
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, kLongest, [&] { return bytes_.contains(bytes); });
    }

private:
    static constexpr std::chrono::seconds kLongest{60};

    int saved_ = -1;
    int readEnd_ = -1;
    int marks_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    QByteArray bytes_;
};
