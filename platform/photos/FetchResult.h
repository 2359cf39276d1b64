#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ph {

// PHFetchOptions: a predicate in the platform's format language. Only comparisons the library
// supports are accepted ("title = %@"); any other format makes the fetch throw fnd::Error.
struct FetchOptions {
  std::string predicateFormat;
  std::vector<std::string> predicateArguments;

  static FetchOptions withPredicate(std::string format, std::vector<std::string> arguments) {
    return FetchOptions{std::move(format), std::move(arguments)};
  }
};

// PHFetchResult: the objects a fetch found, in order.
template <class T>
class FetchResult {
 public:
  using Ref = std::shared_ptr<const T>;
  FetchResult() = default;
  explicit FetchResult(std::vector<Ref> objects) : objects_(std::move(objects)) {}

  size_t count() const { return objects_.size(); }
  Ref firstObject() const { return objects_.empty() ? nullptr : objects_.front(); }
  const Ref& objectAtIndex(size_t index) const { return objects_.at(index); }
  typename std::vector<Ref>::const_iterator begin() const { return objects_.begin(); }
  typename std::vector<Ref>::const_iterator end() const { return objects_.end(); }

 private:
  std::vector<Ref> objects_;
};

}  // namespace ph
