#pragma once
// When the service re-opens a lost MS SQL Server connection before a console
// request: only after a statement failed because the connection was lost (a
// statement the server refused re-opens nothing), and at most once per interval
// while the server stays unreachable, so one bad statement does not stall every
// later request.

#include <cstdint>

class ReopenPolicy {
public:
    enum class Step {
        Serve,   // the connection is fine: handle the request
        Reopen,  // re-open now, then handle the request if that worked
        Refuse,  // still lost and re-opened too recently: refuse the request
    };

    explicit ReopenPolicy(int64_t intervalMs) : intervalMs_(intervalMs) {}

    // A statement failed because the connection is gone.
    void connectionLost() { lost_ = true; }
    Step before(int64_t nowMs) const;
    void reopened(bool ok, int64_t nowMs);

private:
    int64_t intervalMs_;
    bool lost_ = false;
    bool tried_ = false;
    int64_t lastTryMs_ = 0;
};
