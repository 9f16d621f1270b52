/*
 * Decides write permission from a file's owner, group and mode bits, checking the owner first,
 * then the file's group, then others.
 */
#include "files/user_may_write.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace wholefile {

namespace {

bool inGroup(uid_t user, gid_t group) {
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 where no limit is known; the buffer is 16384 bytes then.
    std::vector<char> buffer(size_t(bufferSize > 0 ? bufferSize : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A failed lookup and an unknown user both count as being in no group.
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return false;
    }
    if (found->pw_gid == group) {
        return true;
    }
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int count = int(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return std::find(groups.begin(), groups.end(), group) != groups.end();
        }
        // getgrouplist answers -1 when the array is too small, with `count` set to the number
        // needed; the array grows to that or to double, e.g. 64 to 128, for at most four tries.
        groups.resize(size_t(std::max(count, int(groups.size()) * 2)));
    }
    return false;
}

}  // namespace

bool userMayWrite(uid_t user, const struct stat& file) {
    if (user == 0) {
        return true;
    }
    // An owner is judged by the owner's bits alone, even where the group or others' bits would
    // allow writing.
    if (user == file.st_uid) {
        return (file.st_mode & S_IWUSR) != 0;
    }
    if (inGroup(user, file.st_gid)) {
        return (file.st_mode & S_IWGRP) != 0;
    }
    return (file.st_mode & S_IWOTH) != 0;
}

}  // namespace wholefile
