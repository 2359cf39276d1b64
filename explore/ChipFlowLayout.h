#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/swiftui/GeometryReader.h"

namespace mirvok {

// Flows subviews at their ideal sizes into left-aligned lines, `spacing` apart both ways; a
// subview wider than the width has a line of its own.
class ChipFlowLayout final : public sui::Layout {
 public:
  struct Row {
    std::vector<int64_t> indices;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Row&) const = default;
  };

  explicit ChipFlowLayout(double spacing) : spacing_(spacing) {}

  // The lines for subviews of the given sizes within `maxWidth` (nothing: unlimited).
  static std::vector<Row> rows(const std::vector<cg::Size>& sizes, std::optional<double> maxWidth,
                               double spacing);
  // The proposed width (the widest line without one) by the lines' height.
  static cg::Size size(const std::vector<cg::Size>& sizes, std::optional<double> proposedWidth,
                       double spacing);

  cg::Size sizeThatFits(const sui::ProposedViewSize& proposal,
                        const std::vector<sui::LayoutSubview>& subviews) const override;
  void placeSubviews(const cg::Rect& bounds, const sui::ProposedViewSize& proposal,
                     const std::vector<sui::LayoutSubview>& subviews) const override;

 private:
  double spacing_;
};

}  // namespace mirvok
