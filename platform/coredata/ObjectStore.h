#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/coredata/Value.h"

namespace cd {

class PersistentStoreCoordinator;

// The saved state of one object: attribute values by attribute index and, by relationship index,
// the related IDs (a to-one holds zero or one; a to-many is loaded only when `loaded` says so).
struct ObjectState {
  std::vector<Value> attributes;
  std::vector<std::vector<ManagedObjectID>> relations;
  std::vector<bool> loaded;
};

// The changes a context hands to what it saves into.
struct ChangeSet {
  struct Entry {
    ManagedObjectID id;
    const ObjectState* state;  // the object's, valid while the commit runs
    // The state the change started from; a parent context takes only what differs from it.
    const ObjectState* original = nullptr;
  };
  std::vector<Entry> inserted;
  std::vector<Entry> updated;
  std::vector<ManagedObjectID> deleted;
};

// What a context reads from and saves into: the store coordinator, or a parent context.
class ObjectStore {
 public:
  virtual ~ObjectStore() = default;

  // State of an object with its to-one relations; nullopt when there is no such object.
  virtual std::optional<ObjectState> loadState(const ManagedObjectID& id) = 0;
  virtual std::vector<ManagedObjectID> loadToMany(const ManagedObjectID& id, int relationship) = 0;
  // The IDs matching a request, ordered, windowed. States of objects not yet loaded may be
  // handed back through `states` to spare a second read.
  virtual std::vector<ManagedObjectID> fetchIDs(
      const FetchRequest& request, std::unordered_map<ManagedObjectID, ObjectState>* states) = 0;
  virtual size_t count(const FetchRequest& request) = 0;
  // Applies the changes as one unit or throws, leaving everything as it was. Returns the
  // permanent IDs given to inserted objects (none when saving into a parent context).
  virtual std::unordered_map<ManagedObjectID, ManagedObjectID> commit(const ChangeSet& changes) = 0;
  // The permanent ID that a temporary ID was given by a save, else the ID itself.
  virtual ManagedObjectID canonicalID(const ManagedObjectID& id) = 0;
  virtual PersistentStoreCoordinator& coordinator() = 0;
};

}  // namespace cd
