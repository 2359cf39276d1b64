#pragma once

#include <memory>
#include <string>

namespace ph {

// PHObject: what the library holds, named by a local identifier that stays the same across
// launches.
class Object {
 public:
  virtual ~Object() = default;
  const std::string& localIdentifier() const { return localIdentifier_; }

 protected:
  explicit Object(std::string localIdentifier) : localIdentifier_(std::move(localIdentifier)) {}

 private:
  std::string localIdentifier_;
};

// PHObjectPlaceholder: an asset or album a change block is creating; its identifier is the
// object's once the change is done.
class ObjectPlaceholder final : public Object {
 public:
  static std::shared_ptr<const ObjectPlaceholder> make(std::string localIdentifier) {
    return std::shared_ptr<const ObjectPlaceholder>(
        new ObjectPlaceholder(std::move(localIdentifier)));
  }

 private:
  explicit ObjectPlaceholder(std::string id) : Object(std::move(id)) {}
};

}  // namespace ph
