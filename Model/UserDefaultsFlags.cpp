/*
 * Reads Boolean flags from the standard user defaults and steps the motion-blur mode.
 */
#include "Model/UserDefaultsFlags.h"

#include "platform/foundation/UserDefaults.h"

namespace mirvok {

bool userDefaultsBool(std::string_view key, bool defaultValue) {
  const auto defaults = fnd::UserDefaults::standard();
  if (!defaults->object(key)) return defaultValue;
  return defaults->boolean(key);
}

bool motionFlowModesEnabled() { return userDefaultsBool("motionFlowModes", false); }

int64_t nextMotionBlurMode(int64_t mode) {
  const int64_t next = (mode + 1) % 4;
  // C++ remainders keep the dividend's sign: mode -3 gives -2, lifted to 2.
  return next < 0 ? next + 4 : next;
}

}  // namespace mirvok
