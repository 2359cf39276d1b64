#pragma once

#include <cstdint>
#include <string>

#include <functional>

#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/ScrollView.h"

namespace mirvok {

// The hero's page marks: 6-point dots, the current one a 24-point track whose white bar fills
// over `duration` while running. The fill starts again whenever `cycle` or `isRunning` changes.
struct HeroPageIndicator {
  int64_t count = 0;
  int64_t selected = 0;
  double duration = 5;
  std::string cycle;
  bool isRunning = false;

  sui::AnyView body(sui::Context& ctx) const;
};

// The scroll phases of the hero's pages as a drag flag: interacting and decelerating count as
// dragging; the end of a drag runs `onDragEnded`.
struct HeroScrollPhaseTracker {
  std::function<bool()> isDragging;
  std::function<void(bool)> setDragging;
  std::function<void()> onDragEnded;
  void phaseChanged(sui::ScrollPhase phase) const;
};

}  // namespace mirvok
