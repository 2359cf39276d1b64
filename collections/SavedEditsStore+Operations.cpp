// The store's changes: save requests, collections created, renamed, reordered and filled.

#include <algorithm>

#include "Model/StoreEnvironment.h"
#include "collections/SavedEditsStore.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

constexpr const char* kSaveFailed = "SavedEditsStore: could not save. ";

// Compares object ids, not pointers. A linear search is enough to give both membership and place.
std::optional<size_t> position(const std::vector<std::shared_ptr<cd::ManagedObject>>& list,
                               const cd::ManagedObjectID& id) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->objectID() == id) return i;
  return std::nullopt;
}

// The count itself is a valid result and means "at the end". With 3 members, 7 becomes 3 and -2
// becomes 0.
size_t clampedIndex(int64_t index, size_t count) {
  return size_t(std::clamp<int64_t>(index, 0, int64_t(count)));
}

}  // namespace

// The caches go before the write, so neither a success nor a rollback can leave lists that no
// longer match the context. With no pending changes the write is skipped but `version` still
// rises, which announces records that were stored elsewhere, such as by createCatalogPreset().
bool SavedEditsStore::save() {
  savedCatalogIDs_.clear();
  clearPresetCache();
  const auto ctx = context();
  if (ctx->hasChanges()) {
    try {
      ctx->save();
    } catch (const fnd::Error& e) {
      fnd::print(storeErrorLine(kSaveFailed, e));
      // Drops every pending change of the context. Otherwise the failed changes would stay behind
      // and go out with the next save.
      ctx->rollback();
      return false;
    }
  }
  version = version() + 1;
  return true;
}

// Works in two stages: first settle which record is meant (delete it, reuse it or create it), then
// bring every collection in line with folderIDs. All membership changes go out in one save.
SavedEditsStore::Outcome SavedEditsStore::apply(const SaveEditRequest& request, bool keep,
                                                const FolderIDs& folderIDs) {
  std::optional<cd::ManagedObjectID> editID;
  bool isNew = false;
  if (request.objectID) {
    if (const auto object = lookUp(*request.objectID)) {
      if (!keep) {
        if (object->isDeleted()) return Outcome::unchanged();
        const auto again = lookUp(*request.objectID);
        if (!again) return Outcome::unchanged();
        context()->deleteObject(again);
        return save() ? Outcome::removed() : Outcome::failed();
      }
      // A record deleted but not yet saved counts as gone, so editID stays empty and the request
      // may create a new one below.
      if (!object->isDeleted()) editID = object->objectID();
    }
  }
  if (!editID) {
    if (!keep || !request.create) return Outcome::unchanged();
    editID = request.create();
    // The edit's own store refused it: a failed save, which the sheet reports.
    if (!editID) return Outcome::failed();
    isNew = true;
  }
  const auto edit = lookUp(*editID);
  if (!edit) return Outcome::unchanged();

  const char* key = relationshipKey(request.media);
  const fnd::Date now = fnd::Date::now();
  // folderIDs is the complete wanted set, not an addition. For an edit in A and B with {B, C}
  // requested, A loses it, C gets it at the top, and B is left alone with its old update date.
  for (const auto& folder : fetchFolders()) {
    const auto members = folder->objects(key);
    const bool contained = position(members, *editID).has_value();
    const bool selected = folderIDs.count(folder->objectID()) > 0;
    if (selected && !contained) {
      folder->insertObject(key, edit, 0);
      folder->setUpdatedAt(now);
    } else if (contained && !selected) {
      folder->removeObject(key, edit);
      folder->setUpdatedAt(now);
    }
  }
  const bool saved = save();
  // A new copy of a catalog edit is one use of it, kept even when the collections were not.
  if (request.catalogID && isNew) recordCatalogEditSave(*request.catalogID);
  return saved ? Outcome::saved(folderIDs) : Outcome::failed();
}

