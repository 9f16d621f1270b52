/*
 * Before each request, decides whether to serve, to reopen a lost connection, or to refuse until
 * the retry interval has passed.
 */
#include "db/reopen_policy.h"

ReopenPolicy::Step ReopenPolicy::before(int64_t nowMs) const {
    if (!lost_) {
        return Step::Serve;
    }
    if (tried_ && nowMs - lastTryMs_ < intervalMs_) {
        return Step::Refuse;
    }
    return Step::Reopen;
}

void ReopenPolicy::reopened(bool ok, int64_t nowMs) {
    // A failed reopen keeps the connection lost and starts the interval from nowMs; a successful
    // one clears both flags.
    lost_ = !ok;
    tried_ = !ok;
    lastTryMs_ = nowMs;
}
