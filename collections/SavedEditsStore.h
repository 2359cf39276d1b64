#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Model/EditFolder.h"
#include "Model/LightweightPreset.h"
#include "catalog/CatalogRecords.h"
#include "catalog/SavedEditsStoring.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/NotificationCenter.h"

namespace cd {
class ManagedObject;
class ManagedObjectContext;
}  // namespace cd

namespace fnd {
class Error;
class UserDefaults;
}  // namespace fnd

namespace svc {
class Auth;
class DocumentDatabase;
}  // namespace svc

namespace mirvok {

using FolderIDs = std::unordered_set<cd::ManagedObjectID>;

// ALL SAVED (no folder) or one collection, named by its object id.
struct SavedCollection {
  std::optional<cd::ManagedObjectID> folder;

  static SavedCollection all() { return {}; }
  static SavedCollection of(const cd::ManagedObjectID& id) { return {id}; }
  bool isAll() const { return !folder; }
  bool operator==(const SavedCollection&) const = default;
};

// A saved edit with the "source" string of its record.
struct SavedEntry {
  LightweightPreset preset;
  std::optional<std::string> source;
};

// The one gate to the user's saved edits (preset records of the view context) and the
// collections (EditFolder records) that group them. Keeps the converted lists per collection
// and media, and the saved catalog ids per media; `version` rises after every save and
// invalidation. Main thread only.
class SavedEditsStore final : public sui::ObservableObject,
                              public std::enable_shared_from_this<SavedEditsStore> {
 public:
  // The result of applying a save request.
  struct Outcome {
    enum class Kind { saved, removed, unchanged, failed };
    Kind kind = Kind::unchanged;
    FolderIDs folderIDs;  // saved: the collections that now hold the edit

    static Outcome saved(FolderIDs ids) { return {Kind::saved, std::move(ids)}; }
    static Outcome removed() { return {Kind::removed, {}}; }
    static Outcome unchanged() { return {Kind::unchanged, {}}; }
    // The store could not be written; nothing of the request was kept.
    static Outcome failed() { return {Kind::failed, {}}; }
  };

  // What the store works on; each empty field takes the application's own.
  struct Services {
    std::shared_ptr<cd::ManagedObjectContext> context;
    std::shared_ptr<fnd::UserDefaults> defaults;
    std::function<std::shared_ptr<svc::Auth>()> auth;
    std::function<std::shared_ptr<svc::DocumentDatabase>()> database;
  };

  // Made on first use (migrating the collections once) and kept for the process.
  static std::shared_ptr<SavedEditsStore> shared();
  // Replaces the shared store; null makes the next shared() build a new one.
  static void setShared(std::shared_ptr<SavedEditsStore> store);
  static std::shared_ptr<SavedEditsStore> make(Services services = {});

  sui::Published<int64_t> version{this, 0};

  static const char* entityName(EditMedia media);
  static const char* relationshipKey(EditMedia media);

  // Queries; none reports an error: a failed fetch gives an empty result.
  int64_t allSavedCount(EditMedia media);
  std::vector<LightweightPreset> allSavedPresets(EditMedia media,
                                                 std::optional<int64_t> limit = std::nullopt);
  std::vector<LightweightPreset> presets(const EditFolder& folder, EditMedia media,
                                         std::optional<int64_t> limit = std::nullopt);
  std::vector<SavedEntry> allSavedEntries(EditMedia media);
  std::vector<SavedEntry> entries(const EditFolder& folder, EditMedia media);
  bool isCatalogEditSaved(const std::string& catalogID, EditMedia media);
  std::optional<cd::ManagedObjectID> savedObjectID(const std::string& catalogID, EditMedia media);
  std::optional<LightweightPreset> lightweightPreset(const std::string& uriString,
                                                     EditMedia media);
  std::vector<std::shared_ptr<EditFolder>> fetchFolders();
  std::shared_ptr<EditFolder> folder(const cd::ManagedObjectID& id);
  int64_t editCount(const EditFolder& folder, EditMedia media) const;
  std::vector<std::shared_ptr<EditFolder>> nonEmptyFolders(EditMedia media);
  FolderIDs folderIDs(const std::optional<cd::ManagedObjectID>& edit);
  bool isAlive(const std::optional<cd::ManagedObjectID>& id);
  // Stores a catalog edit's values as a saved edit with its catalog id; caches and `version`
  // are left for the caller's apply() or save().
  std::optional<cd::ManagedObjectID> createCatalogPreset(const PresetParams& params,
                                                         const std::string& name,
                                                         const std::string& catalogID,
                                                         EditMedia media);
  // Empties both caches and raises `version`; saves nothing.
  void invalidate();

  // Operations. Each ends with save() when it changed something; a failed save rolls the
  // context back, leaves `version` alone and is reported (false, nullptr or failed).
  [[nodiscard]] bool save();
  Outcome apply(const SaveEditRequest& request, bool save, const FolderIDs& folderIDs);
  std::shared_ptr<EditFolder> createFolder(const std::string& name);
  bool renameFolder(EditFolder& folder, const std::string& name);
  bool reorderFolders(const std::vector<cd::ManagedObjectID>& order);
  bool addEdit(const cd::ManagedObjectID& edit, EditMedia media, const cd::ManagedObjectID& to,
               int64_t index);
  bool moveEdit(const cd::ManagedObjectID& edit, EditMedia media, const cd::ManagedObjectID& from,
                const cd::ManagedObjectID& to, int64_t index);
  // Deletes a saved edit or a collection and saves; false when it was not there or the save
  // failed.
  bool deleteObject(const cd::ManagedObjectID& id);

  // One use of a catalog edit, written at most once per edit, user and UTC day.
  void recordCatalogEditSave(const std::string& editID);
  std::set<std::string> editIDsRecordedToday(int64_t day) const;
  void didWriteEditSave(const fnd::Error* error, int64_t day, const std::string& editID);
  // Whole UTC days since 1970 at the clock's wall time.
  static int64_t currentDay();
  // Letters, digits, "-" and "_", at least one.
  static bool isValidRecordID(const std::string& id);

  std::shared_ptr<cd::ManagedObjectContext> context() const;
  const std::shared_ptr<fnd::UserDefaults>& defaults() const { return defaults_; }

  explicit SavedEditsStore(Services services);  // use make()

 private:
  struct CacheKey {
    SavedCollection collection;
    EditMedia media = EditMedia::photo;
    bool operator==(const CacheKey&) const = default;
  };
  struct CacheKeyHash {
    size_t operator()(const CacheKey& k) const;
  };

  void start();
  void clearPresetCache();
  void migrateFoldersIfNeeded();
  void makeMigratedFolder(cd::ManagedObjectContext& context, const std::string& name,
                          const std::vector<std::shared_ptr<cd::ManagedObject>>& edits,
                          int64_t sortIndex, fnd::Date date);
  const std::vector<LightweightPreset>& cached(const CacheKey& key, const EditFolder* folder);
  // None when the fetch failed.
  std::optional<std::vector<SavedEntry>> loadAll(EditMedia media);
  std::optional<std::vector<SavedEntry>> load(const EditFolder& folder, EditMedia media);
  std::shared_ptr<cd::ManagedObject> lookUp(const cd::ManagedObjectID& id);

  Services services_;
  std::shared_ptr<fnd::UserDefaults> defaults_;
  std::unordered_map<CacheKey, std::vector<LightweightPreset>, CacheKeyHash> presetCache_;
  // Per media: where each edit sits in the cached ALL SAVED list, so that collections reuse
  // its conversions.
  std::unordered_map<int, std::unordered_map<cd::ManagedObjectID, size_t>> allSavedIndex_;
  std::unordered_map<int, std::set<std::string>> savedCatalogIDs_;  // by media
  fnd::ObserverToken contextObserver_;
};

// The preset a saved record stands for, or nothing for a record of another media.
std::optional<SavedEntry> savedEntry(const cd::ManagedObject& object, EditMedia media);

}  // namespace mirvok
