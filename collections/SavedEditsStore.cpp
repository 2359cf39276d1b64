/*
 * Answers queries about saved edits and collections from the view context, turning photo and video
 * records into one common preset form. List queries go through cached(), which fills a cache per
 * collection and media on first use; entry queries, which also need the source, fetch each time.
 * Saved catalog ids have a cache of their own. save(), invalidate() and the context's change
 * notification empty these caches, and the next query fills them again. Stores must come from
 * make(), because start() runs the migration and registers the observer.
 */
#include "collections/SavedEditsStore.h"

#include <algorithm>

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/PresetParams.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

// The slot is created on first use and returned by reference, so shared() and setShared() work on
// the same pointer.
std::shared_ptr<SavedEditsStore>& sharedSlot() {
  static std::shared_ptr<SavedEditsStore> store;
  return store;
}

std::vector<LightweightPreset> presetsOf(const std::vector<SavedEntry>& entries) {
  std::vector<LightweightPreset> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.preset);
  return out;
}

std::vector<LightweightPreset> limited(const std::vector<LightweightPreset>& list,
                                       std::optional<int64_t> limit) {
  if (!limit) return list;
  // A negative limit counts as 0 and gives an empty list, and a limit above the size gives the
  // whole list: 5 of 3 presets is 3.
  const size_t n = std::min(list.size(), size_t(std::max<int64_t>(*limit, 0)));
  return {list.begin(), list.begin() + long(n)};
}

}  // namespace

// The cast decides whether the record fits the media. A mismatch gives nothing, and the loaders
// then leave the record out instead of failing the whole list.
std::optional<SavedEntry> savedEntry(const cd::ManagedObject& object, EditMedia media) {
  SavedEntry entry;
  if (media == EditMedia::photo) {
    const auto* row = dynamic_cast<const KivPreset*>(&object);
    if (!row) return std::nullopt;
    // A record without a name is shown as "Edit"; an empty name that is present stays empty.
    entry.preset.name = row->presetName().value_or("Edit");
    entry.preset.params = PresetParams::fromKivPreset(*row);
    entry.preset.catalogID = row->catalogID();
    entry.source = row->source();
  } else {
    const auto* row = dynamic_cast<const MirvokVideoPreset*>(&object);
    if (!row) return std::nullopt;
    entry.preset.name = row->presetName().value_or("Edit");
    entry.preset.params = PresetParams::fromVideoPreset(*row);
    entry.preset.catalogID = row->catalogID();
    entry.source = row->source();
  }
  entry.preset.objectID = object.objectID();
  return entry;
}

// The media takes the lowest bit, so the two lists of a collection hash differently. ALL SAVED
// gives 0 for photo and 1 for video; a folder id hashing to 5 gives 5 * 31 + 1 = 156, then 312 and
// 313. Equality still compares the full key, so a collision costs only time.
size_t SavedEditsStore::CacheKeyHash::operator()(const CacheKey& k) const {
  const size_t collection =
      k.collection.folder ? (std::hash<cd::ManagedObjectID>()(*k.collection.folder) * 31 + 1) : 0;
  return collection * 2 + (k.media == EditMedia::video ? 1 : 0);
}

std::shared_ptr<SavedEditsStore> SavedEditsStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = make();
  return slot;
}

void SavedEditsStore::setShared(std::shared_ptr<SavedEditsStore> store) {
  sharedSlot() = std::move(store);
}

// start() is separate from the constructor because weak_from_this() gives a usable pointer only
// once a shared_ptr owns the object.
std::shared_ptr<SavedEditsStore> SavedEditsStore::make(Services services) {
  auto store = std::make_shared<SavedEditsStore>(std::move(services));
  store->start();
  return store;
}

// defaults_ is set from services_, not from the moved parameter. This relies on services_ being
// declared first in the class.
SavedEditsStore::SavedEditsStore(Services services)
    : services_(std::move(services)),
      defaults_(services_.defaults ? services_.defaults : fnd::UserDefaults::standard()) {}

