/*
 * Keeps one most-recent-first id list per media, in a published map for observers and in user
 * defaults for the next start. The constructor loads the lists; record and remove edit a copy and
 * pass it to store, which writes both places. items turns ids into edits when asked, without
 * altering the lists, and recordApplied decides whether an applied edit counts as a use before
 * calling record.
 */
#include "catalog/RecentEditsStore.h"

#include <algorithm>

#include "catalog/CatalogEditParams.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/SavedEditsStoring.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

std::string defaultsKey(EditMedia media) {
  return "recentlyUsedEdits." + std::string(toString(media));
}

constexpr std::string_view kCatalogPrefix = "catalog:";

}  // namespace

std::string RecentEditsStore::itemID(const Item& item) {
  if (const auto* e = std::get_if<CatalogEdit>(&item)) return e->id;
  return std::get<Saved>(item).key;
}

RecentEditsStore& RecentEditsStore::shared() {
  // Never deleted, so the reference stays valid during static destruction.
  static auto* store = new RecentEditsStore(fnd::UserDefaults::standard());
  return *store;
}

RecentEditsStore::RecentEditsStore(std::shared_ptr<fnd::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {
  std::map<EditMedia, std::vector<std::string>> all;
  for (const EditMedia m : {EditMedia::photo, EditMedia::video})
    all[m] = defaults_->stringArray(defaultsKey(m)).value_or(std::vector<std::string>{});
  ids_ = std::move(all);
}

std::vector<std::string> RecentEditsStore::ids(EditMedia media) const {
  const auto all = ids_.get();
  const auto it = all.find(media);
  return it == all.end() ? std::vector<std::string>{} : it->second;
}

void RecentEditsStore::store(EditMedia media, std::vector<std::string> list) {
  // The map is copied, changed and assigned back whole, so one store makes one assignment to the
  // published value.
  auto all = ids_.get();
  all[media] = list;
  ids_ = std::move(all);
  defaults_->set(defaultsKey(media), fnd::PropertyListValue(list));
}

void RecentEditsStore::record(const std::string& id, EditMedia media) {
  auto list = ids(media);
  // Erasing first keeps ids unique: recording b into [a, b] gives [b, a]. At ten ids, a new one
  // drops the last.
  std::erase(list, id);
  list.insert(list.begin(), id);
  if (list.size() > kLimit) list.resize(kLimit);
  store(media, std::move(list));
}

void RecentEditsStore::remove(const std::string& id, EditMedia media) {
  auto list = ids(media);
  std::erase(list, id);
  store(media, std::move(list));
}

std::vector<RecentEditsStore::Item> RecentEditsStore::items(EditMedia media,
                                                            EditsCatalogStore& catalog) const {
  std::vector<Item> out;
  const auto saved = SavedEditsStoring::installed();
  for (const auto& id : ids(media)) {
    if (id.rfind(kSavedPrefix, 0) == 0) {
      // Offset 6 is the length of "saved:" and has to change with kSavedPrefix.
      if (auto preset = saved->lightweightPreset(std::string(substringFromOffset(id, 6)), media))
        out.emplace_back(Saved{id, std::move(*preset)});
      continue;
    }
    const auto it = catalog.edits().find(id);
    // An inactive edit or one of the other media is left out but keeps its place in the stored
    // list.
    if (it != catalog.edits().end() && it->second.isActive && it->second.media == media)
      out.emplace_back(it->second);
  }
  return out;
}

void RecentEditsStore::recordApplied(
    const std::optional<std::string>& key, const PresetParams& params, EditMedia media,
    EditsCatalogStore& catalog,
    const std::function<LightweightPreset(const CatalogEdit&)>& presetFor) {
  if (!key || key->rfind(kCatalogPrefix, 0) != 0) return;
  const std::string id(substringFromOffset(*key, kCatalogPrefix.size()));
  const auto it = catalog.edits().find(id);
  if (it == catalog.edits().end() || !it->second.isActive || it->second.media != media) return;
  // Compared before record, so an edit whose values were altered after it was applied adds neither
  // a recent id nor a use.
  if (!presetParamsMatch(params, presetFor(it->second).params)) return;
  record(id, media);
  SavedEditsStoring::installed()->recordCatalogEditSave(id);
}

}  // namespace mirvok
