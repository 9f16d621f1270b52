#pragma once
// For tests: the whole-file writer's system calls (files/system_calls.h) changed while a
// ChangedSystemCalls lives, and the system's own put back after; and a writer held part way,
// for a test that kills its process there.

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

// From now on in this process, the first piece a whole-file writer writes goes only half
// into its file; then a line "held" goes to the descriptor `told`, and the writer waits
// there for ever (for its process to be killed).
inline void holdWritesPartWay(int told) {
    static int toldFd = -1;
    toldFd = told;
    wholefile::systemCalls().write = [](int fd, const void* bytes, size_t size) -> ssize_t {
        [[maybe_unused]] const ssize_t half = ::write(fd, bytes, size / 2);
        [[maybe_unused]] const ssize_t said = ::write(toldFd, "held\n", 5);
        for (;;) {
            ::pause();
        }
    };
}
