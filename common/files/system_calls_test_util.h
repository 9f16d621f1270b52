#pragma once
// For tests: the whole-file writer's system calls (files/system_calls.h) changed while a
// ChangedSystemCalls lives, and the system's own put back after; and a writer held part way,
// for a test that kills its process there.

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "files/system_calls.h"

class ChangedSystemCalls {
public:
    ChangedSystemCalls() = default;
    ~ChangedSystemCalls() { wholefile::systemCalls() = wholefile::systemsOwnCalls(); }
    ChangedSystemCalls(const ChangedSystemCalls&) = delete;
    ChangedSystemCalls& operator=(const ChangedSystemCalls&) = delete;

    wholefile::SystemCalls& operator*() { return wholefile::systemCalls(); }
    wholefile::SystemCalls* operator->() { return &wholefile::systemCalls(); }
};

// As a file system that refuses renameat2's RENAME_NOREPLACE (some network file systems
// answer EINVAL), while `changed` lives.
inline void refuseRenamesThatNeverReplace(ChangedSystemCalls& changed) {
    changed->rename = [](const char* from, const char* to, unsigned flags) {
        if (flags != 0) {
            errno = EINVAL;
            return -1;
        }
        return wholefile::systemsOwnCalls().rename(from, to, flags);
    };
}

// From now on in this process, the first piece a whole-file writer writes (into the file
// `onlyInto` alone, when it is given: a save in place writes its target only at its end) goes
// only half into its file; then a line "held" goes to the descriptor `told`, and the writer
// waits there for ever (for its process to be killed).
inline void holdWritesPartWay(int told, const char* onlyInto = nullptr) {
    static int toldFd = -1;
    static struct stat only {};
    toldFd = told;
    only = {};
    if (onlyInto && ::stat(onlyInto, &only) != 0) {
        only.st_ino = 1;  // no such file: nothing is held
    }
    static const auto held = [](int fd, size_t size) {
        struct stat st {};
        if (only.st_ino != 0 &&
            (::fstat(fd, &st) != 0 || st.st_ino != only.st_ino || st.st_dev != only.st_dev)) {
            return false;
        }
        return size > 1;
    };
    wholefile::systemCalls().write = [](int fd, const void* bytes, size_t size) -> ssize_t {
        if (!held(fd, size)) {
            return ::write(fd, bytes, size);
        }
        [[maybe_unused]] const ssize_t half = ::write(fd, bytes, size / 2);
        [[maybe_unused]] const ssize_t said = ::write(toldFd, "held\n", 5);
        for (;;) {
            ::pause();
        }
    };
    wholefile::systemCalls().pwrite = [](int fd, const void* bytes, size_t size,
                                         off_t at) -> ssize_t {
        if (!held(fd, size)) {
            return ::pwrite(fd, bytes, size, at);
        }
        [[maybe_unused]] const ssize_t half = ::pwrite(fd, bytes, size / 2, at);
        [[maybe_unused]] const ssize_t said = ::write(toldFd, "held\n", 5);
        for (;;) {
            ::pause();
        }
    };
}
