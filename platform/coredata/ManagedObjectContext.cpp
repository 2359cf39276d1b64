/*
 * Keeps one live object per record, tracks unsaved edits and moves them to and from a store.
 * Objects enter by insertion or are built from states that store() supplies, and store() is either
 * a coordinator or a parent context playing the same role. The registry holds them weakly, while
 * the list of changed objects holds them strongly until a save, rollback or reset. Relationship
 * edits and deletions call willChange before they alter an object, since that call takes the
 * snapshot that rollback restores and that a parent merges against. A save packs the changed
 * objects into a ChangeSet for commit; in a parent, this class's own commit records them as
 * further unsaved changes. Context and objects share one recursive mutex.
 */
#include "platform/coredata/ManagedObjectContext.h"

#include <algorithm>
#include <unordered_set>

#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"

namespace cd {
namespace {

using predicate_detail::Node;
using predicate_detail::Op;
using predicate_detail::Operand;

// An object inserted and then deleted before a save cancels out, because the store has not heard
// of it: inserted and deleted gives false, while updated alone or deleted alone gives true. save()
// skips the same case.
bool effectiveChange(const ManagedObject& o, bool inserted, bool updated, bool deleted) {
  (void)o;
  if (inserted) return !deleted;
  return updated || deleted;
}

}  // namespace

// The context has to be owned by a shared_ptr, since perform, noteChange and adopt take shared or
// weak pointers to it.
std::shared_ptr<ManagedObjectContext> ManagedObjectContext::make(ConcurrencyType type) {
  return std::shared_ptr<ManagedObjectContext>(new ManagedObjectContext(type));
}

// The mutex is held by shared_ptr because adopted objects share it and may outlive the context.
ManagedObjectContext::ManagedObjectContext(ConcurrencyType type)
    : type_(type),
      lock_(std::make_shared<std::recursive_mutex>()),
      queue_(type == ConcurrencyType::MainQueue
                 ? fnd::DispatchQueue::main()
                 : fnd::DispatchQueue::make("com.mirvok.coredata.context")) {}

ManagedObjectContext::~ManagedObjectContext() {
  std::lock_guard lock(*lock_);
  for (auto& [id, weak] : registered_)
    if (auto object = weak.lock()) object->context_.reset();
}

// A context has one source at a time, so setting a coordinator drops the parent and setParent
// drops the coordinator.
void ManagedObjectContext::setPersistentStoreCoordinator(
    std::shared_ptr<PersistentStoreCoordinator> coordinator) {
  std::lock_guard lock(*lock_);
  coordinator_ = std::move(coordinator);
  parent_.reset();
}

void ManagedObjectContext::setParent(std::shared_ptr<ManagedObjectContext> parent) {
  std::lock_guard lock(*lock_);
  parent_ = std::move(parent);
  coordinator_.reset();
}

// Walks up to the root context. A root without a coordinator yields null here, whereas
// coordinator() throws.
std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistentStoreCoordinator()
    const {
  std::lock_guard lock(*lock_);
  return parent_ ? parent_->persistentStoreCoordinator() : coordinator_;
}

// A parent context is itself an ObjectStore, so a child reads and commits through the same calls
// at any depth. This takes no lock of its own.
ObjectStore& ManagedObjectContext::store() const {
  if (parent_) return *parent_;
  if (coordinator_) return *coordinator_;
  throw CoreDataError("context has neither a parent nor a store coordinator");
}

PersistentStoreCoordinator& ManagedObjectContext::coordinator() {
  if (parent_) return parent_->coordinator();
  if (coordinator_) return *coordinator_;
  throw CoreDataError("context has neither a parent nor a store coordinator");
}

// The answer comes from the coordinator at the root, so contexts of one chain agree on which IDs
// name the same record.
ManagedObjectID ManagedObjectContext::canonicalID(const ManagedObjectID& id) {
  return coordinator().canonicalID(id);
}

// --- registry ---

std::shared_ptr<ManagedObject> ManagedObjectContext::registered(const ManagedObjectID& id) const {
  // The ID as given is tried first, which spares a trip to the coordinator. An entry whose object
  // has died counts as a miss, and the canonical form is tried next because a caller may still
  // hold a temporary ID after the registry was re-keyed.
  if (auto it = registered_.find(id); it != registered_.end())
    if (auto object = it->second.lock()) return object;
  auto& self = const_cast<ManagedObjectContext&>(*this);
  ManagedObjectID c = self.canonicalID(id);
  if (!(c == id))
    if (auto it = registered_.find(c); it != registered_.end())
      if (auto object = it->second.lock()) return object;
  // An object this context made knows itself by its temporary ID after an ancestor saved it.
  if (!id.isTemporaryID() && parent_)
    for (const auto& object : savedInserts_)
      if (self.canonicalID(object->id_) == id) return object;
  // Null means that no live object was found here; the record may still be in the store, which is
  // where objectFor looks next.
  return nullptr;
}

// Dead weak entries are swept once the map reaches pruneAt_, and the next limit is twice the
// survivors, so the cost of sweeping stays small per insertion. With 3000 survivors the next sweep
// comes at 6000 entries, with 100 at 1024.
void ManagedObjectContext::registerObject(const std::shared_ptr<ManagedObject>& object) {
  registered_[object->id_] = object;
  if (registered_.size() < pruneAt_) return;
  std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
  pruneAt_ = std::max<size_t>(1024, 2 * registered_.size());
}

// The object gives up its own mutex for the context's, so work on either is serialized by one
// lock. checkSameContext also relies on this shared pointer to tell contexts apart.
void ManagedObjectContext::adopt(ManagedObject& object) {
  object.context_ = weak_from_this();
  object.lock_ = lock_;
}

// The object keeps the shared mutex, which is why checkSameContext tests for an expired context as
// well as comparing locks.
void ManagedObjectContext::detach(ManagedObject& object) { object.context_.reset(); }

// The ID must be set before registerObject, which uses it as the key. Callers look in the registry
// first, because registering would replace the entry of a live object with the same ID.
std::shared_ptr<ManagedObject> ManagedObjectContext::materialize(const ManagedObjectID& id,
                                                                 ObjectState state) {
  auto object = id.entity().makeInstance();
  adopt(*object);
  object->id_ = id;
  object->state_ = std::move(state);
  registerObject(object);
  return object;
}

// The registry comes before the store, so a record with a live object keeps that object and its
// unsaved edits. Null means the store has no state for the ID.
std::shared_ptr<ManagedObject> ManagedObjectContext::objectFor(const ManagedObjectID& id) {
  if (auto o = registered(id)) return o;
  ManagedObjectID c = canonicalID(id);
  auto state = store().loadState(c);
  if (!state) return nullptr;
  return materialize(c, std::move(*state));
}

// The canonical lookup runs only when the plain comparison fails, as when one side holds a
// temporary ID and the other the permanent one.
bool ManagedObjectContext::sameObject(const ManagedObjectID& a, const ManagedObjectID& b) {
  return a == b || canonicalID(a) == canonicalID(b);
}

void ManagedObjectContext::checkSameContext(const ManagedObject& target) const {
  if (target.lock_ != lock_ || target.context_.expired())
    throw CoreDataError("objects of different contexts cannot be related");
}

// Blocks run without the context's lock, each call inside them takes it, so a block waiting on
// another context never holds this one.
void ManagedObjectContext::perform(std::function<void()> block) {
  // The captured shared pointer keeps the context alive until the block has run.
  queue_->async([self = shared_from_this(), block = std::move(block)] { block(); });
}

void ManagedObjectContext::performAndWait(const std::function<void()>& block) {
  // A block already running on the context's queue is called directly, so the queue is not made to
  // wait for itself.
  bool onQueue =
      type_ == ConcurrencyType::MainQueue ? fnd::Thread::isMainThread() : queue_->isCurrent();
  if (onQueue)
    block();
  else
    queue_->sync(block);
}

// --- changes ---

void ManagedObjectContext::noteChange() {
  // Changes are merged into one notice: while one is queued, further calls add nothing. The weak
  // pointer lets the context die with a notice still pending.
  if (changeNoticePending_) return;
  changeNoticePending_ = true;
  queue_->async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    {
      // The flag is cleared before posting, so a change made by an observer queues a new notice.
      // The lock is released first too, so observers do not run under it.
      std::lock_guard lock(*self->lock_);
      self->changeNoticePending_ = false;
    }
    fnd::NotificationCenter::defaultCenter().post(kObjectsDidChangeNotification, self.get());
  });
}

