#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace cd {
class ManagedObjectContext;
class PersistentContainer;
}  // namespace cd

namespace fnd {
class Error;
}

namespace mirvok {

struct PresetParams;

// The analytics events the record stores record; the app's analytics facade implements it.
class StoreAnalytics {
 public:
  virtual ~StoreAnalytics() = default;
  virtual void logEvent(const std::string& name) = 0;  // "picAddedToMirvok"
  virtual void logPresetSaved(const PresetParams& edit) = 0;
  virtual void logFilterFavorite(const std::string& filterId) = 0;
};

// What the record stores share: the application's persistent container, whose main-queue view
// context every store uses, and the analytics sink. The application delegate installs both at
// launch; a store used before that is a programming error.
class StoreEnvironment {
 public:
  static void install(std::shared_ptr<cd::PersistentContainer> container,
                      std::shared_ptr<StoreAnalytics> analytics = nullptr);
  static std::shared_ptr<cd::ManagedObjectContext> viewContext();
  static std::shared_ptr<StoreAnalytics> analytics();  // nullptr when none is installed
};

// The console line of a failed store operation: prefix, the error's description, `separator`
// and the description of its (empty) user-info dictionary.
std::string storeErrorLine(std::string_view prefix, const fnd::Error& error,
                           std::string_view separator = ", ");

// Saves the view context; on failure prints `prefix` with the error, rolls back and answers false.
bool saveViewContextOrRollBack(std::string_view prefix, std::string_view separator = ", ");

}  // namespace mirvok