void SavedEditsStore::start() {
  // Runs before the first query can fill a cache, so collections made in the other context are not
  // missing from a cached list.
  migrateFoldersIfNeeded();
  const auto ctx = context();
  // The observer holds the store weakly; a strong pointer would keep the store alive through its
  // own registration.
  std::weak_ptr<SavedEditsStore> weak = weak_from_this();
  // Other code's changes to preset records: both caches go, since a deleted or re-linked record
  // may have been a saved catalog edit.
  contextObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      cd::ManagedObjectContext::kObjectsDidChangeNotification, ctx.get(),
      fnd::OperationQueue::main(), [weak](const fnd::Notification&) {
        if (auto self = weak.lock()) {
          // Only the caches are emptied here. `version` stays as it is, so code that watches it
          // must call invalidate() to announce such a change.
          self->savedCatalogIDs_.clear();
          self->clearPresetCache();
        }
      });
}

// Without an injected context the view context is asked for on each call and not stored.
std::shared_ptr<cd::ManagedObjectContext> SavedEditsStore::context() const {
  return services_.context ? services_.context : StoreEnvironment::viewContext();
}

const char* SavedEditsStore::entityName(EditMedia media) {
  return media == EditMedia::photo ? "KivPreset" : "MirvokVideoPreset";
}

const char* SavedEditsStore::relationshipKey(EditMedia media) {
  return media == EditMedia::photo ? "photoEdits" : "videoEdits";
}