void ManagedObjectContext::willChange(ManagedObject& object) {
  noteChange();
  // Only the first change takes a snapshot. If an attribute goes from A to B to C, committed_
  // still holds A. An inserted object has no saved state to keep and is already in changed_.
  if (object.inserted_ || object.updated_ || object.deleted_) return;
  object.committed_ = object.state_;
  object.updated_ = true;
  changed_.push_back(object.shared_from_this());
}

// Loads a to-many list on first use. This is not a change, so willChange is not called. An
// inserted object has nothing in the store yet and starts with an empty list.
void ManagedObjectContext::ensureLoaded(ManagedObject& object, int relationship) {
  if (object.state_.loaded[relationship]) return;
  auto list = object.inserted_ ? std::vector<ManagedObjectID>{}
                               : store().loadToMany(object.id_, relationship);
  // If the object was changed before this load, the snapshot gets the list too. Otherwise a
  // parent's commit would find it unloaded in the snapshot and take an untouched relationship for
  // a changed one.
  if (object.committed_ && !object.committed_->loaded[relationship]) {
    object.committed_->relations[relationship] = list;
    object.committed_->loaded[relationship] = true;
  }
  object.state_.relations[relationship] = std::move(list);
  object.state_.loaded[relationship] = true;
}

namespace {
// Looks for an exact match first and compares canonical IDs only if there is none, since a list
// may hold the temporary ID of an object now known by its permanent one.
std::vector<ManagedObjectID>::iterator findID(
    std::vector<ManagedObjectID>& list, const ManagedObjectID& id, ManagedObjectContext& context,
    bool (ManagedObjectContext::*same)(const ManagedObjectID&, const ManagedObjectID&)) {
  auto it = std::find(list.begin(), list.end(), id);
  if (it != list.end()) return it;
  return std::find_if(list.begin(), list.end(),
                      [&](const ManagedObjectID& x) { return (context.*same)(x, id); });
}
}  // namespace

