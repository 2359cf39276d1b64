#include "export/ExportHosts.h"

#include <mutex>

namespace mirvok {
namespace {
std::mutex mutex;
std::weak_ptr<ExportHomeScreen> home;
}  // namespace

void ExportHomeScreen::setRegistered(std::weak_ptr<ExportHomeScreen> h) {
  std::lock_guard lock(mutex);
  home = std::move(h);
}

std::shared_ptr<ExportHomeScreen> ExportHomeScreen::registered() {
  std::lock_guard lock(mutex);
  return home.lock();
}

}  // namespace mirvok
