/*
 * Keeps the process-wide short-link resolver and catalog sync behind one mutex, and starts a
 * catalog sync when enough time has passed.
 */
#include <mutex>

#include "app/EditsCatalogSyncing.h"
#include "app/ShortLinkResolving.h"

namespace mirvok {
namespace {

std::mutex installMutex;
std::shared_ptr<ShortLinkResolving> resolver;
std::shared_ptr<EditsCatalogSyncing> catalog;

}  // namespace

void ShortLinkResolving::install(std::shared_ptr<ShortLinkResolving> r) {
  std::lock_guard lock(installMutex);
  resolver = std::move(r);
}

std::shared_ptr<ShortLinkResolving> ShortLinkResolving::installed() {
  // The pointer is copied under the lock, so the caller's object survives a later install().
  std::lock_guard lock(installMutex);
  return resolver;
}

void EditsCatalogSyncing::install(std::shared_ptr<EditsCatalogSyncing> c) {
  std::lock_guard lock(installMutex);
  catalog = std::move(c);
}

std::shared_ptr<EditsCatalogSyncing> EditsCatalogSyncing::installed() {
  std::lock_guard lock(installMutex);
  return catalog;
}

void EditsCatalogSyncing::syncInstalledIfDue() {
  const auto catalog = installed();
  if (!catalog) return;
  const auto last = catalog->lastSyncAttempt();
  // No earlier attempt means due at once; a gap of exactly kSyncInterval is due too.
  if (!last || fnd::Date::now().timeIntervalSince(*last) >= kSyncInterval) catalog->sync();
}

}  // namespace mirvok