// Edits the target's side only and does not call back to the other side, so the two ends cannot
// recurse into each other. A target that does not point at `from` is left unmarked.
void ManagedObjectContext::unlinkInverse(ManagedObject& target, int inverse,
                                         const ManagedObjectID& from) {
  const auto& rel = target.entity().relationship(inverse);
  auto& list = target.state_.relations[inverse];
  if (rel.toMany) {
    ensureLoaded(target, inverse);
    auto it = findID(list, from, *this, &ManagedObjectContext::sameObject);
    if (it == list.end()) return;
    willChange(target);
    target.state_.relations[inverse].erase(
        findID(target.state_.relations[inverse], from, *this, &ManagedObjectContext::sameObject));
  } else if (!list.empty() && sameObject(list[0], from)) {
    willChange(target);
    target.state_.relations[inverse].clear();
  }
}

// Up to four objects change. In a one-to-one relationship with A linked to X and B to Y, setting A
// to Y clears X's link, clears B's link and points Y back at A.
void ManagedObjectContext::setToOne(ManagedObject& object, int relationship,
                                    ManagedObject* target) {
  const auto& rel = object.entity().relationship(relationship);
  const int inverse = rel.inverse->index;
  std::optional<ManagedObjectID> old;
  if (!object.state_.relations[relationship].empty())
    old = object.state_.relations[relationship][0];
  // Setting the value it already has returns before willChange, so the object does not become
  // dirty.
  if (old && target && sameObject(*old, target->id_)) return;
  if (!old && !target) return;
  willChange(object);
  object.state_.relations[relationship].clear();
  if (target) object.state_.relations[relationship].push_back(target->id_);
  // The old target may no longer exist in the store, in which case there is no inverse to cut.
  if (old)
    if (auto o = objectFor(*old)) unlinkInverse(*o, inverse, object.id_);
  if (!target) return;
  if (rel.inverse->toMany) {
    ensureLoaded(*target, inverse);
    auto& list = target->state_.relations[inverse];
    if (findID(list, object.id_, *this, &ManagedObjectContext::sameObject) == list.end()) {
      willChange(*target);
      target->state_.relations[inverse].push_back(object.id_);
    }
  } else {
    auto& prev = target->state_.relations[inverse];
    if (!prev.empty() && !sameObject(prev[0], object.id_))
      if (auto p = objectFor(prev[0])) {
        willChange(*p);
        p->state_.relations[relationship].clear();
      }
    willChange(*target);
    target->state_.relations[inverse] = {object.id_};
  }
}

