#pragma once

#include <functional>
#include <memory>

#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsHost;

// Where the hosts' screens get the EDITS tab for a host: the edits tabs install its maker at
// launch; until then a host shows no tab. `applyOnly` leaves out the menus and the explore entry.
class EditsTabViewing {
 public:
  using Maker = std::function<sui::AnyView(std::shared_ptr<EditsHost> host, bool applyOnly)>;
  static void install(Maker maker);
  static sui::AnyView make(std::shared_ptr<EditsHost> host, bool applyOnly);
};

}  // namespace mirvok
