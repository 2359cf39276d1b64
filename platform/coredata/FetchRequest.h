#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/Predicate.h"
#include "platform/coredata/SortDescriptor.h"

namespace cd {

// What to fetch: an entity by name, an optional filter, an order, and a window (offset, limit).
struct FetchRequest {
  FetchRequest() = default;
  explicit FetchRequest(std::string entityName) : entityName(std::move(entityName)) {}

  std::string entityName;
  std::optional<Predicate> predicate;
  std::vector<SortDescriptor> sortDescriptors;
  size_t fetchLimit = 0;  // 0: no limit
  size_t fetchOffset = 0;
  // For fetchDictionaries: the attributes each row holds (all when empty).
  std::vector<std::string> propertiesToFetch;
};

}  // namespace cd
