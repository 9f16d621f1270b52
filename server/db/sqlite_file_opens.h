#pragma once
// SQLite opens its files by name. A FIFO put under one of those names would hold the opening
// thread for ever (a read-only open waits for a writer), and a terminal would be taken as the
// process's own. Every file SQLite opens in this process is therefore opened without waiting
// and without taking a terminal, and what each open and lock found is recorded for a thread
// that watches: the file a connection opened as its database is then compared, by the
// descriptor SQLite holds, with the file checked before; and a lock refused because the file
// system has none (ENOLCK, as NFS without its lock service, which SQLite reports as "database
// is locked") is told apart from a lock another program holds.

#include <sys/stat.h>
#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

namespace sqlitefiles {

// Puts SQLite's opens and locks through this layer; once for the process, before the first
// connection (later calls do nothing).
void install();

// What SQLite's opens and locks on this thread found while the watch lives.
class Watch {
public:
    Watch();
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // What the file SQLite last opened under `name` was when it opened it; nothing when it
    // opened none under that name.
    std::optional<struct stat> opened(const QByteArray& name) const;
    // The type of a file SQLite opened that is neither a regular file nor a folder (nor its
    // source of random bytes); nothing when there was none.
    std::optional<mode_t> openedNotRegular() const;
    // Whether a lock was refused because the file system cannot lock files.
    bool locksRefused() const { return locksRefused_; }

    // Called by the layer.
    void noteOpen(const char* name, const struct stat& st);
    void noteLocksRefused() { locksRefused_ = true; }

private:
    Watch* outer_;
    std::vector<std::pair<QByteArray, struct stat>> opens_;
    bool locksRefused_ = false;
};

// The calls the layer makes underneath: the system's, until a test changes them (to stand for
// a file system without locks) and puts them back.
struct Calls {
    int (*open)(const char* name, int flags, int mode);
    int (*fcntl)(int fd, int command, void* argument);
};
Calls& calls();

}  // namespace sqlitefiles
