#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Model/LightweightPreset.h"
#include "catalog/CatalogRecords.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"

namespace fnd {
class UserDefaults;
}

namespace mirvok {

class EditsCatalogStore;

// The last ten edits applied per media: catalog ids, or "saved:" and a saved edit's URI. Kept
// in user defaults as identifiers only; resolved when asked. Main thread.
class RecentEditsStore : public sui::ObservableObject {
 public:
  static constexpr size_t kLimit = 10;
  static constexpr const char* kSavedPrefix = "saved:";

  struct Saved {
    std::string key;  // "saved:" included
    LightweightPreset preset;
  };
  // A catalog edit, or a saved edit.
  using Item = std::variant<CatalogEdit, Saved>;
  static std::string itemID(const Item& item);

  static RecentEditsStore& shared();
  explicit RecentEditsStore(std::shared_ptr<fnd::UserDefaults> defaults);

  // Moves or adds the id to the front of the media's list.
  void record(const std::string& id, EditMedia media);
  void remove(const std::string& id, EditMedia media);
  // What still resolves, most recent first; the rest stays stored.
  std::vector<Item> items(EditMedia media, EditsCatalogStore& catalog) const;
  // An export still carrying the applied catalog edit's values records it and reports a use.
  void recordApplied(const std::optional<std::string>& key, const PresetParams& params,
                     EditMedia media, EditsCatalogStore& catalog,
                     const std::function<LightweightPreset(const CatalogEdit&)>& presetFor);

  std::vector<std::string> ids(EditMedia media) const;
  const sui::Published<std::map<EditMedia, std::vector<std::string>>>& idsPublisher() const {
    return ids_;
  }

 private:
  void store(EditMedia media, std::vector<std::string> list);

  sui::Published<std::map<EditMedia, std::vector<std::string>>> ids_{this, {}};
  std::shared_ptr<fnd::UserDefaults> defaults_;
};

}  // namespace mirvok