// Adds the target and updates its inverse. A present member is moved if the relationship is
// ordered and an index is given; otherwise the call changes nothing.
void ManagedObjectContext::insertToMany(ManagedObject& object, int relationship,
                                        ManagedObject& target, std::optional<size_t> index) {
  const auto& rel = object.entity().relationship(relationship);
  const int inverse = rel.inverse->index;
  ensureLoaded(object, relationship);
  auto& list = object.state_.relations[relationship];
  auto it = findID(list, target.id_, *this, &ManagedObjectContext::sameObject);
  if (it != list.end()) {
    if (!rel.ordered || !index) return;
    willChange(object);
    auto& l = object.state_.relations[relationship];
    auto pos = findID(l, target.id_, *this, &ManagedObjectContext::sameObject);
    // The ID is copied because erasing invalidates the iterator. The index applies to the list
    // after removal: moving A to 2 in A, B, C leaves B, C, then inserts at min(2, 2), giving B, C,
    // A.
    ManagedObjectID id = *pos;
    l.erase(pos);
    l.insert(l.begin() + std::min(*index, l.size()), id);
    return;
  }
  willChange(object);
  auto& l = object.state_.relations[relationship];
  if (rel.ordered && index)
    l.insert(l.begin() + std::min(*index, l.size()), target.id_);
  else
    l.push_back(target.id_);
  if (rel.inverse->toMany) {
    ensureLoaded(target, inverse);
    auto& back = target.state_.relations[inverse];
    if (findID(back, object.id_, *this, &ManagedObjectContext::sameObject) == back.end()) {
      willChange(target);
      target.state_.relations[inverse].push_back(object.id_);
    }
  } else {
    // With a to-one inverse the target can have one owner, so it leaves the previous one. Adding a
    // member of P1 to P2 removes it from P1's list and points it at P2.
    auto& prev = target.state_.relations[inverse];
    if (!prev.empty() && !sameObject(prev[0], object.id_))
      if (auto p = objectFor(prev[0])) {
        // The previous owner's list has to be loaded, or the member would not be found in it and
        // would stay there.
        ensureLoaded(*p, relationship);
        auto& pl = p->state_.relations[relationship];
        auto pit = findID(pl, target.id_, *this, &ManagedObjectContext::sameObject);
        if (pit != pl.end()) {
          willChange(*p);
          p->state_.relations[relationship].erase(findID(p->state_.relations[relationship],
                                                         target.id_, *this,
                                                         &ManagedObjectContext::sameObject));
        }
      }
    willChange(target);
    target.state_.relations[inverse] = {object.id_};
  }
}

void ManagedObjectContext::removeToMany(ManagedObject& object, int relationship,
                                        ManagedObject& target) {
  const auto& rel = object.entity().relationship(relationship);
  ensureLoaded(object, relationship);
  auto& list = object.state_.relations[relationship];
  // A target that is not a member returns before either side is marked as changed.
  if (findID(list, target.id_, *this, &ManagedObjectContext::sameObject) == list.end()) return;
  willChange(object);
  auto& l = object.state_.relations[relationship];
  l.erase(findID(l, target.id_, *this, &ManagedObjectContext::sameObject));
  unlinkInverse(target, rel.inverse->index, object.id_);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName) {
  std::lock_guard lock(*lock_);
  const EntityDescription& e = coordinator().managedObjectModel().entityNamed(entityName);
  auto object = e.makeInstance();
  adopt(*object);
  // The flag is set directly instead of through willChange, because a new object has no saved
  // state to snapshot.
  object->inserted_ = true;
  registerObject(object);
  // This strong reference keeps the new object alive until a save even if the caller drops it, as
  // the registry holds it weakly.
  changed_.push_back(object);
  noteChange();
  return object;
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
  std::lock_guard lock(*lock_);
  if (!object) return;
  checkSameContext(*object);
  deleteLocked(*object);
}

void ManagedObjectContext::deleteLocked(ManagedObject& object) {
  if (object.deleted_) return;
  willChange(object);
  // Set after willChange, which takes no snapshot of an object already flagged, and before the
  // walk, so that cascades that form a cycle stop at the check above.
  object.deleted_ = true;
  for (const auto& rel : object.entity().relationships()) {
    if (rel.toMany) ensureLoaded(object, rel.index);
    // Iterates over a copy, because deleting a target can unlink this object and so erase from the
    // very list being walked.
    const auto related = object.state_.relations[rel.index];
    for (const auto& id : related) {
      auto target = objectFor(id);
      if (!target) continue;
      // Any rule other than Cascade just cuts the link on the other side.
      if (rel.deleteRule == DeleteRule::Cascade)
        deleteLocked(*target);
      else
        unlinkInverse(*target, rel.inverse->index, object.id_);
    }
  }
}

std::shared_ptr<ManagedObject> ManagedObjectContext::existingObject(const ManagedObjectID& id) {
  std::lock_guard lock(*lock_);
  if (!id.isValid()) throw CoreDataError("existingObject: invalid object ID");
  if (auto o = objectFor(id)) return o;
  throw CoreDataError("existingObject: no object " + id.uriRepresentation().absoluteString());
}

// --- fetching ---

namespace {

// Evaluates a predicate tree against a live object's state, so unsaved values count. The member
// pointer supplies the ID comparison that treats temporary and permanent IDs of one record as
// equal.
struct Evaluator {
  ManagedObjectContext& context;
  bool (ManagedObjectContext::*same)(const ManagedObjectID&, const ManagedObjectID&);

