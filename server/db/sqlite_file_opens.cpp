#include "db/sqlite_file_opens.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace sqlitefiles {

namespace {

thread_local Watch* currentWatch = nullptr;

int systemOpen(const char* name, int flags, int mode) {
    return ::open(name, flags, mode);
}

int systemFcntl(int fd, int command, void* argument) {
    return ::fcntl(fd, command, argument);
}

bool isLockCommand(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_GETLK ||
           command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK;
}

// SQLite's open(): the same, never waiting and never taking a terminal, recorded for a watch.
int openWithoutWaiting(const char* name, int flags, int mode) {
    const int fd = calls().open(name, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd >= 0 && currentWatch != nullptr) {
        const int error = errno;
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            currentWatch->noteOpen(name, st);
        }
        errno = error;
    }
    return fd;
}

// SQLite's fcntl(): the same, with a lock the file system refuses recorded for a watch. Every
// command SQLite gives takes one argument or none; a missing one is passed on unread, as
// SQLite's own test layer does.
int fcntlNotingLocks(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int result = calls().fcntl(fd, command, argument);
    if (result < 0 && errno == ENOLCK && isLockCommand(command) && currentWatch != nullptr) {
        currentWatch->noteLocksRefused();
    }
    return result;
}

}  // namespace

Calls& calls() {
    static Calls table{systemOpen, systemFcntl};
    return table;
}

void install() {
    static const bool once = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        // Every unix VFS of SQLite shares one table of system calls.
        if (vfs == nullptr || vfs->iVersion < 3 || vfs->xSetSystemCall == nullptr) {
            return false;
        }
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(openWithoutWaiting));
        vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(fcntlNotingLocks));
        return true;
    }();
    (void)once;
}

Watch::Watch() : outer_(currentWatch) {
    currentWatch = this;
}

Watch::~Watch() {
    currentWatch = outer_;
    // What the inner watch found is the outer one's too.
    if (outer_ != nullptr) {
        outer_->opens_.insert(outer_->opens_.end(), opens_.begin(), opens_.end());
        outer_->locksRefused_ = outer_->locksRefused_ || locksRefused_;
    }
}

std::optional<struct stat> Watch::opened(const QByteArray& name) const {
    for (auto it = opens_.rbegin(); it != opens_.rend(); ++it) {
        if (it->first == name) {
            return it->second;
        }
    }
    return std::nullopt;
}

std::optional<mode_t> Watch::openedNotRegular() const {
    for (const auto& [name, st] : opens_) {
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && name != "/dev/urandom") {
            return st.st_mode & S_IFMT;
        }
    }
    return std::nullopt;
}

void Watch::noteOpen(const char* name, const struct stat& st) {
    opens_.emplace_back(QByteArray(name), st);
}

}  // namespace sqlitefiles
