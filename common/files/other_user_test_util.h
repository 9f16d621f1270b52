#pragma once
// For tests run as root: `work` run in a child process as the user `uid` of the groups
// `groups` (the first its own), for whom file permissions count as for anyone; it gives back
// what `work` returned (a text, empty for success), or why it could not run.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// Makes this process the user `uid` of `groups`; false when it cannot.
inline bool becomeUser(uid_t uid, const std::vector<gid_t>& groups) {
    return !groups.empty() && ::setgroups(groups.size(), groups.data()) == 0 &&
           ::setresgid(groups.front(), groups.front(), groups.front()) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

// What `work` returned, run in a child process (empty for success), or why it could not run.
inline QString inChildProcess(const std::function<QString()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return QStringLiteral("no pipe");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const QByteArray said = work().toUtf8();
        [[maybe_unused]] const ssize_t n =
            ::write(pipeFds[1], said.constData(), size_t(said.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child < 0 ? QStringLiteral("no child") : QString::fromUtf8(said);
}

inline QString runAsUser(uid_t uid, const std::vector<gid_t>& groups,
                         const std::function<QString()>& work) {
    return inChildProcess([&] {
        return becomeUser(uid, groups) ? work() : QStringLiteral("cannot become the user");
    });
}

inline QString runAsUser(uid_t uid, gid_t gid, const std::function<QString()>& work) {
    return runAsUser(uid, std::vector<gid_t>{gid}, work);
}
