#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/ObjectStore.h"

namespace fnd {
class DispatchQueue;
}

namespace cd {

class PersistentStoreCoordinator;

enum class ConcurrencyType { MainQueue, PrivateQueue };

// A scratch pad of objects over a store or a parent context. Inserts, changes and deletes stay in
// the context until `save`, which hands them to the parent context or writes them to the store in
// one transaction; a failed save throws and leaves context and store as they were. Fetches see
// the context's unsaved changes. Every call is safe from any thread; `perform` and
// `performAndWait` run work on the context's own queue.
class ManagedObjectContext final : public ObjectStore,
                                   public std::enable_shared_from_this<ManagedObjectContext> {
 public:
  // Posted to the default notification centre, with the context as its object, on the context's
  // queue after a turn in which objects were inserted, changed, deleted, saved or forgotten.
  static constexpr const char* kObjectsDidChangeNotification =
      "NSManagedObjectContextObjectsDidChangeNotification";

  static std::shared_ptr<ManagedObjectContext> make(ConcurrencyType type);
  ManagedObjectContext(const ManagedObjectContext&) = delete;
  ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;
  ~ManagedObjectContext() override;

  ConcurrencyType concurrencyType() const { return type_; }
  void setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator);
  void setParent(std::shared_ptr<ManagedObjectContext> parent);
  std::shared_ptr<ManagedObjectContext> parent() const { return parent_; }
  std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator() const;

  // Runs `block` later on the context's queue: the main queue, or the context's own serial queue.
  void perform(std::function<void()> block);
  // Runs `block` on the context's queue and returns when it has run (at once when the caller is
  // already on that queue); rethrows what it throws.
  void performAndWait(const std::function<void()>& block);

  // A new object of the named entity; throws CoreDataError for an unknown name.
  std::shared_ptr<ManagedObject> insertNewObject(std::string_view entityName);
  // Marks the object deleted and applies the delete rules of its relationships.
  void deleteObject(const std::shared_ptr<ManagedObject>& object);

  // The object with that ID, read from the parent if needed; throws CoreDataError when there is
  // none (never saved, deleted from the store, or of another store).
  std::shared_ptr<ManagedObject> existingObject(const ManagedObjectID& id);

  // Throws CoreDataError (unknown entity or key, malformed predicate, store failure).
  std::vector<std::shared_ptr<ManagedObject>> fetch(const FetchRequest& request);
  template <class T>
  std::vector<std::shared_ptr<T>> fetch(const FetchRequest& request) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : fetch(request))
      if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(std::move(t));
    return out;
  }
  // One map per object: the request's properties (all attributes when none are named).
  std::vector<std::unordered_map<std::string, Value>> fetchDictionaries(
      const FetchRequest& request);
  size_t count(const FetchRequest& request) override;

  bool hasChanges() const;
  // Throws CoreDataError (ValidationError for a value the model refuses); nothing changes then.
  void save();
  // Forgets every unsaved change.
  void rollback();
  // Forgets every object; objects held elsewhere leave the context.
  void reset();

  // ObjectStore, for child contexts.
  std::optional<ObjectState> loadState(const ManagedObjectID& id) override;
  std::vector<ManagedObjectID> loadToMany(const ManagedObjectID& id, int relationship) override;
  std::vector<ManagedObjectID> fetchIDs(
      const FetchRequest& request,
      std::unordered_map<ManagedObjectID, ObjectState>* states) override;
  std::unordered_map<ManagedObjectID, ManagedObjectID> commit(const ChangeSet& changes) override;
  ManagedObjectID canonicalID(const ManagedObjectID& id) override;
  PersistentStoreCoordinator& coordinator() override;

 private:
  friend class ManagedObject;
  explicit ManagedObjectContext(ConcurrencyType type);

  ObjectStore& store() const;
  std::shared_ptr<ManagedObject> registered(const ManagedObjectID& id) const;
  std::shared_ptr<ManagedObject> materialize(const ManagedObjectID& id, ObjectState state);
  std::shared_ptr<ManagedObject> objectFor(const ManagedObjectID& id);  // nullptr when none
  void registerObject(const std::shared_ptr<ManagedObject>& object);
  void adopt(ManagedObject& object);
  void detach(ManagedObject& object);

  void willChange(ManagedObject& object);
  void noteChange();
  void ensureLoaded(ManagedObject& object, int relationship);
  void setToOne(ManagedObject& object, int relationship, ManagedObject* target);
  void insertToMany(ManagedObject& object, int relationship, ManagedObject& target,
                    std::optional<size_t> index);
  void removeToMany(ManagedObject& object, int relationship, ManagedObject& target);
  void unlinkInverse(ManagedObject& target, int inverse, const ManagedObjectID& from);
  bool sameObject(const ManagedObjectID& a, const ManagedObjectID& b);
  void deleteLocked(ManagedObject& object);
  void checkSameContext(const ManagedObject& target) const;

  std::vector<std::shared_ptr<ManagedObject>> fetchLocked(const FetchRequest& request);
  bool hasChangesFor(const EntityDescription& entity) const;
  void validate(const ManagedObject& object) const;
  void applyPermanentIDs(const std::unordered_map<ManagedObjectID, ManagedObjectID>& ids);
  void clearChanges();

  const ConcurrencyType type_;
  std::shared_ptr<std::recursive_mutex> lock_;
  std::shared_ptr<PersistentStoreCoordinator> coordinator_;
  std::shared_ptr<ManagedObjectContext> parent_;
  // Objects are held by their users and, while they have unsaved changes, by `changed_`.
  std::unordered_map<ManagedObjectID, std::weak_ptr<ManagedObject>> registered_;
  size_t pruneAt_ = 1024;
  bool changeNoticePending_ = false;
  // Changed objects in the order of their first change.
  std::vector<std::shared_ptr<ManagedObject>> changed_;
  // Objects this context inserted and saved into its parent: an ancestor's save gives them
  // permanent IDs that this context must still recognise.
  std::vector<std::shared_ptr<ManagedObject>> savedInserts_;
  std::shared_ptr<fnd::DispatchQueue> queue_;
};

}  // namespace cd
