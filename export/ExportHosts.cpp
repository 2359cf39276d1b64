/*
 * Keeps one weakly held home screen and a fallback finder behind a single mutex, for lookup from
 * the export code.
 */
#include "export/ExportHosts.h"

#include <mutex>

namespace mirvok {
namespace {
std::mutex mutex;
std::weak_ptr<ExportHomeScreen> home;
std::function<std::shared_ptr<ExportHomeScreen>()> fallback;
}  // namespace

void ExportHomeScreen::setRegistered(std::weak_ptr<ExportHomeScreen> h) {
  std::lock_guard lock(mutex);
  home = std::move(h);
}

void ExportHomeScreen::setFallback(std::function<std::shared_ptr<ExportHomeScreen>()> find) {
  std::lock_guard lock(mutex);
  fallback = std::move(find);
}

std::shared_ptr<ExportHomeScreen> ExportHomeScreen::registered() {
  std::function<std::shared_ptr<ExportHomeScreen>()> find;
  {
    std::lock_guard lock(mutex);
    if (auto h = home.lock()) return h;
    // The finder is copied here and called after the lock is released, so it may call
    // setRegistered itself without deadlocking.
    find = fallback;
  }
  return find ? find() : nullptr;
}

}  // namespace mirvok
