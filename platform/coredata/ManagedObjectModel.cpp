/*
 * Builds a linked entity graph in two steps: entities are added by name, then finish checks the
 * names, numbers the attributes and relationships, and ties each relationship to its destination
 * and inverse. The links are raw pointers into the entities, so their relationship lists must not
 * change once finish has run.
 */
#include "platform/coredata/ManagedObjectModel.h"

#include <set>

#include "platform/coredata/CoreDataError.h"

namespace cd {
namespace {

// The Z_ prefix is kept for the store's own tables and columns, such as Z_PK and Z_METADATA.
bool reservedName(const std::string& name) { return name.rfind("Z_", 0) == 0 || name.empty(); }

}  // namespace

EntityDescription& ManagedObjectModel::addEntity(std::string name) {
  entities_.push_back(std::make_unique<EntityDescription>(std::move(name)));
  return *entities_.back();
}

void ManagedObjectModel::finish() {
  if (finished_) return;
  std::set<std::string> entityNames;
  for (auto& e : entities_) {
    if (reservedName(e->name()) || !entityNames.insert(e->name()).second)
      throw CoreDataError("model: bad or duplicate entity name '" + e->name() + "'");
    // One set covers attributes and relationships, because predicates look both up by the same
    // key.
    std::set<std::string> keys;
    for (auto& a : e->attributes_)
      if (reservedName(a.name) || !keys.insert(a.name).second)
        throw CoreDataError("model: bad or duplicate key '" + a.name + "' in " + e->name());
    for (auto& r : e->relationships_)
      if (reservedName(r.name) || !keys.insert(r.name).second)
        throw CoreDataError("model: bad or duplicate key '" + r.name + "' in " + e->name());
  }
  // The indexes of all entities are filled before any linking, since an inverse may sit on an
  // entity later in the list.
  for (auto& e : entities_) {
    for (size_t i = 0; i < e->attributes_.size(); ++i)
      e->attributeIndexes_[e->attributes_[i].name] = int(i);
    for (size_t i = 0; i < e->relationships_.size(); ++i)
      e->relationshipIndexes_[e->relationships_[i].name] = int(i);
  }
  for (auto& e : entities_) {
    for (auto& r : e->relationships_) {
      r.destination = entity(r.destinationEntityName);
      if (!r.destination)
        throw CoreDataError("model: relationship " + e->name() + "." + r.name +
                            " names unknown entity '" + r.destinationEntityName + "'");
      int inv = r.destination->relationshipIndex(r.inverseName);
      if (inv < 0)
        throw CoreDataError("model: relationship " + e->name() + "." + r.name +
                            " has no inverse '" + r.inverseName + "'");
      r.inverse = &r.destination->relationships_[inv];
      // Both sides must name each other: if Photo.album has the inverse photos on Album, then
      // Album.photos needs the inverse album and the destination Photo.
      if (r.inverse->inverseName != r.name || r.inverse->destinationEntityName != e->name())
        throw CoreDataError("model: inverse of " + e->name() + "." + r.name + " does not match");
      if (r.ordered && !r.toMany)
        throw CoreDataError("model: to-one relationship " + r.name + " cannot be ordered");
    }
  }
  finished_ = true;
}

const EntityDescription* ManagedObjectModel::entity(std::string_view name) const {
  for (auto& e : entities_)
    if (e->name() == name) return e.get();
  return nullptr;
}

const EntityDescription& ManagedObjectModel::entityNamed(std::string_view name) const {
  if (auto e = entity(name)) return *e;
  throw CoreDataError("unknown entity '" + std::string(name) + "'");
}

}  // namespace cd
