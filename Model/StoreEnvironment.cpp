/*
 * Keeps one process-wide pair of persistent container and analytics sink behind a mutex, and
 * offers a save that undoes itself on failure. install must run before viewContext, which aborts
 * without a container; saveViewContextOrRollBack goes through viewContext and so has the same
 * requirement.
 */
#include "Model/StoreEnvironment.h"

#include <cassert>
#include <mutex>

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<cd::PersistentContainer> container;
  std::shared_ptr<StoreAnalytics> analytics;
};

Installed& installed() {
  // Allocated once and never deleted, so it stays usable while other static objects are destroyed
  // at exit.
  static Installed* state = new Installed();
  return *state;
}

}  // namespace

void StoreEnvironment::install(std::shared_ptr<cd::PersistentContainer> container,
                               std::shared_ptr<StoreAnalytics> analytics) {
  auto& s = installed();
  std::lock_guard lock(s.mutex);
  // Both members are replaced together; installing without analytics clears an earlier sink.
  s.container = std::move(container);
  s.analytics = std::move(analytics);
}

std::shared_ptr<cd::ManagedObjectContext> StoreEnvironment::viewContext() {
  auto& s = installed();
  std::lock_guard lock(s.mutex);
  assert(s.container && "StoreEnvironment: no persistent container installed");
  // The assert disappears in builds with NDEBUG; this still stops them before the null container
  // is used.
  if (!s.container) std::abort();
  return s.container->viewContext();
}

std::shared_ptr<StoreAnalytics> StoreEnvironment::analytics() {
  auto& s = installed();
  std::lock_guard lock(s.mutex);
  return s.analytics;
}

std::string storeErrorLine(std::string_view prefix, const fnd::Error& error,
                           std::string_view separator) {
  return std::string(prefix) + error.localizedDescription() + std::string(separator) + "[:]";
}

bool saveViewContextOrRollBack(std::string_view prefix, std::string_view separator) {
  auto context = StoreEnvironment::viewContext();
  try {
    context->save();
    return true;
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine(prefix, e, separator));
    // Discards every unsaved change in the shared view context, not only those of the calling
    // store.
    context->rollback();
    return false;
  }
}

}  // namespace mirvok
