#pragma once
// Whether a user may write a file, by the file's owner, group and mode, as the kernel decides it
// for a process of that user: the owner by the owner's bits, a member of the file's group by the
// group's, anyone else by the others'. The user's groups are those the user database gives (the
// user's own group and the groups that name the user); a user it does not know is in no group.
// Root may write every file.

#include <sys/stat.h>
#include <sys/types.h>

namespace wholefile {

bool userMayWrite(uid_t user, const struct stat& file);

}  // namespace wholefile
