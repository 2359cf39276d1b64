#pragma once

#include <atomic>

namespace fnd {

// ProcessInfo: the process's thermal state. Nominal until something sets it (a test, or a
// sensor reader); each change posts kThermalStateDidChangeNotification on the default centre.
class ProcessInfo {
 public:
  enum class ThermalState { nominal, fair, serious, critical };
  static constexpr const char* kThermalStateDidChangeNotification =
      "NSProcessInfoThermalStateDidChangeNotification";

  static ProcessInfo& processInfo();

  ThermalState thermalState() const { return thermal_.load(); }
  // Posts the notification, with this object as sender, only when the state changes.
  void setThermalState(ThermalState state);

  // Whether a process of this id runs (one of another user's counts too).
  static bool isRunning(long pid);
  // This process's id.
  static long processIdentifier();

 private:
  ProcessInfo() = default;
  std::atomic<ThermalState> thermal_{ThermalState::nominal};
};

}  // namespace fnd
