#include "platform/foundation/ProcessInfo.h"

#include "platform/foundation/NotificationCenter.h"

namespace fnd {

ProcessInfo& ProcessInfo::processInfo() {
  static ProcessInfo info;
  return info;
}

void ProcessInfo::setThermalState(ThermalState state) {
  if (thermal_.exchange(state) == state) return;
  NotificationCenter::defaultCenter().post(kThermalStateDidChangeNotification, this);
}

}  // namespace fnd
