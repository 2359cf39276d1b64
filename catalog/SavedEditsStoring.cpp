/*
 * Holds the one process-wide saved-edits object behind a mutex and hands it out as a shared
 * pointer, so a caller's copy outlives a later install.
 */
#include "catalog/SavedEditsStoring.h"

#include <mutex>

namespace mirvok {
namespace {

std::mutex installMutex;

std::shared_ptr<SavedEditsStoring>& slot() {
  static std::shared_ptr<SavedEditsStoring> store = std::make_shared<SavedEditsStoring>();
  return store;
}

}  // namespace

void SavedEditsStoring::install(std::shared_ptr<SavedEditsStoring> store) {
  std::lock_guard lock(installMutex);
  // Null installs the base class, so installed() still has an object to return.
  slot() = store ? std::move(store) : std::make_shared<SavedEditsStoring>();
}

std::shared_ptr<SavedEditsStoring> SavedEditsStoring::installed() {
  std::lock_guard lock(installMutex);
  return slot();
}

}  // namespace mirvok
