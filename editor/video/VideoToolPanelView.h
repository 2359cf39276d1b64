#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/swiftui/SwiftUI.h"

namespace mirvok {

class VideoEditState;

// The panel of the slider slot for a tool id: a one- or two-slider panel, HSL or colour tone,
// with Close and Done of the edit state; nothing for another id.
sui::AnyView videoToolPanel(const std::shared_ptr<VideoEditState>& state, const std::string& toolId,
                            const std::function<void(const std::string&)>& onOpenToolDetails);

// The video editor's tool panels in the bottom area, above the tab area and the look intensity
// panel, in stacking order: grain, chromatic, the slider slot, the trim bar (made by
// `trimPanel` while trim is open), then the Edge, Archive, Distortion and Display pickers.
// Each open panel shows, entering and leaving without an animation of its own. The view is a
// group: its panels join the bottom-aligned stack it is placed in.
struct VideoToolPanelView {
  std::shared_ptr<VideoEditState> state;
  std::function<void(const std::string&)> onOpenToolDetails;
  std::function<sui::AnyView()> trimPanel;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
