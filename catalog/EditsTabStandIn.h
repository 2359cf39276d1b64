#pragma once

#include <memory>

#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsHost;

// The EDITS tab until the edit pages and tabs land: one strip of the host's first tab row and
// further edits, with their thumbnails; a tap applies the edit through the host.
sui::AnyView EditsTabStandInView(std::shared_ptr<EditsHost> host, bool applyOnly);

}  // namespace mirvok
