#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Date.h"

namespace mirvok {

// The edits catalog's synchronisation as the scene and the gallery see it: the time the last
// attempt started (in memory only) and a sync that guards itself against overlaps. The catalog
// store installs the app's one.
class EditsCatalogSyncing {
 public:
  virtual ~EditsCatalogSyncing() = default;
  virtual std::optional<fnd::Date> lastSyncAttempt() const = 0;
  virtual void sync() = 0;

  static constexpr double kSyncInterval = 60;

  static void install(std::shared_ptr<EditsCatalogSyncing> catalog);
  static std::shared_ptr<EditsCatalogSyncing> installed();
  // Syncs the installed catalog when it never tried or its last attempt is at least
  // kSyncInterval seconds old: the one throttle of the scene's activation and the gallery's
  // appearance.
  static void syncInstalledIfDue();
};

}  // namespace mirvok
