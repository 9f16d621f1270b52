#pragma once
// For tests: a whole-file writer killed part way, as kill -9 stops a program in the middle
// of a save. `write` runs in a child process (as the user `uid` of the one group `gid`, for
// a test run as root, when uid is not -1); once the first piece it writes (into the file
// `onlyInto` alone, when it is given) is half in its file, the child is killed. False when the
// child ended before it wrote.

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

#include "files/other_user_test_util.h"
#include "files/system_calls_test_util.h"

inline bool killWriterPartWay(const std::function<void()>& write, uid_t uid = uid_t(-1),
                              gid_t gid = gid_t(-1), const char* onlyInto = nullptr) {
    int told[2];
    if (::pipe(told) != 0) {
        return false;
    }
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(told[0]);
        if (uid != uid_t(-1) && !becomeUser(uid, {gid})) {
            ::_exit(1);
        }
        holdWritesPartWay(told[1], onlyInto);
        write();
        ::_exit(2);
    }
    ::close(told[1]);
    char said[5] = {};
    const ssize_t n = writer > 0 ? ::read(told[0], said, sizeof said) : 0;
    ::close(told[0]);
    if (writer > 0) {
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
    }
    return n == 5;
}
