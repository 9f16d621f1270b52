#pragma once
// What the program and subroutine handlers share.

#include <QString>
#include <memory>

#include "log/write_failures.h"
#include "protocol/request_table.h"
#include "requests/answers.h"
#include "requests/reply_workers.h"

class ChannelsStore;
class ProgramsStore;
class SchedulesStore;

namespace programs {

// What the handlers work on: the service thread's stores, the workers that send
// the blobs, the prompt folder and the prompts that could not be written.
struct Deps {
    ProgramsStore& programs;
    ChannelsStore& channels;
    SchedulesStore& schedules;
    ReplyWorkers& readers;
    QString audioDir;  // "Audio Files Bank"
    std::shared_ptr<WriteFailures> promptWrites =
        std::make_shared<WriteFailures>(QStringLiteral("the prompt"));
};

// Answers -35 or -26 and returns false unless no channel runs the program now.
bool notRunning(const Request& rq, const Deps& d, int32_t programCode);

}  // namespace programs
