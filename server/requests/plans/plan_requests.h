#pragma once
// The schedule requests: add (3), change (8), list (10) and delete (17) a
// channel's schedules. After each change the schedule thread's tables are
// reloaded under the schedule lock before the reply is sent.

#include <functional>
#include <mutex>

class ProgramsStore;
class RequestTable;
class SchedulesStore;

namespace plans {

struct Deps {
    SchedulesStore& schedules;
    ProgramsStore& programs;
    std::mutex& critSec;              // the schedule lock
    std::function<void()> loadPlans;  // refills the schedule tables; the caller holds critSec
};

void registerHandlers(RequestTable& table, const Deps& deps);

}  // namespace plans
