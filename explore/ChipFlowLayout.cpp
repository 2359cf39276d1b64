/*
 * Breaks subviews into lines with one greedy left-to-right pass that measuring and placing share,
 * so the reported height matches the placed lines as long as the bounds keep the proposed width.
 */
#include "explore/ChipFlowLayout.h"

#include <algorithm>

namespace mirvok {
namespace {

std::vector<cg::Size> idealSizes(const std::vector<sui::LayoutSubview>& subviews) {
  std::vector<cg::Size> out;
  out.reserve(subviews.size());
  for (const auto& s : subviews) out.push_back(s.sizeThatFits(sui::ProposedViewSize::unspecified()));
  return out;
}

}  // namespace

std::vector<ChipFlowLayout::Row> ChipFlowLayout::rows(const std::vector<cg::Size>& sizes,
                                                      std::optional<double> maxWidth,
                                                      double spacing) {
  std::vector<Row> out;
  Row line;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const cg::Size s = sizes[i];
    // Spacing counts between items, not before the first. With widths 60, 50 and 40, spacing 8 and
    // a limit of 120, the line grows to 60, then 118; the third item would make 166, so it starts
    // a new line.
    const double candidate = line.indices.empty() ? s.width : line.width + spacing + s.width;
    // An empty line takes its item whatever the width, so an oversized subview still gets placed
    // and no empty row is emitted.
    if (line.indices.empty() || !maxWidth || candidate <= *maxWidth) {
      line.indices.push_back(int64_t(i));
      line.width = candidate;
      line.height = std::max(line.height, s.height);
      continue;
    }
    const double nextY = line.y + line.height + spacing;
    out.push_back(line);
    line = Row{{int64_t(i)}, nextY, s.width, s.height};
  }
  if (!line.indices.empty()) out.push_back(line);
  return out;
}

cg::Size ChipFlowLayout::size(const std::vector<cg::Size>& sizes,
                              std::optional<double> proposedWidth, double spacing) {
  const auto lines = rows(sizes, proposedWidth, spacing);
  const double height = lines.empty() ? 0 : lines.back().y + lines.back().height;
  // A proposed width is returned as it is, even when the lines are narrower or one item is wider.
  if (proposedWidth) return {*proposedWidth, height};
  double widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.width);
  return {widest, height};
}

cg::Size ChipFlowLayout::sizeThatFits(const sui::ProposedViewSize& proposal,
                                      const std::vector<sui::LayoutSubview>& subviews) const {
  return size(idealSizes(subviews), proposal.width, spacing_);
}

void ChipFlowLayout::placeSubviews(const cg::Rect& bounds, const sui::ProposedViewSize&,
                                   const std::vector<sui::LayoutSubview>& subviews) const {
  const auto sizes = idealSizes(subviews);
  for (const auto& line : rows(sizes, bounds.width(), spacing_)) {
    double x = bounds.minX();
    for (const int64_t i : line.indices) {
      subviews[size_t(i)].place({x, bounds.minY() + line.y}, sui::ProposedViewSize::unspecified());
      x += sizes[size_t(i)].width + spacing_;
    }
  }
}

}  // namespace mirvok
