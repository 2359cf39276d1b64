/*
 * Holds the process-wide thermal state, announces its changes, and looks up processes by id.
 */
#include "platform/foundation/ProcessInfo.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

bool ProcessInfo::isRunning(long pid) {
  // kill() treats zero and negative ids as groups, and a value too wide for pid_t would be cut to
  // another id.
  if (pid <= 0 || pid != long(pid_t(pid))) return false;
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

long ProcessInfo::processIdentifier() { return long(::getpid()); }

}  // namespace fnd
