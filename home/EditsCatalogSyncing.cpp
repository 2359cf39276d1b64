/*
 * Holds the one installed catalog behind a mutex and throttles its syncs by the age of the last
 * attempt.
 */
#include "home/EditsCatalogSyncing.h"

#include <mutex>

namespace mirvok {
namespace {

std::mutex catalogMutex;
std::shared_ptr<EditsCatalogSyncing> catalog;

}  // namespace

void EditsCatalogSyncing::install(std::shared_ptr<EditsCatalogSyncing> c) {
  std::lock_guard lock(catalogMutex);
  catalog = std::move(c);
}

std::shared_ptr<EditsCatalogSyncing> EditsCatalogSyncing::installed() {
  std::lock_guard lock(catalogMutex);
  return catalog;
}

void EditsCatalogSyncing::syncInstalledIfDue() {
  // The shared pointer keeps the catalog alive if another is installed meanwhile, and sync runs
  // with the mutex released.
  const auto catalog = installed();
  if (!catalog) return;
  const auto last = catalog->lastSyncAttempt();
  // An attempt 59 seconds old waits; one of 60 syncs.
  if (!last || fnd::Date::now().timeIntervalSince(*last) >= kSyncInterval) catalog->sync();
}

}  // namespace mirvok
