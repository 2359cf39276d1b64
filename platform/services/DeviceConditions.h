#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace fnd {
class DispatchQueue;
}

namespace svc {

// Conditions the system would report (Low Data Mode, Low Power Mode, Reduce Motion). The
// desktop has none of them, so they are settings; a change posts the system's notification on
// the default centre, or tells the path monitors.
class DeviceConditions {
 public:
  static constexpr const char* kLowDataModeSetting = "lowDataMode";
  static constexpr const char* kLowPowerModeSetting = "lowPowerMode";
  static constexpr const char* kReduceMotionSetting = "reduceMotion";
  static constexpr const char* kPowerStateDidChangeNotification =
      "NSProcessInfoPowerStateDidChangeNotification";
  static constexpr const char* kReduceMotionStatusDidChangeNotification =
      "UIAccessibilityReduceMotionStatusDidChangeNotification";

  static bool isLowDataMode();
  static bool isLowPowerModeEnabled();
  static bool isReduceMotionEnabled();

  static void setLowDataMode(bool on);
  static void setLowPowerMode(bool on);
  static void setReduceMotion(bool on);
};

// Watches the network path; the one condition it reports is whether the path is constrained.
class PathMonitor : public std::enable_shared_from_this<PathMonitor> {
 public:
  struct Path {
    bool isConstrained = false;
    bool operator==(const Path&) const = default;
  };

  static std::shared_ptr<PathMonitor> make();

  Path currentPath() const;
  // Runs on the start queue with each new path, and once with the path at start.
  void setPathUpdateHandler(std::function<void(const Path&)> handler);
  void start(std::shared_ptr<fnd::DispatchQueue> queue);
  void cancel();

  PathMonitor() = default;  // use make()

 private:
  friend class DeviceConditions;
  void deliver(const Path& path);

  mutable std::mutex mutex_;
  std::function<void(const Path&)> handler_;
  std::shared_ptr<fnd::DispatchQueue> queue_;
};

}  // namespace svc
