#pragma once

#include <memory>

#include "platform/swiftui/SwiftUI.h"

namespace mirvok {

class VideoEditState;
class VideoEditorScreenState;

// The TOOLS and EFFECTS row: the list of the active tab, each cell opening its tool. It scrolls
// back to its first entry on a tab change and follows reselection, selection and focus
// requests while its tab is shown. Cells are "videoTool.<id>".
struct VideoToolStripView {
  std::shared_ptr<VideoEditState> state;
  std::shared_ptr<VideoEditorScreenState> screen;

  static constexpr double kHeight = 120;
  sui::AnyView body(sui::Context& ctx) const;
};

// The TEXTURES row of the four overlay categories, each opening its picker; it reacts like the
// tool row while the textures tab is shown. Cells are "videoTexture.<id>".
struct VideoTextureStripView {
  std::shared_ptr<VideoEditState> state;
  std::shared_ptr<VideoEditorScreenState> screen;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
