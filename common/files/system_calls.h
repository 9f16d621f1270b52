#pragma once
// The system calls by which a whole file reaches the disk (files/whole_file.h). The writer
// makes them through this table, so that a test can see their order, make one fail, or
// hold a writer part way; the programs never change it.

#include <sys/types.h>
#include <QString>

namespace wholefile {

struct SystemCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    ssize_t (*pwrite)(int fd, const void* bytes, size_t size, off_t at);
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, off_t size);
    // renameat2() in the current folder: `flags` 0 replaces `to`, RENAME_NOREPLACE never.
    int (*rename)(const char* from, const char* to, unsigned flags);
    int (*link)(const char* from, const char* to);
    // unlinkat() of a file (not a folder) in the folder `dirFd`.
    int (*unlinkat)(int dirFd, const char* name);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*flock)(int fd, int operation);
};

// The system's own calls.
SystemCalls systemsOwnCalls();

// The table in use; a test that changes it puts systemsOwnCalls() back.
SystemCalls& systemCalls();

// Gives the file `from` the name `to` unless a file has that name (EEXIST then): a rename
// that never replaces; where the file system refuses that (some network file systems), a
// second name and the first one removed; where it has no second names either, a rename once
// no file has the name `to`. The name `to` is never given to any other file on the way. 0, or
// -1 with errno.
int moveNoReplace(const char* from, const char* to);

// Syncs the folder that holds `path`, so that a rename or a removal in it outlives a power
// cut. Some file systems cannot sync a folder; the change is made either way.
void syncFolderOf(const QString& path);

}  // namespace wholefile
