#pragma once
// The limits of the service's settings: the console's settings page keeps to them, and the
// service refuses to start on a value outside them.

namespace servicelimits {

inline constexpr int kLowestPort = 1001;
inline constexpr int kHighestPort = 65535;
inline constexpr int kMinFlashTime = 100;
inline constexpr int kMaxFlashTime = 990;
inline constexpr int kMaxConnectTimeoutSeconds = 600;

}  // namespace servicelimits
