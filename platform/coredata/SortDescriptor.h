#pragma once

#include <string>

namespace cd {

// Orders fetched objects by one attribute; nil sorts before every value.
struct SortDescriptor {
  SortDescriptor(std::string key, bool ascending) : key(std::move(key)), ascending(ascending) {}
  std::string key;
  bool ascending = true;
};

}  // namespace cd
