#pragma once
// The simulated recorder's client objects: the recorder interface over SimCore.

#include <memory>

#include "sim/sim_core.h"
#include "velmor/velmor_client.h"

namespace sim {

// Device flag of the simulator: the device has no output switch, so SetOutput
// answers kSetOutputUnsupported.
constexpr int32_t kNoOutputSwitch = 4;

std::unique_ptr<IVelmorClient> makeClient(const std::shared_ptr<SimCore>& core);
std::unique_ptr<IVelmorChannelClient> makeChannelClient(const std::shared_ptr<SimCore>& core);

}  // namespace sim
