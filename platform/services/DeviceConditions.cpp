/*
 * Stores three device conditions in the user defaults and announces a setting only when its stored
 * value changes. Power and motion changes are posted on the default notification centre, while low
 * data mode is pushed to the started path monitors, found through a process-wide list. Each
 * monitor passes updates to its start queue and looks up its handler there. No lock is held while
 * a handler runs.
 */
#include "platform/services/DeviceConditions.h"

#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace svc {
namespace {

// Holds monitors weakly, so being listed does not keep one alive; setLowDataMode sweeps out the
// expired entries.
struct Monitors {
  std::mutex mutex;
  std::vector<std::weak_ptr<PathMonitor>> started;
};
Monitors& monitors() {
  static Monitors m;
  return m;
}

// Stores the setting; true when it changed.
bool store(const char* key, bool on) {
  auto defaults = fnd::UserDefaults::standard();
  // The second test tells a stored false from a key never set: the first store of false is written
  // and counts as a change.
  if (defaults->boolean(key) == on && defaults->object(key)) return false;
  defaults->set(key, on);
  return true;
}

}  // namespace

bool DeviceConditions::isLowDataMode() {
  return fnd::UserDefaults::standard()->boolean(kLowDataModeSetting);
}
bool DeviceConditions::isLowPowerModeEnabled() {
  return fnd::UserDefaults::standard()->boolean(kLowPowerModeSetting);
}
bool DeviceConditions::isReduceMotionEnabled() {
  return fnd::UserDefaults::standard()->boolean(kReduceMotionSetting);
}

void DeviceConditions::setLowDataMode(bool on) {
  if (!store(kLowDataModeSetting, on)) return;
  // Strong references are gathered under the list lock and used after it is released, so each
  // monitor stays alive through its delivery.
  std::vector<std::shared_ptr<PathMonitor>> live;
  {
    std::lock_guard lock(monitors().mutex);
    std::erase_if(monitors().started, [](const auto& w) { return w.expired(); });
    for (const auto& w : monitors().started)
      if (auto m = w.lock()) live.push_back(std::move(m));
  }
  for (const auto& m : live) m->deliver(PathMonitor::Path{on});
}

void DeviceConditions::setLowPowerMode(bool on) {
  if (store(kLowPowerModeSetting, on))
    fnd::NotificationCenter::defaultCenter().post(kPowerStateDidChangeNotification);
}

void DeviceConditions::setReduceMotion(bool on) {
  if (store(kReduceMotionSetting, on))
    fnd::NotificationCenter::defaultCenter().post(kReduceMotionStatusDidChangeNotification);
}

std::shared_ptr<PathMonitor> PathMonitor::make() { return std::make_shared<PathMonitor>(); }

PathMonitor::Path PathMonitor::currentPath() const { return Path{DeviceConditions::isLowDataMode()}; }

void PathMonitor::setPathUpdateHandler(std::function<void(const Path&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void PathMonitor::start(std::shared_ptr<fnd::DispatchQueue> queue) {
  {
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
  }
  {
    std::lock_guard lock(monitors().mutex);
    // Listing the monitor before the first delivery means a change made in between is not missed,
    // though the handler may then see the same path twice.
    monitors().started.push_back(weak_from_this());
  }
  deliver(currentPath());
}

// The entry in the list stays; without a queue, deliver returns early, and updates already queued
// stop at their own check.
void PathMonitor::cancel() {
  std::lock_guard lock(mutex_);
  queue_.reset();
  handler_ = nullptr;
}

void PathMonitor::deliver(const Path& path) {
  std::shared_ptr<fnd::DispatchQueue> queue;
  {
    std::lock_guard lock(mutex_);
    queue = queue_;
  }
  if (!queue) return;
  // The weak capture keeps a queued update from prolonging the monitor's life.
  queue->async([weak = weak_from_this(), path] {
    auto self = weak.lock();
    if (!self) return;
    std::function<void(const Path&)> handler;
    {
      std::lock_guard lock(self->mutex_);
      if (!self->queue_) return;  // cancelled meanwhile
      // Copied so it can run outside the lock: a handler that calls cancel or sets another handler
      // would otherwise deadlock on mutex_.
      handler = self->handler_;
    }
    if (handler) handler(path);
  });
}

}  // namespace svc
