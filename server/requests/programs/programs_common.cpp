/*
 * Holds the running-program check that the program handlers share.
 */
#include "requests/programs/programs_common.h"

#include "db/channels_store.h"

namespace programs {

bool notRunning(const Request& rq, const Deps& d, int32_t programCode) {
    const auto use = d.channels.programUse(programCode);
    // A failed read is answered inside readOk, so false comes back either way.
    if (readOk(rq, use) && use.value.running) {
        answer(rq, errProgramRunning);
    }
    return use.ok && !use.value.running;
}

}  // namespace programs
