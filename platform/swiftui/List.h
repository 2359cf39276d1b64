#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/swiftui/AnyView.h"

namespace sui {

struct ListRow {
  std::string id;
  AnyView content;
  std::optional<ui::Color> background;  // listRowBackground
  EdgeInsets insets{11, 20, 11, 20};    // listRowInsets
  bool moveDisabled = false;
};

struct ListOptions {
  bool editing = false;  // EditMode.active: rows show drag handles
  // onMove: the row at `from` goes before the row that was at `to` (rows.size() for the end).
  std::function<void(size_t from, size_t to)> onMove;
  std::function<AnyView()> dragHandle;  // the handle's image; three bars by default
  bool hidesDragHandles = false;
  std::function<void(size_t)> onLift;  // a row was picked up
  bool separators = true;
};

// Rows in a scroll view; in edit mode each movable row has a handle that drags it.
AnyView List(std::vector<ListRow> rows, ListOptions options = {});

}  // namespace sui
