#pragma once
// The reply time-out set by the "Параметры" dialog, in whole seconds 1..300.

#include <cstdint>

namespace options {

constexpr uint32_t kDefaultReplyTimeoutMs = 10000;
constexpr int kMinSeconds = 1;
constexpr int kMaxSeconds = 300;

// The seconds the dialog shows for a time-out.
inline int secondsShown(uint32_t ms) {
    const uint32_t s = ms / 1000;
    if (s > static_cast<uint32_t>(kMaxSeconds)) {
        return kMaxSeconds;
    }
    return s < static_cast<uint32_t>(kMinSeconds) ? kMinSeconds : static_cast<int>(s);
}

inline uint32_t timeoutOf(int seconds) {
    return static_cast<uint32_t>(seconds) * 1000;
}

}  // namespace options
