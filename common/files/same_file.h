#pragma once
// What the whole-file writer and the settling of leftovers share when they open a file that a
// person or another program may have changed: no link followed, no wait on a pipe, no terminal
// taken; and whether two stats are of one file.

#include <fcntl.h>
#include <sys/stat.h>

namespace wholefile {

constexpr int kOpenOwnFileFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace wholefile
