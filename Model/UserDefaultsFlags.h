#pragma once

#include <cstdint>
#include <string_view>

namespace mirvok {

// The standard user defaults' Boolean under `key`, or `defaultValue` when the key holds nothing.
// A stored false is returned as false even when the default is true.
bool userDefaultsBool(std::string_view key, bool defaultValue);

// "motionFlowModes", false when absent: whether the motion-blur mode controls and layer are on.
bool motionFlowModesEnabled();

// The motion-blur mode after `mode`: 0, 1, 2, 3, then 0 again.
int64_t nextMotionBlurMode(int64_t mode);

}  // namespace mirvok
