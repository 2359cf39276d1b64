#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coredata/EntityDescription.h"

namespace cd {

// A set of entities. Built once (addEntity, then finish), then shared read-only.
class ManagedObjectModel {
 public:
  // version grows with each change of the model; a store records the version it was written with.
  explicit ManagedObjectModel(int version = 1) : version_(version) {}
  ManagedObjectModel(const ManagedObjectModel&) = delete;
  ManagedObjectModel& operator=(const ManagedObjectModel&) = delete;

  int version() const { return version_; }

  EntityDescription& addEntity(std::string name);
  // Resolves destinations and inverses; throws CoreDataError on an inconsistent model.
  void finish();

  const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
  // nullptr for an unknown name.
  const EntityDescription* entity(std::string_view name) const;
  // Throws CoreDataError for an unknown name.
  const EntityDescription& entityNamed(std::string_view name) const;

 private:
  int version_;
  bool finished_ = false;
  std::vector<std::unique_ptr<EntityDescription>> entities_;
};

}  // namespace cd
