#include "time/local_zone.h"

#include <unistd.h>
#include <cstdlib>
#include <ctime>

namespace localzone {

namespace {

constexpr const char* kZoneFile = "/etc/localtime";
constexpr const char* kZoneFileInTz = ":/etc/localtime";

}  // namespace

void readOnce() {
    // A TZ that is set (an empty one means UTC) is the user's choice; without the file the
    // library takes UTC, as it does now.
    if (std::getenv("TZ") != nullptr || ::access(kZoneFile, R_OK) != 0) {
        return;
    }
    ::setenv("TZ", kZoneFileInTz, 0);
    ::tzset();
}

}  // namespace localzone
