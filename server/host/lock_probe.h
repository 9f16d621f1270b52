#pragma once
// Why a lock file that QLockFile could not take is out of reach: flock() on it, as QLockFile
// takes its own. QLockFile takes over the lock of a service that has ended only through such a
// lock, so where the file system has none (ENOLCK, as NFS without its lock service) the lock a
// killed service left can never be taken, and that is said rather than a running service.

#include <QString>

namespace lockprobe {

// 0 when the file `path` can be locked now (the lock is let go at once); else errno: EWOULDBLOCK
// while a program holds it, ENOLCK where its file system has no locks, or why it cannot be
// opened. The lock is taken through the file layer's calls (files/system_calls.h), which a test
// changes to stand for a file system without locks.
int tryLock(const QString& path);

}  // namespace lockprobe
