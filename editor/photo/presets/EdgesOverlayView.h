#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/swiftui/Binding.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Color.h"
#include "render/video/FrameOverlay.h"

namespace mirvok {

class VideoEditState;

// The overlays a picker of `category` offers, in catalogue order.
std::vector<FrameOverlay> edgesOverlays(FrameOverlayCategory category);
// The slider's label: "INSET" for frames, except "INTENSITY" while overlay 7 is chosen there;
// "INTENSITY" for the other families.
std::string edgesSliderLabel(FrameOverlayCategory category, int64_t selectedID);
// The amount as a whole percentage, halves away from zero: 0.126 reads "13%".
std::string edgesPercentText(float intensity);

// The colours of one overlay cell.
struct EdgesCellColors {
  ui::Color background, text, border;
};
EdgesCellColors edgesCellColors(bool isSelected, sui::ColorScheme scheme);

// One overlay of the strip: its name in a 92 × 24 box with its border lines; the trailing line
// only on the last cell, as neighbours share theirs.
struct EdgesTextureCellView {
  std::string name;
  bool isLast = false;
  bool isSelected = false;

  static constexpr double kWidth = 92, kHeight = 24;
  sui::AnyView body(sui::Context& ctx) const;
};

// The bottom panel that picks one overlay of a family and its amount; it holds no state, both
// live in the caller's edit state through the bindings.
struct EdgesOverlayView {
  FrameOverlayCategory category = FrameOverlayCategory::frames;
  std::string title;
  float defaultIntensity = 1;
  sui::Binding<float> intensity;
  sui::Binding<int64_t> selectedID;
  std::function<void()> onClose;
  std::function<void()> onDone;

  static constexpr double kStripHeight = 60;
  // The slider row and slider are drawn this faint, and the slider ignores touches, while no
  // overlay is chosen.
  static constexpr double kDimmedOpacity = 0.3;
  sui::AnyView body(sui::Context& ctx) const;
};

// The video editor's panel of a family, bound to its edit state: "Edge Texture" (default 1.0,
// the edge inset and frame), "Archive Texture", "Distortion Texture", "Display Texture"
// (default 0.5, their intensity and overlay).
EdgesOverlayView makeEdgesOverlayView(FrameOverlayCategory category,
                                      const std::shared_ptr<VideoEditState>& state,
                                      std::function<void()> onClose, std::function<void()> onDone);

}  // namespace mirvok