std::shared_ptr<EditFolder> SavedEditsStore::createFolder(const std::string& name) {
  auto folder = EditFolder::make(context());
  folder->setId(fnd::UUID());
  folder->setName(name);
  const fnd::Date now = fnd::Date::now();
  folder->setCreatedAt(now);
  folder->setUpdatedAt(now);
  // Starting from 0 makes the first collection -1. If the lowest index is -3, the new one gets -4,
  // so a new collection sorts first without renumbering the others.
  int64_t lowest = 0;
  for (const auto& f : fetchFolders()) lowest = std::min(lowest, f->sortIndex());
  folder->setSortIndex(lowest - 1);
  // The failed save has rolled the insertion back, so the folder must not be handed out.
  if (!save()) return nullptr;
  return folder;
}

bool SavedEditsStore::renameFolder(EditFolder& folder, const std::string& name) {
  const std::string text = trimmingWhitespaceAndNewlines(name);
  // A blank name or one equal after trimming is no error: the old name stays, nothing is written
  // and the answer is true.
  if (text.empty() || folder.name() == text) return true;
  folder.setName(text);
  folder.setUpdatedAt(fnd::Date::now());
  return save();
}

bool SavedEditsStore::reorderFolders(const std::vector<cd::ManagedObjectID>& order) {
  bool changed = false;
  // The place in `order` becomes the sort index. An id that finds no collection is skipped but
  // still uses up its number: {A, gone, B} gives A 0 and B 2. Collections not listed keep their
  // index.
  for (size_t i = 0; i < order.size(); ++i) {
    const auto f = folder(order[i]);
    if (!f || f->sortIndex() == int64_t(i)) continue;
    f->setSortIndex(int64_t(i));
    changed = true;
  }
  return !changed || save();
}

bool SavedEditsStore::addEdit(const cd::ManagedObjectID& edit, EditMedia media,
                              const cd::ManagedObjectID& to, int64_t index) {
  const auto object = lookUp(edit);
  const auto target = folder(to);
  if (!object || !target) return true;
  const char* key = relationshipKey(media);
  const auto members = target->objects(key);
  // An edit already in the collection keeps its place; moveEdit() is the way to change it.
  if (position(members, edit)) return true;
  target->insertObject(key, object, clampedIndex(index, members.size()));
  target->setUpdatedAt(fnd::Date::now());
  return save();
}

bool SavedEditsStore::moveEdit(const cd::ManagedObjectID& edit, EditMedia media,
                               const cd::ManagedObjectID& from, const cd::ManagedObjectID& to,
                               int64_t index) {
  const auto object = lookUp(edit);
  const auto source = folder(from);
  const auto target = folder(to);
  if (!object || !source || !target) return true;
  const char* key = relationshipKey(media);
  const fnd::Date now = fnd::Date::now();
  // Within one collection this is a reorder, and the edit itself counts among the members.
  if (from == to) {
    const auto members = source->objects(key);
    const auto at = position(members, edit);
    if (!at) return true;
    // The last valid place is therefore size - 1, unlike clampedIndex(), which allows the end.
    // With 3 members, 5 becomes 2. The range cannot be empty, because the edit was just found in
    // the list.
    const size_t destination =
        size_t(std::clamp<int64_t>(index, 0, int64_t(members.size()) - 1));
    if (destination == *at) return true;
    // An ordered member inserted again moves to the new place.
    source->insertObject(key, object, destination);
    source->setUpdatedAt(now);
    return save();
  }
  source->removeObject(key, object);
  const auto members = target->objects(key);
  // If the target already holds the edit, it keeps its place there and only leaves the source.
  // Removal and insertion share one save, so a failure undoes both.
  if (!position(members, edit)) target->insertObject(key, object, clampedIndex(index, members.size()));
  target->setUpdatedAt(now);
  source->setUpdatedAt(now);
  return save();
}

bool SavedEditsStore::deleteObject(const cd::ManagedObjectID& id) {
  const auto object = lookUp(id);
  if (!object || object->isDeleted()) return false;
  context()->deleteObject(object);
  return save();
}

}  // namespace mirvok