  bool operator()(const Node& n, const ManagedObject& o, const ObjectState& state,
                  const ManagedObjectID& self) {
    switch (n.kind) {
      case Node::Kind::True:
        return true;
      case Node::Kind::False:
        return false;
      case Node::Kind::Not:
        return !(*this)(*n.children[0], o, state, self);
      case Node::Kind::And:
        // Stops at the first failing child; with no children, And is true and Or is false.
        for (const auto& c : n.children)
          if (!(*this)(*c, o, state, self)) return false;
        return true;
      case Node::Kind::Or:
        for (const auto& c : n.children)
          if ((*this)(*c, o, state, self)) return true;
        return false;
      case Node::Kind::Comparison:
        break;
    }
    const EntityDescription& e = o.entity();
    // The left side resolves to an object ID: the object's own for Self, or the target of a to-one
    // relationship. It stays empty when that relationship is nil. A to-many key throws.
    std::optional<ManagedObjectID> subject;
    bool relation = n.lhs.kind == Operand::Kind::Self;
    if (relation) {
      subject = self;
    } else if (int a = e.attributeIndex(n.lhs.key); a >= 0) {
      return compareAttribute(n, state.attributes[a]);
    } else {
      int r = e.relationshipIndex(n.lhs.key);
      if (r < 0 || e.relationship(r).toMany)
        throw CoreDataError("predicate: " + e.name() +
                            " has no attribute or to-one relationship '" + n.lhs.key + "'");
      if (!state.relations[r].empty()) subject = state.relations[r][0];
    }
    const Operand& rhs = n.rhs;
    if (n.op == Op::In) {
      if (!subject || rhs.kind != Operand::Kind::ObjectIDList) return false;
      for (const auto& id : rhs.objectIDs)
        if ((context.*same)(*subject, id)) return true;
      return false;
    }
    bool equal = false;
    // Comparing with a nil constant asks whether the relationship is empty. A right side that is
    // neither nil nor an object ID fails for NotEqual as well as for Equal.
    if (rhs.kind == Operand::Kind::Constant && isNil(rhs.value))
      equal = !subject;
    else if (rhs.kind == Operand::Kind::ObjectID)
      equal = subject && (context.*same)(*subject, rhs.objectID);
    else
      return false;
    if (n.op == Op::Equal) return equal;
    if (n.op == Op::NotEqual) return !equal;
    return false;
  }

  static bool compareAttribute(const Node& n, const Value& v) {
    const Operand& rhs = n.rhs;
    if (n.op == Op::In) {
      // A nil attribute is in no list, even one that contains nil.
      if (isNil(v) || rhs.kind != Operand::Kind::ConstantList) return false;
      for (const auto& c : rhs.values)
        if (valuesEqual(v, c)) return true;
      return false;
    }
    if (rhs.kind != Operand::Kind::Constant) return false;
    if (n.op == Op::Equal) return valuesEqual(v, rhs.value);
    if (n.op == Op::NotEqual) return !valuesEqual(v, rhs.value);
    // Values that have no order relative to each other fail all four ordering operators, LessEqual
    // and GreaterEqual included.
    auto order = compareValues(v, rhs.value);
    switch (n.op) {
      case Op::Less:
        return order == std::partial_ordering::less;
      case Op::LessEqual:
        return order == std::partial_ordering::less || order == std::partial_ordering::equivalent;
      case Op::Greater:
        return order == std::partial_ordering::greater;
      case Op::GreaterEqual:
        return order == std::partial_ordering::greater ||
               order == std::partial_ordering::equivalent;
      default:
        return false;
    }
  }
};

// nil sorts first; values that do not compare keep their order.
int compareForSort(const Value& a, const Value& b) {
  // A nil against 5 gives -1 and two nils give 0. The caller flips the sign for descending keys,
  // which puts nil last there.
  if (isNil(a) || isNil(b)) return isNil(a) == isNil(b) ? 0 : (isNil(a) ? -1 : 1);
  auto o = compareValues(a, b);
  return o == std::partial_ordering::less ? -1 : (o == std::partial_ordering::greater ? 1 : 0);
}

}  // namespace

// Tells whether the store alone can answer a request. Entities are compared by address, so the
// match is for exactly this entity.
bool ManagedObjectContext::hasChangesFor(const EntityDescription& entity) const {
  for (const auto& o : changed_)
    if (&o->entity() == &entity) return true;
  return false;
}

