#pragma once

#include "platform/swiftui/AnyView.h"

namespace sui {
class Context;
}

namespace mirvok {

// "Manage storage": the space the documents take, sorted, with a confirmed delete per row and
// the press-and-hold preview over the list.
struct ManageStorageView {
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
