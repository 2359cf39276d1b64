/*
 * Builds temporary and permanent object IDs, writes them as URIs and hashes them. A primary key of
 * zero marks an ID as temporary.
 */
#include "platform/coredata/ManagedObjectID.h"

#include <atomic>

#include "platform/coredata/EntityDescription.h"

namespace cd {

// The counter is shared by all entities and contexts in the process, and its atomic step keeps
// threads from drawing the same number.
ManagedObjectID ManagedObjectID::makeTemporary(const EntityDescription& entity) {
  static std::atomic<uint64_t> next{1};
  ManagedObjectID id;
  id.entity_ = &entity;
  id.temporaryNumber_ = next.fetch_add(1);
  return id;
}

// The key must not be 0, or the result would pass for a temporary ID.
ManagedObjectID ManagedObjectID::makePermanent(const EntityDescription& entity,
                                               std::string storeIdentifier, int64_t primaryKey) {
  ManagedObjectID id;
  id.entity_ = &entity;
  id.storeIdentifier_ = std::move(storeIdentifier);
  id.primaryKey_ = primaryKey;
  return id;
}

fnd::URL ManagedObjectID::uriRepresentation() const {
  std::string text = "x-coredata:///invalid";
  if (entity_ && isTemporaryID())
    text = "x-coredata:///" + entity_->name() + "/t" + std::to_string(temporaryNumber_);
  else if (entity_)
    text = "x-coredata://" + storeIdentifier_ + "/" + entity_->name() + "/p" +
           std::to_string(primaryKey_);
  // Entity names and store identifiers are plain identifiers, so the text always parses.
  return *fnd::URL::fromString(text);
}

// Leaves out the store identifier: equal IDs still hash alike, and equal keys from two stores
// merely collide until `==` separates them.
size_t ManagedObjectID::hash() const {
  size_t h = std::hash<const void*>()(entity_);
  h ^= std::hash<int64_t>()(primaryKey_) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= std::hash<uint64_t>()(temporaryNumber_) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

}  // namespace cd