// Without pending changes to the entity, the store's order and paging are used as they come. With
// them, the store's rows are filtered again, changed objects that now match are added, and sorting
// and paging are redone here.
std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::fetchLocked(
    const FetchRequest& request) {
  const EntityDescription& e = coordinator().managedObjectModel().entityNamed(request.entityName);
  for (const auto& sd : request.sortDescriptors)
    if (e.attributeIndex(sd.key) < 0)
      throw CoreDataError("sort: " + e.name() + " has no attribute '" + sd.key + "'");
  const bool pending = hasChangesFor(e);
  FetchRequest sub = request;
  // Paging must wait until unsaved changes are merged. With rows A, B, C, a limit of 2 and A
  // deleted but unsaved, a limited store fetch would leave only B, whereas the full one yields B
  // and C.
  if (pending) sub.fetchLimit = sub.fetchOffset = 0;
  std::unordered_map<ManagedObjectID, ObjectState> states;
  auto ids = store().fetchIDs(sub, &states);

  Evaluator evaluate{*this, &ManagedObjectContext::sameObject};
  auto matches = [&](const ManagedObject& o) {
    return !request.predicate || evaluate(request.predicate->root(), o, o.state_, o.id_);
  };
  std::vector<std::shared_ptr<ManagedObject>> out;
  out.reserve(ids.size());
  std::unordered_set<const ManagedObject*> seen;
  for (const auto& id : ids) {
    // A live object wins over the state the store returned, so its unsaved edits are not
    // overwritten.
    auto object = registered(id);
    if (!object) {
      auto it = states.find(id);
      object = it != states.end() ? materialize(id, std::move(it->second)) : objectFor(id);
    }
    if (!object || object->deleted_) continue;
    // The store matched the saved values; an unsaved edit may mean that the object no longer fits.
    if (pending && (object->updated_ || object->inserted_) && !matches(*object)) continue;
    if (seen.insert(object.get()).second) out.push_back(std::move(object));
  }
  if (!pending) return out;
  // Picks up what the store could not match: new objects, and edited ones that fit only with their
  // unsaved values.
  for (const auto& object : changed_)
    if (&object->entity() == &e && !object->deleted_ && !seen.count(object.get()) &&
        matches(*object)) {
      seen.insert(object.get());
      out.push_back(object);
    }
  if (!request.sortDescriptors.empty()) {
    std::vector<std::pair<int, bool>> keys;
    for (const auto& sd : request.sortDescriptors)
      keys.emplace_back(e.attributeIndex(sd.key), sd.ascending);
    // Stable, so objects with equal keys keep the order in which they were gathered.
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
      for (auto [index, ascending] : keys) {
        int c = compareForSort(a->state_.attributes[index], b->state_.attributes[index]);
        if (c != 0) return ascending ? c < 0 : c > 0;
      }
      return false;
    });
  }
  // Both ends are clamped to the result. With 6 objects, offset 4 and limit 3, begin is 4 and end
  // is min(6, 7) = 6, giving two. A limit of 0 means no limit.
  size_t begin = std::min(request.fetchOffset, out.size());
  size_t end = request.fetchLimit ? std::min(out.size(), begin + request.fetchLimit) : out.size();
  return std::vector<std::shared_ptr<ManagedObject>>(out.begin() + begin, out.begin() + end);
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::fetch(
    const FetchRequest& request) {
  std::lock_guard lock(*lock_);
  return fetchLocked(request);
}

std::vector<std::unordered_map<std::string, Value>> ManagedObjectContext::fetchDictionaries(
    const FetchRequest& request) {
  std::lock_guard lock(*lock_);
  const EntityDescription& e = coordinator().managedObjectModel().entityNamed(request.entityName);
  std::vector<int> columns;
  for (const auto& name : request.propertiesToFetch) {
    int a = e.attributeIndex(name);
    if (a < 0) throw CoreDataError("fetch: " + e.name() + " has no attribute '" + name + "'");
    columns.push_back(a);
  }
  // An empty property list selects every attribute of the entity.
  if (columns.empty())
    for (size_t i = 0; i < e.attributes().size(); ++i) columns.push_back(int(i));
  std::vector<std::unordered_map<std::string, Value>> rows;
  // Rows are cut from full objects, so they show unsaved values.
  for (const auto& o : fetchLocked(request)) {
    std::unordered_map<std::string, Value> row;
    for (int c : columns) row.emplace(e.attribute(c).name, o->state_.attributes[c]);
    rows.push_back(std::move(row));
  }
  return rows;
}

size_t ManagedObjectContext::count(const FetchRequest& request) {
  std::lock_guard lock(*lock_);
  const EntityDescription& e = coordinator().managedObjectModel().entityNamed(request.entityName);
  // The store can count without building objects; with pending changes to the entity, the merged
  // result has to be built and measured.
  if (!hasChangesFor(e)) return store().count(request);
  return fetchLocked(request).size();
}

// --- saving ---

bool ManagedObjectContext::hasChanges() const {
  std::lock_guard lock(*lock_);
  // A non-empty changed_ is not enough, because it may hold just objects that were inserted and
  // deleted again.
  for (const auto& o : changed_)
    if (effectiveChange(*o, o->inserted_, o->updated_, o->deleted_)) return true;
  return false;
}

