#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/video/VideoEditScreenRules.h"
#include "platform/graphics/Image.h"
#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Binding.h"

namespace sui {
class Context;
}

namespace mirvok {

// The Trim tool's panel: the frames of the whole video with a start and an end handle, the
// start, kept length and end times with one-frame steps, and the cross and check.
struct TrimOverlayView {
  sui::Binding<double> trimStart, trimEnd;
  sui::Binding<bool> isHandleDragging;
  double duration = 0, playbackTime = 0, frameRate = 30;
  std::vector<cg::ImageRef> thumbnails;
  std::function<void()> onClose, onDone;
  double minDuration = VideoEditScreenRules::kTrimMinDuration;
  double stripHeight = 56, handleWidth = 12, playheadWidth = 2, horizontalInset = 20;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
