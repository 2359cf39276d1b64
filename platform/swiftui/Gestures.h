#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/GeometryReader.h"

namespace sui {

struct DragValue {
  cg::Point location, startLocation;
  cg::Vector translation;
};

// DragGesture(minimumDistance:coordinateSpace:) with its changed and ended actions; the kit's
// pan starts after 10 points, so shorter minimum distances count as 10.
struct DragGesture {
  double minimumDistance = 10;
  CoordinateSpace coordinateSpace = CoordinateSpace::local();
  std::function<void(const DragValue&)> onChanged;
  std::function<void(const DragValue&)> onEnded;
};

// LongPressGesture(minimumDuration:) ending with its action.
struct LongPressGesture {
  double minimumDuration = 0.5;
  std::function<void()> onEnded;
};

AnyView gesture(const AnyView& view, DragGesture drag);
// Recognised alongside the view's other gestures.
AnyView simultaneousGesture(const AnyView& view, LongPressGesture press);

}  // namespace sui
