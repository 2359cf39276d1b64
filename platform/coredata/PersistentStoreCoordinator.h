#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/ObjectStore.h"

namespace cd {

// The SQLite store of one model: one table per entity with typed columns, foreign-key columns for
// to-one relationships (with a position column where the inverse is ordered), join tables with
// positions for many-to-many relationships. Journal in WAL mode with full sync. The store records
// its identifier (a UUID, part of every object URI) and the model version it was written with;
// a store of an older version gains the new tables and columns with their defaults, a newer or
// unreadable store is refused and left as it is. Safe from any thread.
class PersistentStoreCoordinator final : public ObjectStore {
 public:
  explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model);
  PersistentStoreCoordinator(const PersistentStoreCoordinator&) = delete;
  PersistentStoreCoordinator& operator=(const PersistentStoreCoordinator&) = delete;
  ~PersistentStoreCoordinator() override;

  const ManagedObjectModel& managedObjectModel() const { return *model_; }
  // Opens (or creates) the store file; throws CoreDataError.
  void addPersistentStore(const std::string& path);
  bool hasStore() const;
  const std::string& storeIdentifier() const;

  // The ID named by an object URI of this store; nullopt for a malformed URI, another store or
  // an unknown entity. Whether the object exists is not checked.
  std::optional<ManagedObjectID> managedObjectID(const fnd::URL& uri) const;

  std::optional<ObjectState> loadState(const ManagedObjectID& id) override;
  std::vector<ManagedObjectID> loadToMany(const ManagedObjectID& id, int relationship) override;
  std::vector<ManagedObjectID> fetchIDs(
      const FetchRequest& request,
      std::unordered_map<ManagedObjectID, ObjectState>* states) override;
  size_t count(const FetchRequest& request) override;
  std::unordered_map<ManagedObjectID, ManagedObjectID> commit(const ChangeSet& changes) override;
  ManagedObjectID canonicalID(const ManagedObjectID& id) override;
  PersistentStoreCoordinator& coordinator() override { return *this; }

 private:
  struct Impl;
  std::shared_ptr<const ManagedObjectModel> model_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cd
