#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/URL.h"

namespace cd {

class EntityDescription;

// Identifies one object of a store: temporary (made in memory, not yet saved) or permanent (the
// row's primary key in the store with the given identifier). Compared and hashed by value.
class ManagedObjectID {
 public:
  ManagedObjectID() = default;
  static ManagedObjectID makeTemporary(const EntityDescription& entity);
  static ManagedObjectID makePermanent(const EntityDescription& entity, std::string storeIdentifier,
                                       int64_t primaryKey);

  bool isValid() const { return entity_ != nullptr; }
  bool isTemporaryID() const { return primaryKey_ == 0; }
  const EntityDescription& entity() const { return *entity_; }
  int64_t primaryKey() const { return primaryKey_; }
  const std::string& storeIdentifier() const { return storeIdentifier_; }

  // "x-coredata://<store UUID>/<Entity>/p<n>" for a permanent ID; temporary IDs use
  // "x-coredata:///<Entity>/t<n>". A permanent URI stays the same across launches.
  fnd::URL uriRepresentation() const;

  bool operator==(const ManagedObjectID& o) const {
    return entity_ == o.entity_ && primaryKey_ == o.primaryKey_ &&
           temporaryNumber_ == o.temporaryNumber_ && storeIdentifier_ == o.storeIdentifier_;
  }
  size_t hash() const;

 private:
  const EntityDescription* entity_ = nullptr;
  std::string storeIdentifier_;
  int64_t primaryKey_ = 0;
  uint64_t temporaryNumber_ = 0;
};

}  // namespace cd

template <>
struct std::hash<cd::ManagedObjectID> {
  size_t operator()(const cd::ManagedObjectID& id) const { return id.hash(); }
};
