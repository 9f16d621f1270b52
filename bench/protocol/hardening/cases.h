#pragma once
// The cases of the hardening benchmark. Each starts a fresh service (or one per part) and
// returns one run's figures (none when a service did not start); a case that measures one of the
// console port's promises also says which of its goals the run missed. `seconds` is how long its
// attack lasts, where it has a length.

#include <string>
#include <utility>
#include <vector>

#include "console_logins.h"

struct Run {
    Run() = default;
    Run(Figures f) : figures(std::move(f)) {}  // a run of a case without goals

    Figures figures;
    std::vector<std::string> missed;  // the goals this run missed, in words
    void require(bool met, const std::string& goal) {
        if (!met) {
            missed.push_back(goal);
        }
    }
};

// The promises (promise_cases.cpp).
Run atOnce32(int seconds);
Run oneAddress(int seconds);
Run crawlers300x4(int seconds);
Run spray(int seconds);
Run memory(int seconds);

// Other attacks, measured without a goal of their own (attack_cases.cpp).
Run crawlers(int seconds);
Run guessers(int seconds);
Run reconnectingGuesser(int seconds);
Run pipeline(int seconds);
Run unfinished(int seconds);
Run timing(int seconds);
Run flood(int seconds);
