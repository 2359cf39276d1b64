/*
 * Computes a masonry grid in one pass and serves queries from the result. prepare() empties the
 * cache and calls buildLayout(), which asks the delegate for each item's height and stores frames,
 * column width and content size. layoutAttributesForElements() then only filters those frames.
 */
#include "ui/PinterestLayout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/CollectionView.h"

namespace mirvok {

void PinterestLayout::setColumnsCount(int64_t count) {
  if (count < 1)
    throw fnd::Error("PinterestLayout: the column count must be at least 1, not " +
                     std::to_string(count));
  columnsCount_ = count;
}

void PinterestLayout::prepare() {
  ui::CollectionViewLayout::prepare();
  // buildLayout() appends, so old frames would otherwise stay beside the new ones.
  cachedAttributes_.clear();
  buildLayout();
}

void PinterestLayout::buildLayout() {
  ui::CollectionView* view = collectionView();
  auto source = delegate.lock();
  // The cache is already empty here, while width_ and contentSize_ keep their earlier values.
  if (!view || !source) return;
  const double viewWidth = view->frame().width();
  contentSize_.width = viewWidth;
  const int64_t n = columnsCount_;
  width_ = (viewWidth - 2 * contentPadding.horizontal - double(n - 1) * cellsPadding.horizontal) /
           double(n);
  // Holds, per column, the y at which its next item starts.
  std::vector<double> heights(size_t(n), contentPadding.vertical);
  const int64_t sections = view->numberOfSections();
  for (int64_t section = 0; section < sections; ++section) {
    const int64_t items = view->numberOfItems(section);
    for (int64_t item = 0; item < items; ++item) {
      const ui::IndexPath ip{section, item};
      const double h = source->itemSize(ip).height;
      // min_element returns the first of equal minima, hence the leftmost column.
      const size_t c = size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
      auto attributes = std::make_shared<ui::CollectionViewLayoutAttributes>();
      attributes->indexPath = ip;
      attributes->frame = cg::Rect(
          contentPadding.horizontal + double(c) * (width_ + cellsPadding.horizontal), heights[c],
          width_, h);
      cachedAttributes_.push_back(std::move(attributes));
      heights[c] += h + cellsPadding.vertical;
    }
    // Levelling all columns makes the next section start below the tallest one.
    if (items > 0) std::fill(heights.begin(), heights.end(), *std::max_element(heights.begin(), heights.end()));
  }
  // The tallest column ends with the gap added after its last item, which is taken off again.
  contentSize_.height =
      *std::max_element(heights.begin(), heights.end()) + contentPadding.vertical - cellsPadding.vertical;
}

ui::LayoutAttributesList PinterestLayout::layoutAttributesForElements(const cg::Rect& rect) const {
  ui::LayoutAttributesList out;
  for (const auto& a : cachedAttributes_)
    if (a->frame.intersects(rect)) out.push_back(a);
  return out;
}

}  // namespace mirvok
