/*
 * Builds an entity's attribute and relationship lists, finds their members by name and creates
 * instances. A member's position in its list is the index used to address it, so declaration order
 * matters.
 */
#include "platform/coredata/EntityDescription.h"

#include <cassert>

#include "platform/coredata/ManagedObject.h"

namespace cd {

std::vector<std::string> EntityDescription::attributeNames() const {
  std::vector<std::string> names;
  names.reserve(attributes_.size());
  for (const auto& a : attributes_) names.push_back(a.name);
  return names;
}

// Uses the name map once it is filled. Until then, while the entity is being built, it scans the
// list, and the first match wins.
int EntityDescription::attributeIndex(std::string_view name) const {
  if (!attributeIndexes_.empty() || attributes_.empty()) {
    auto it = attributeIndexes_.find(name);
    return it == attributeIndexes_.end() ? -1 : it->second;
  }
  for (size_t i = 0; i < attributes_.size(); ++i)
    if (attributes_[i].name == name) return static_cast<int>(i);
  return -1;
}

int EntityDescription::relationshipIndex(std::string_view name) const {
  if (!relationshipIndexes_.empty() || relationships_.empty()) {
    auto it = relationshipIndexes_.find(name);
    return it == relationshipIndexes_.end() ? -1 : it->second;
  }
  for (size_t i = 0; i < relationships_.size(); ++i)
    if (relationships_[i].name == name) return static_cast<int>(i);
  return -1;
}

EntityDescription& EntityDescription::addAttribute(AttributeDescription attribute) {
  attributes_.push_back(std::move(attribute));
  return *this;
}

// Sets index to the list position, replacing what the caller gave. Appending can move the
// elements, so pointers to relationships, such as `inverse`, must be taken after the last one is
// added.
EntityDescription& EntityDescription::addRelationship(RelationshipDescription relationship) {
  relationship.index = static_cast<int>(relationships_.size());
  relationships_.push_back(std::move(relationship));
  return *this;
}

EntityDescription& EntityDescription::setInstanceFactory(InstanceFactory factory) {
  factory_ = std::move(factory);
  return *this;
}

// Without a factory the instance is a plain ManagedObject.
std::shared_ptr<ManagedObject> EntityDescription::makeInstance() const {
  if (factory_) return factory_(*this);
  return std::make_shared<ManagedObject>(*this);
}

}  // namespace cd
