#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coredata/EntityDescription.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/coredata/ObjectStore.h"
#include "platform/coredata/Value.h"

namespace cd {

class ManagedObjectContext;

// One record: typed attributes and relationships addressed by key. Lives in one context (or in
// none: made from its entity alone, it holds the model's defaults and is never saved). Changing a
// relationship keeps its inverse in step. An unknown key or a value of the wrong kind throws
// CoreDataError.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
 public:
  // An object in no context, with the model's default values.
  explicit ManagedObject(const EntityDescription& entity);
  ManagedObject(const ManagedObject&) = delete;
  ManagedObject& operator=(const ManagedObject&) = delete;
  virtual ~ManagedObject() = default;

  const EntityDescription& entity() const { return *entity_; }
  ManagedObjectID objectID() const;
  std::shared_ptr<ManagedObjectContext> managedObjectContext() const;
  bool isInserted() const;
  bool isUpdated() const;
  bool isDeleted() const;

  Value value(std::string_view key) const;
  void setValue(std::string_view key, Value value);

  // Typed reads; a nil scalar reads as 0 or false.
  float floatValue(std::string_view key) const;
  double doubleValue(std::string_view key) const;
  int64_t integerValue(std::string_view key) const;
  bool boolValue(std::string_view key) const;
  std::optional<std::string> stringValue(std::string_view key) const;
  std::optional<fnd::Date> dateValue(std::string_view key) const;
  std::optional<Bytes> dataValue(std::string_view key) const;
  std::optional<fnd::UUID> uuidValue(std::string_view key) const;

  void setFloat(std::string_view key, float v) { setValue(key, Value(double(v))); }
  void setDouble(std::string_view key, double v) { setValue(key, Value(v)); }
  void setInteger(std::string_view key, int64_t v) { setValue(key, Value(v)); }
  void setBool(std::string_view key, bool v) { setValue(key, Value(v)); }
  void setString(std::string_view key, const std::optional<std::string>& v);
  void setDate(std::string_view key, const std::optional<fnd::Date>& v);
  void setData(std::string_view key, const std::optional<Bytes>& v);
  void setUuid(std::string_view key, const std::optional<fnd::UUID>& v);

  // To-one relationship: the related object or nullptr.
  std::shared_ptr<ManagedObject> object(std::string_view key) const;
  void setObject(std::string_view key, const std::shared_ptr<ManagedObject>& target);

  // To-many relationship, in its order (ordered) or in a stable order (unordered).
  std::vector<std::shared_ptr<ManagedObject>> objects(std::string_view key) const;
  template <class T>
  std::shared_ptr<T> objectAs(std::string_view key) const {
    return std::dynamic_pointer_cast<T>(object(key));
  }
  // The members that are instances of T.
  template <class T>
  std::vector<std::shared_ptr<T>> objectsAs(std::string_view key) const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : objects(key))
      if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(std::move(t));
    return out;
  }
  size_t objectCount(std::string_view key) const;
  // Adds at the end (or at `index` of an ordered relationship); moves an ordered member that is
  // already there.
  void addObject(std::string_view key, const std::shared_ptr<ManagedObject>& target);
  void insertObject(std::string_view key, const std::shared_ptr<ManagedObject>& target,
                    size_t index);
  void removeObject(std::string_view key, const std::shared_ptr<ManagedObject>& target);

 private:
  friend class ManagedObjectContext;

  int attributeIndexOrThrow(std::string_view key) const;
  int relationshipIndexOrThrow(std::string_view key, bool toMany) const;
  std::shared_ptr<ManagedObjectContext> contextOrThrow() const;

  const EntityDescription* entity_;
  std::shared_ptr<std::recursive_mutex> lock_;
  std::weak_ptr<ManagedObjectContext> context_;
  ManagedObjectID id_;
  ObjectState state_;
  std::optional<ObjectState> committed_;  // the state before the first unsaved change
  bool inserted_ = false;
  bool updated_ = false;
  bool deleted_ = false;
};

}  // namespace cd