// Integers are held as 64 bits whatever the declared type, so the narrower ranges are checked
// here: 40000 in an Integer16 attribute exceeds 32767 and throws.
void ManagedObjectContext::validate(const ManagedObject& object) const {
  const EntityDescription& e = object.entity();
  for (size_t i = 0; i < e.attributes().size(); ++i) {
    const auto& a = e.attribute(int(i));
    const Value& v = object.state_.attributes[i];
    if (isNil(v)) {
      if (!a.optional) throw ValidationError("save: " + e.name() + "." + a.name + " is required");
      continue;
    }
    int64_t lo = 0, hi = 0;
    if (a.type == AttributeType::Integer16)
      lo = INT16_MIN, hi = INT16_MAX;
    else if (a.type == AttributeType::Integer32)
      lo = INT32_MIN, hi = INT32_MAX;
    else
      continue;
    int64_t n = std::get<int64_t>(v);
    if (n < lo || n > hi)
      throw ValidationError("save: " + e.name() + "." + a.name + " = " + std::to_string(n) +
                            " is outside the range of its integer type");
  }
}

void ManagedObjectContext::save() {
  std::lock_guard lock(*lock_);
  // Entries point into the live objects' states, so those must not change until commit returns. If
  // validation or commit throws, changed_ and the flags are still intact and the save can be tried
  // again.
  ChangeSet changes;
  for (const auto& o : changed_) {
    if (o->inserted_ && o->deleted_) continue;
    if (o->deleted_) {
      changes.deleted.push_back(o->id_);
      continue;
    }
    validate(*o);
    if (o->inserted_)
      changes.inserted.push_back({o->id_, &o->state_});
    else if (o->updated_)
      changes.updated.push_back({o->id_, &o->state_, o->committed_ ? &*o->committed_ : nullptr});
  }
  // Nothing is left to send, but objects that were inserted and deleted still have to be dropped
  // and detached.
  if (changes.inserted.empty() && changes.updated.empty() && changes.deleted.empty()) {
    clearChanges();
    return;
  }
  // The result maps temporary to permanent IDs. A parent returns an empty map, so the objects keep
  // their temporary IDs and are remembered in savedInserts_, where registered() can find them by a
  // permanent ID later. This has to precede clearChanges, which resets the flags tested here.
  auto ids = store().commit(changes);
  if (parent_)
    for (const auto& o : changed_)
      if (o->inserted_ && !o->deleted_) savedInserts_.push_back(o);
  applyPermanentIDs(ids);
  clearChanges();
  noteChange();
}

void ManagedObjectContext::applyPermanentIDs(
    const std::unordered_map<ManagedObjectID, ManagedObjectID>& ids) {
  if (ids.empty()) return;
  for (const auto& [temp, perm] : ids) {
    auto it = registered_.find(temp);
    if (it == registered_.end()) continue;
    auto object = it->second.lock();
    // The old key goes even if the object has died; a live one is entered again under its
    // permanent ID.
    registered_.erase(it);
    if (!object) continue;
    object->id_ = perm;
    registered_[perm] = object;
  }
  // Any live object may refer to a newly saved one, so the lists of the whole registry are
  // rewritten, not just those of the saved objects.
  for (auto& [id, weak] : registered_)
    if (auto object = weak.lock())
      for (auto& list : object->state_.relations)
        for (auto& member : list)
          if (auto it = ids.find(member); it != ids.end()) member = it->second;
}

void ManagedObjectContext::clearChanges() {
  for (const auto& o : changed_) {
    // A deleted object leaves the context but keeps its deleted_ flag, so code still holding it
    // can tell.
    if (o->deleted_) {
      registered_.erase(o->id_);
      detach(*o);
    }
    o->inserted_ = o->updated_ = false;
    o->committed_.reset();
  }
  changed_.clear();
}

void ManagedObjectContext::rollback() {
  std::lock_guard lock(*lock_);
  if (!changed_.empty()) noteChange();
  for (const auto& o : changed_) {
    // An object that was never saved has no state to return to, so it leaves the context marked as
    // deleted.
    if (o->inserted_) {
      registered_.erase(o->id_);
      detach(*o);
      o->inserted_ = false;
      o->deleted_ = true;
      continue;
    }
    // No links need repair here: an edit marks both sides of a relationship, so both are in
    // changed_ and get their own snapshots back.
    if (o->committed_) o->state_ = std::move(*o->committed_);
    o->committed_.reset();
    o->updated_ = o->deleted_ = false;
  }
  changed_.clear();
}

void ManagedObjectContext::reset() {
  std::lock_guard lock(*lock_);
  noteChange();
  // Objects still held elsewhere survive with their current values, but belong to no context.
  // Unsaved changes are dropped, not undone.
  for (auto& [id, weak] : registered_)
    if (auto object = weak.lock()) detach(*object);
  registered_.clear();
  changed_.clear();
  savedInserts_.clear();
}