// An invalid id, a missing record and a failed fetch all give null. A record deleted but not yet
// saved may still be returned, which is why callers test isDeleted() where it matters.
std::shared_ptr<cd::ManagedObject> SavedEditsStore::lookUp(const cd::ManagedObjectID& id) {
  if (!id.isValid()) return nullptr;
  try {
    return context()->existingObject(id);
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

// Newest first. None means the fetch failed, while an empty list is a real answer; cached() needs
// the difference to decide what to keep.
std::optional<std::vector<SavedEntry>> SavedEditsStore::loadAll(EditMedia media) {
  cd::FetchRequest request(entityName(media));
  request.sortDescriptors = {cd::SortDescriptor("created_at", false)};
  std::vector<SavedEntry> out;
  try {
    for (const auto& object : context()->fetch(request))
      if (auto e = savedEntry(*object, media)) out.push_back(std::move(*e));
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<SavedEntry>> SavedEditsStore::load(const EditFolder& folder,
                                                             EditMedia media) {
  std::vector<SavedEntry> out;
  try {
    // The order is the collection's own, as set by inserting and moving edits, not by date.
    for (const auto& object : folder.objects(relationshipKey(media)))
      if (auto e = savedEntry(*object, media)) out.push_back(std::move(*e));
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
  return out;
}

// A failed load is answered as empty but not kept, so the next query tries again.
const std::vector<LightweightPreset>& SavedEditsStore::cached(const CacheKey& key,
                                                              const EditFolder* folder) {
  // Gives the failure paths something to return by reference. Other results refer into
  // presetCache_ and last only until it is cleared, so the public queries copy them or read just
  // the size.
  static const std::vector<LightweightPreset> none;
  auto it = presetCache_.find(key);
  if (it != presetCache_.end()) return it->second;
  const auto all = presetCache_.find({SavedCollection::all(), key.media});
  // When ALL SAVED is already cached for this media, a collection copies its presets from there
  // instead of converting the records again.
  if (folder && all != presetCache_.end()) {
    // Built on the first collection query and kept for the following ones. The positions are valid
    // only for the current ALL SAVED list.
    auto& index = allSavedIndex_[int(key.media)];
    if (index.empty())
      for (size_t i = 0; i < all->second.size(); ++i)
        if (all->second[i].objectID) index.emplace(*all->second[i].objectID, i);
    std::vector<LightweightPreset> list;
    try {
      for (const auto& object : folder->objects(relationshipKey(key.media))) {
        const auto found = index.find(object->objectID());
        // An edit that the index does not know is converted on its own, so it still appears in its
        // collection.
        if (found != index.end())
          list.push_back(all->second[found->second]);
        else if (auto e = savedEntry(*object, key.media))
          list.push_back(std::move(e->preset));
      }
    } catch (const fnd::Error&) {
      // Leaves before the list is stored, so a half-read collection is never cached.
      return none;
    }
    return presetCache_.emplace(key, std::move(list)).first->second;
  }
  const auto loaded = folder ? load(*folder, key.media) : loadAll(key.media);
  if (!loaded) return none;
  return presetCache_.emplace(key, presetsOf(*loaded)).first->second;
}

// Counts the converted list, so the first call loads and caches every preset of this media. A
// later allSavedPresets() then reuses them.
int64_t SavedEditsStore::allSavedCount(EditMedia media) {
  return int64_t(cached({SavedCollection::all(), media}, nullptr).size());
}

std::vector<LightweightPreset> SavedEditsStore::allSavedPresets(EditMedia media,
                                                                std::optional<int64_t> limit) {
  return limited(cached({SavedCollection::all(), media}, nullptr), limit);
}

std::vector<LightweightPreset> SavedEditsStore::presets(const EditFolder& folder, EditMedia media,
                                                        std::optional<int64_t> limit) {
  return limited(cached({SavedCollection::of(folder.objectID()), media}, &folder), limit);
}

std::vector<SavedEntry> SavedEditsStore::allSavedEntries(EditMedia media) {
  // Goes past the cache, which keeps only the presets and not their sources. A failed fetch looks
  // the same as no edits.
  return loadAll(media).value_or(std::vector<SavedEntry>{});
}

std::vector<SavedEntry> SavedEditsStore::entries(const EditFolder& folder, EditMedia media) {
  return load(folder, media).value_or(std::vector<SavedEntry>{});
}

// The first question per media fetches all saved catalog ids, and later ones only search the set.
// This suits a long list of catalog edits that each ask.
bool SavedEditsStore::isCatalogEditSaved(const std::string& catalogID, EditMedia media) {
  const int key = int(media);
  auto it = savedCatalogIDs_.find(key);
  if (it == savedCatalogIDs_.end()) {
    cd::FetchRequest request(entityName(media));
    request.predicate = cd::Predicate::parse("catalogID != nil");
    // Only this column is needed, so the fetch returns dictionaries and no full preset records.
    request.propertiesToFetch = {"catalogID"};
    std::set<std::string> ids;
    try {
      for (const auto& row : context()->fetchDictionaries(request)) {
        const auto found = row.find("catalogID");
        if (found == row.end()) continue;
        if (const auto* s = std::get_if<std::string>(&found->second)) ids.insert(*s);
      }
    } catch (const fnd::Error&) {
      // Not cached: the next question asks the store again.
      return false;
    }
    // An empty set is stored too, so having no saved catalog edits also costs only one fetch.
    it = savedCatalogIDs_.emplace(key, std::move(ids)).first;
  }
  return it->second.count(catalogID) > 0;
}

std::optional<cd::ManagedObjectID> SavedEditsStore::savedObjectID(const std::string& catalogID,
                                                                  EditMedia media) {
  cd::FetchRequest request(entityName(media));
  // The id is passed as an argument and not joined into the text, so a quote in it stays part of
  // the value.
  request.predicate = cd::Predicate::format("catalogID == %@", catalogID);
  // One match is enough. With several copies of the same catalog edit there is no sort order, so
  // which one comes back is not fixed.
  request.fetchLimit = 1;
  try {
    const auto found = context()->fetch(request);
    if (found.empty()) return std::nullopt;
    return found.front()->objectID();
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
}

// Goes from text to URL to object id to record, and gives nothing as soon as one step fails. A
// record of the other media or one awaiting deletion gives nothing either.
std::optional<LightweightPreset> SavedEditsStore::lightweightPreset(const std::string& uriString,
                                                                    EditMedia media) {
  const auto url = fnd::URL::fromString(uriString);
  if (!url) return std::nullopt;
  const auto coordinator = context()->persistentStoreCoordinator();
  if (!coordinator) return std::nullopt;
  const auto id = coordinator->managedObjectID(*url);
  if (!id) return std::nullopt;
  const auto object = lookUp(*id);
  if (!object || object->isDeleted()) return std::nullopt;
  auto entry = savedEntry(*object, media);
  if (!entry) return std::nullopt;
  return std::move(entry->preset);
}

std::vector<std::shared_ptr<EditFolder>> SavedEditsStore::fetchFolders() {
  auto request = EditFolder::fetchRequest();
  // Equal sort indexes can occur, since reorderFolders() renumbers only the collections it is
  // given. The newer collection then comes first.
  request.sortDescriptors = {cd::SortDescriptor("sortIndex", true),
                             cd::SortDescriptor("createdAt", false)};
  try {
    return context()->fetch<EditFolder>(request);
  } catch (const fnd::Error&) {
    return {};
  }
}

std::shared_ptr<EditFolder> SavedEditsStore::folder(const cd::ManagedObjectID& id) {
  // The cast turns the id of an edit into null, so callers can treat it like a missing collection.
  return std::dynamic_pointer_cast<EditFolder>(lookUp(id));
}

int64_t SavedEditsStore::editCount(const EditFolder& folder, EditMedia media) const {
  try {
    // Asks for the number of related records without converting them, so this does not fill the
    // preset cache.
    return int64_t(folder.objectCount(relationshipKey(media)));
  } catch (const fnd::Error&) {
    return 0;
  }
}

std::vector<std::shared_ptr<EditFolder>> SavedEditsStore::nonEmptyFolders(EditMedia media) {
  auto folders = fetchFolders();
  std::erase_if(folders, [&](const auto& f) { return editCount(*f, media) < 1; });
  return folders;
}

// Reads the edit's side of the relationship, which avoids searching every collection. No id, no
// record and a failed read all give an empty set.
FolderIDs SavedEditsStore::folderIDs(const std::optional<cd::ManagedObjectID>& edit) {
  if (!edit) return {};
  const auto object = lookUp(*edit);
  if (!object) return {};
  FolderIDs out;
  try {
    for (const auto& f : object->objects("folders")) out.insert(f->objectID());
  } catch (const fnd::Error&) {
    return {};
  }
  return out;
}

bool SavedEditsStore::isAlive(const std::optional<cd::ManagedObjectID>& id) {
  if (!id) return false;
  const auto object = lookUp(*id);
  return object && !object->isDeleted();
}

// Takes two writes: savePreset() stores the edit and returns its id, then the catalog id is added
// and saved. The context is saved directly, because the store's save() would also clear the caches
// and raise `version`.
std::optional<cd::ManagedObjectID> SavedEditsStore::createCatalogPreset(
    const PresetParams& params, const std::string& name, const std::string& catalogID,
    EditMedia media) {
  const auto id = media == EditMedia::video
                      ? MirvokVideoPresetCore::savePreset(params, name, "catalog")
                      : KivPresetCore::savePreset(params, name, "catalog");
  if (!id) return std::nullopt;
  if (const auto object = lookUp(*id)) {
    try {
      object->setString("catalogID", catalogID);
      context()->save();
    } catch (const fnd::Error& e) {
      // The edit stays, without its catalog id.
      context()->rollback();
      fnd::print(storeErrorLine("SavedEditsStore: could not save. ", e));
    }
  }
  // Returned even when the catalog id could not be stored, because the edit itself exists by then.
  return id;
}

// Both go together: allSavedIndex_ holds positions in a list of presetCache_ and would point at
// wrong presets if it outlived that list.
void SavedEditsStore::clearPresetCache() {
  presetCache_.clear();
  allSavedIndex_.clear();
}

void SavedEditsStore::invalidate() {
  savedCatalogIDs_.clear();
  clearPresetCache();
  // Raised last, so whoever reacts to it finds the caches empty and reads fresh data.
  version = version() + 1;
}

}  // namespace mirvok
