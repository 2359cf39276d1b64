#pragma once

#include <compare>
#include <cstdint>

namespace ui {

// An item (or row) in a section.
struct IndexPath {
  int64_t section = 0;
  int64_t item = 0;
  int64_t row() const { return item; }
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui
