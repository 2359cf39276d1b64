#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Binding.h"
#include "platform/swiftui/Shapes.h"

namespace sui {

enum class ScrollPhase { idle, interacting, decelerating, animating };

struct ScrollOptions {
  Axis axis = Axis::vertical;
  bool showsIndicators = true;
  EdgeInsets contentMargins;
  // Bounces only when the content is larger than the view (scrollBounceBehavior(.basedOnSize)).
  bool bounceBasedOnSize = false;
  bool paging = false;
  // scrollDisabled: the content stays put, its controls and gestures still work.
  bool scrollDisabled = false;
  // scrollPosition(id:): the id of the first child of the lazy stack in view, and where to go.
  std::optional<Binding<std::optional<std::string>>> position;
  std::function<void(ScrollPhase)> onPhaseChange;
};

// A scroll view on the kit's: content proposed the view's size across and nothing along the
// axis; lazy stacks inside it build what is near the visible part.
AnyView ScrollView(AnyView content, ScrollOptions options = {});

// Only the children near the visible part of the enclosing scroll view are built; the rest
// are estimated from those measured.
AnyView LazyVStack(std::vector<AnyView> children, std::optional<double> spacing = std::nullopt);

// The same along a horizontal scroll view: children near its visible part, centred vertically.
AnyView LazyHStack(std::vector<AnyView> children, std::optional<double> spacing = std::nullopt);

struct GridItem {
  enum class Size { fixed, flexible } size = Size::flexible;
  double value = 0;        // fixed: the width; flexible: the minimum
  double maximum = infinity;
  std::optional<double> spacing;  // after this column
  static GridItem fixed(double w) { return {Size::fixed, w}; }
  static GridItem flexible(double min = 10, double max = infinity) {
    return {Size::flexible, min, max};
  }
};

// Rows of `columns.size()` children; rows are built lazily like LazyVStack's.
AnyView LazyVGrid(std::vector<GridItem> columns, std::vector<AnyView> children,
                  std::optional<double> spacing = std::nullopt);

// ScrollViewProxy: scrolls the enclosing scroll view so that the child with the id sits at
// `anchor` of the view (the least movement that shows it, when no anchor). Unknown ids do
// nothing.
class ScrollViewProxy {
 public:
  explicit ScrollViewProxy(std::weak_ptr<Node> reader) : reader_(std::move(reader)) {}
  void scrollTo(const std::string& id, std::optional<UnitPoint> anchor = std::nullopt) const;

 private:
  std::weak_ptr<Node> reader_;
};

AnyView ScrollViewReader(std::function<AnyView(const ScrollViewProxy&)> content);

}  // namespace sui
