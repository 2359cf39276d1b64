#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/coredata/Value.h"

namespace cd {

class ManagedObject;
class ManagedObjectModel;

enum class AttributeType {
  Integer16,
  Integer32,
  Integer64,
  Float,
  Double,
  Boolean,
  String,
  Date,
  Binary,
  UUID,
  URI,
  // A property-list dictionary, held encoded as bytes.
  Transformable,
};

struct AttributeDescription {
  std::string name;
  AttributeType type = AttributeType::String;
  // The value a new object starts with (nil: none). Scalars without one start at zero.
  Value defaultValue;
  bool optional = true;
  // No two rows of the entity may hold the same value.
  bool unique = false;
  // Kept in a store index, for attributes that fetches filter or sort by.
  bool indexed = false;
};

enum class DeleteRule { Nullify, Cascade };

struct RelationshipDescription {
  std::string name;
  std::string destinationEntityName;
  std::string inverseName;
  bool toMany = false;
  bool ordered = false;
  DeleteRule deleteRule = DeleteRule::Nullify;

  // Resolved when the model is finished.
  const class EntityDescription* destination = nullptr;
  const RelationshipDescription* inverse = nullptr;
  int index = -1;
};

// One entity of a model: its typed attributes and its relationships with their inverses.
class EntityDescription {
 public:
  using InstanceFactory = std::function<std::shared_ptr<ManagedObject>(const EntityDescription&)>;

  explicit EntityDescription(std::string name) : name_(std::move(name)) {}
  EntityDescription(const EntityDescription&) = delete;
  EntityDescription& operator=(const EntityDescription&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<AttributeDescription>& attributes() const { return attributes_; }
  const std::vector<RelationshipDescription>& relationships() const { return relationships_; }
  // Attribute names in declaration order.
  std::vector<std::string> attributeNames() const;

  // -1 when the entity has no such attribute or relationship.
  int attributeIndex(std::string_view name) const;
  int relationshipIndex(std::string_view name) const;
  const AttributeDescription& attribute(int index) const { return attributes_[index]; }
  const RelationshipDescription& relationship(int index) const { return relationships_[index]; }

  // Only while the model is being built.
  EntityDescription& addAttribute(AttributeDescription attribute);
  EntityDescription& addRelationship(RelationshipDescription relationship);
  // Makes the instances of this entity (the entity's class); the base class when unset.
  EntityDescription& setInstanceFactory(InstanceFactory factory);

  std::shared_ptr<ManagedObject> makeInstance() const;

 private:
  friend class ManagedObjectModel;
  std::string name_;
  std::vector<AttributeDescription> attributes_;
  std::vector<RelationshipDescription> relationships_;
  InstanceFactory factory_;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, int, KeyHash, std::equal_to<>> attributeIndexes_;
  std::unordered_map<std::string, int, KeyHash, std::equal_to<>> relationshipIndexes_;
};

}  // namespace cd
