/*
 * One mutex guards the shared recorder; callers get their own shared reference, so replacing it
 * doesn't destroy one still in use.
 */
#include "export/ExportRunAnalytics.h"

#include <mutex>

namespace mirvok {
namespace {
std::mutex mutex;
std::shared_ptr<ExportRunAnalytics> recorder;
}  // namespace

void ExportRunAnalytics::install(std::shared_ptr<ExportRunAnalytics> analytics) {
  std::lock_guard lock(mutex);
  recorder = std::move(analytics);
}

std::shared_ptr<ExportRunAnalytics> ExportRunAnalytics::installed() {
  std::lock_guard lock(mutex);
  return recorder;
}

}  // namespace mirvok