// --- as the parent of child contexts ---

std::optional<ObjectState> ManagedObjectContext::loadState(const ManagedObjectID& id) {
  std::lock_guard lock(*lock_);
  // A child sees this context's unsaved state, and an object deleted here but not yet saved is
  // reported as missing.
  if (auto o = registered(id)) {
    if (o->deleted_) return std::nullopt;
    return o->state_;
  }
  return store().loadState(canonicalID(id));
}

std::vector<ManagedObjectID> ManagedObjectContext::loadToMany(const ManagedObjectID& id,
                                                              int relationship) {
  std::lock_guard lock(*lock_);
  // Returns the live list with its unsaved edits, loading it from further up if needed.
  if (auto o = registered(id)) {
    ensureLoaded(*o, relationship);
    return o->state_.relations[relationship];
  }
  return store().loadToMany(canonicalID(id), relationship);
}

std::vector<ManagedObjectID> ManagedObjectContext::fetchIDs(
    const FetchRequest& request, std::unordered_map<ManagedObjectID, ObjectState>* states) {
  std::lock_guard lock(*lock_);
  std::vector<ManagedObjectID> ids;
  // Goes through the full fetch, so a child's results include this context's pending changes.
  // Passing the states along spares the child a separate load for each object.
  for (const auto& o : fetchLocked(request)) {
    ids.push_back(o->id_);
    if (states) states->emplace(o->id_, o->state_);
  }
  return ids;
}

// Merges a child's save as unsaved changes of this context; they go further up when this context
// is saved in turn.
std::unordered_map<ManagedObjectID, ManagedObjectID> ManagedObjectContext::commit(
    const ChangeSet& changes) {
  std::lock_guard lock(*lock_);
  // Resolve everything first, so that a missing object changes nothing.
  std::vector<std::shared_ptr<ManagedObject>> updated, deleted;
  for (const auto& entry : changes.updated) {
    auto o = objectFor(entry.id);
    if (!o || o->deleted_)
      throw CoreDataError("save: " + entry.id.uriRepresentation().absoluteString() +
                          " no longer exists");
    // Entries are added in the order of changes.updated with no gaps, since a missing one throws.
    // The merge below pairs the two by index.
    updated.push_back(std::move(o));
  }
  for (const auto& id : changes.deleted) {
    auto o = objectFor(id);
    if (!o)
      throw CoreDataError("save: " + id.uriRepresentation().absoluteString() + " no longer exists");
    deleted.push_back(std::move(o));
  }
  for (const auto& entry : changes.inserted) {
    // An ID that already has a live object here gets no second one.
    if (registered(entry.id)) continue;
    auto object = entry.id.entity().makeInstance();
    adopt(*object);
    object->id_ = entry.id;
    // Copied, because the entry points at the child's live state, which can go on changing.
    object->state_ = *entry.state;
    object->inserted_ = true;
    registerObject(object);
    changed_.push_back(object);
    noteChange();
  }
  for (size_t i = 0; i < updated.size(); ++i) {
    ManagedObject& o = *updated[i];
    const ObjectState& s = *changes.updated[i].state;
    const ObjectState* before = changes.updated[i].original;
    willChange(o);
    // Only what the child changed, so that the parent's own unsaved changes stay.
    for (size_t a = 0; a < s.attributes.size(); ++a) {
      const Value& v = s.attributes[a];
      // Without a snapshot each value counts as changed. If the child edited the title alone while
      // this context has an unsaved count of 5 against a saved 3, the child's count is 3 before
      // and after, so the 5 stays. Comparing the index first makes a change of kind, such as nil
      // to 0, count as an edit.
      if (!before || before->attributes[a].index() != v.index() ||
          !valuesEqual(before->attributes[a], v))
        o.state_.attributes[a] = v;
    }
    // A list the child has not loaded says nothing about the relationship and is skipped; a
    // changed one is taken whole. Inverses are not touched, because the child marked the other
    // side as changed and sends it too.
    for (size_t r = 0; r < s.relations.size(); ++r)
      if (s.loaded[r] &&
          (!before || !before->loaded[r] || before->relations[r] != s.relations[r])) {
        o.state_.relations[r] = s.relations[r];
        o.state_.loaded[r] = true;
      }
  }
  // Delete rules are not applied again: the child has already followed them, and its ChangeSet
  // carries the cascaded deletions and cut links.
  for (const auto& o : deleted) {
    willChange(*o);
    o->deleted_ = true;
  }
  // No permanent IDs exist yet, so the map is empty and the child's new objects keep their
  // temporary ones.
  return {};
}

}  // namespace cd
