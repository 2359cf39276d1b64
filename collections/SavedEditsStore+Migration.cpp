// Once per installation: the user's own and link edits become the collections "MY EDITS" and
// "LINK EDITS". The work happens in a context of its own on the same store, so a failure drops
// only what the migration made.

#include "Model/StoreEnvironment.h"
#include "collections/SavedEditsStore.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

// Stays unset after an early return or a failed save, so the next store that starts tries the
// migration again.
constexpr const char* kMigratedKey = "savedEditsFoldersMigrated";

// Newest first, as the preset stores list them.
std::vector<std::shared_ptr<cd::ManagedObject>> fetchBySource(cd::ManagedObjectContext& context,
                                                              const char* entity, bool link) {
  cd::FetchRequest request(entity);
  // Nil needs its own clause, because it does not equal 'own'. A record with some other source
  // matches neither predicate and so joins neither collection.
  request.predicate = link ? cd::Predicate::parse("source == 'link'")
                           : cd::Predicate::parse("source == 'own' OR source == nil");
  request.sortDescriptors = {cd::SortDescriptor("created_at", false)};
  try {
    return context.fetch(request);
  } catch (const fnd::Error&) {
    return {};
  }
}

}  // namespace

void SavedEditsStore::migrateFoldersIfNeeded() {
  if (defaults_->boolean(kMigratedKey)) return;
  const auto view = context();
  const auto coordinator = view ? view->persistentStoreCoordinator() : nullptr;
  // Without a coordinator there is no store to attach the second context to. The key is left unset
  // for a later start.
  if (!coordinator) return;
  auto scratch = cd::ManagedObjectContext::make(cd::ConcurrencyType::MainQueue);
  scratch->setPersistentStoreCoordinator(coordinator);

  auto own = fetchBySource(*scratch, "KivPreset", false);
  auto ownVideo = fetchBySource(*scratch, "MirvokVideoPreset", false);
  // Photos and videos are each newest first, but the joined list is not sorted as a whole. That
  // does no harm, since makeMigratedFolder() splits it by entity again.
  own.insert(own.end(), ownVideo.begin(), ownVideo.end());
  auto link = fetchBySource(*scratch, "KivPreset", true);
  auto linkVideo = fetchBySource(*scratch, "MirvokVideoPreset", true);
  link.insert(link.end(), linkVideo.begin(), linkVideo.end());

  const fnd::Date now = fnd::Date::now();
  try {
    // Sort indexes 0 and 1 put "MY EDITS" above "LINK EDITS" in fetchFolders(), which sorts by
    // that field first.
    makeMigratedFolder(*scratch, "MY EDITS", own, 0, now);
    makeMigratedFolder(*scratch, "LINK EDITS", link, 1, now);
    if (scratch->hasChanges()) scratch->save();
  } catch (const fnd::Error& e) {
    scratch->rollback();
    fnd::print(storeErrorLine("SavedEditsStore: migration failed. ", e));
    return;
  }
  // Also reached when both lists were empty: no collection was made, nothing needed saving, and
  // the work still counts as done.
  defaults_->set(kMigratedKey, true);
}

void SavedEditsStore::makeMigratedFolder(cd::ManagedObjectContext& context,
                                         const std::string& name,
                                         const std::vector<std::shared_ptr<cd::ManagedObject>>& edits,
                                         int64_t sortIndex, fnd::Date date) {
  // No edits, no collection: a user without link edits gets no empty "LINK EDITS".
  if (edits.empty()) return;
  // The folder must live in the context the edits were fetched from, since Core Data cannot relate
  // objects of different contexts.
  auto folder = EditFolder::make(context.shared_from_this());
  folder->setId(fnd::UUID());
  folder->setName(name);
  folder->setCreatedAt(date);
  folder->setUpdatedAt(date);
  folder->setSortIndex(sortIndex);
  for (const auto& e : edits)
    if (e->entity().name() == "KivPreset") folder->addObject("photoEdits", e);
  for (const auto& e : edits)
    if (e->entity().name() == "MirvokVideoPreset") folder->addObject("videoEdits", e);
}

}  // namespace mirvok
