#pragma once
// Whether a channel runs a program now: the one place the program handlers ask.
// It reads the channel list's secretaryactive flags; the channel thread manager,
// which keeps those flags current, may answer it from its own state instead.

#include <cstdint>
#include <optional>

class TMyQuery;

namespace programs {

// True when a channel linked to the program has its program running; nothing
// when the channel list cannot be read.
std::optional<bool> programRunning(TMyQuery& q, int32_t programCode);

}  // namespace programs
