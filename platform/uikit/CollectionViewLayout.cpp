/*
 * Implements the generic layout lookups and a flow layout that packs items into lines across the
 * scrolling axis. prepare() does all the geometry in one pass, asking the collection view for
 * counts and its delegate for sizes, and stores the attributes and content size. The queries
 * afterwards only read those stored results, so they are meaningful only after prepare() has run
 * for the current data and bounds.
 */
#include "platform/uikit/CollectionViewLayout.h"

#include <algorithm>

#include "platform/uikit/CollectionView.h"

namespace ui {

// Generic fallback that asks for every element and scans, so each lookup costs a full pass. The
// category test matters because a header can have the same index path as a cell.
std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForItem(
    const IndexPath& ip) const {
  for (const auto& a : layoutAttributesForElements(cg::Rect::infinite()))
    if (a->category == CollectionViewLayoutAttributes::Category::cell && a->indexPath == ip)
      return a;
  return nullptr;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                           const IndexPath& ip) const {
  for (const auto& a : layoutAttributesForElements(cg::Rect::infinite()))
    if (a->category == CollectionViewLayoutAttributes::Category::supplementaryView &&
        a->elementKind == kind && a->indexPath == ip)
      return a;
  return nullptr;
}

void CollectionViewLayout::invalidateLayout() {
  // Nothing is recomputed here. The flag is cleared and, if attached to a view, a later layout
  // pass is requested.
  valid_ = false;
  if (collectionView_) collectionView_->setNeedsLayout();
}

// Flow layout

void CollectionViewFlowLayout::prepare() {
  // Cleared before the view check, so a detached layout reports no elements.
  items_.clear();
  supplementary_.clear();
  CollectionView* cv = collectionView();
  if (!cv) return;
  const bool vertical = scrollDirection == ScrollDirection::vertical;
  const cg::Size bounds = cv->bounds().size;
  preparedFor_ = bounds;
  auto delegate = cv->collectionDelegate();
  const double crossExtent = vertical ? bounds.width : bounds.height;
  // (along, across, alongSize, acrossSize) → rect; "along" is the scrolling axis.
  const auto rect = [&](double along, double across, double alongSize, double acrossSize) {
    // For vertical scrolling, rect(100, 10, 44, 50) gives x 10, y 100, width 50, height 44.
    return vertical ? cg::Rect(across, along, acrossSize, alongSize)
                    : cg::Rect(along, across, alongSize, acrossSize);
  };
  // Adds a header or footer and moves along past it. Only the size on the scrolling axis counts,
  // as the element always spans the full cross extent. Zero thickness creates no element.
  const auto supplementary = [&](const std::string& kind, int64_t s, cg::Size size, double& along) {
    const double thickness = vertical ? size.height : size.width;
    if (thickness <= 0) return;
    auto a = std::make_shared<CollectionViewLayoutAttributes>();
    a->category = CollectionViewLayoutAttributes::Category::supplementaryView;
    a->elementKind = kind;
    a->indexPath = {s, 0};
    a->frame = rect(along, 0, thickness, crossExtent);
    a->zIndex = 10;
    supplementary_.push_back(a);
    along += thickness;
  };

  double along = 0;
  const int64_t sections = cv->numberOfSections();
  for (int64_t s = 0; s < sections; ++s) {
    // Each metric falls back separately: a missing delegate or an empty answer uses the layout's
    // own property.
    const EdgeInsets inset =
        (delegate ? delegate->insetForSection(*cv, s) : std::nullopt).value_or(sectionInset);
    const double lineGap = (delegate ? delegate->minimumLineSpacing(*cv, s) : std::nullopt)
                               .value_or(minimumLineSpacing);
    const double itemGap = (delegate ? delegate->minimumInteritemSpacing(*cv, s) : std::nullopt)
                               .value_or(minimumInteritemSpacing);
    supplementary(CollectionView::elementKindSectionHeader, s,
                  (delegate ? delegate->referenceSizeForHeader(*cv, s) : std::nullopt)
                      .value_or(headerReferenceSize),
                  along);
    const double leadInset = vertical ? inset.top : inset.left;
    const double trailInset = vertical ? inset.bottom : inset.right;
    const double crossStart = vertical ? inset.left : inset.top;
    const double available =
        crossExtent - (vertical ? inset.left + inset.right : inset.top + inset.bottom);
    // Applied even when the section has no items, so an empty section still takes up both insets.
    along += leadInset;

    struct Entry {
      IndexPath ip;
      cg::Size size;
    };
    std::vector<Entry> line;
    double lineCross = 0;
    bool firstLine = true;
    // Places the collected line and starts a new one. The line gap goes before each line but the
    // first, so none trails the section.
    const auto flush = [&](bool last) {
      if (line.empty()) return;
      if (!firstLine) along += lineGap;
      firstLine = false;
      double thickness = 0, sum = 0;
      for (const auto& e : line) {
        thickness = std::max(thickness, vertical ? e.size.height : e.size.width);
        sum += vertical ? e.size.width : e.size.height;
      }
      // Full lines are justified; the last keeps itemGap. With 300 available and three items of
      // 90, a full line gets (300 - 270) / 2 = 15 between items, while a last line with itemGap 10
      // stays packed at the start.
      const double gap =
          (!last && line.size() > 1) ? (available - sum) / double(line.size() - 1) : itemGap;
      double across = crossStart;
      for (const auto& e : line) {
        const double a = vertical ? e.size.height : e.size.width;
        const double c = vertical ? e.size.width : e.size.height;
        auto attr = std::make_shared<CollectionViewLayoutAttributes>();
        attr->indexPath = e.ip;
        // Centres smaller items in the line: 30 high in a line of 50 is shifted by 10.
        attr->frame = rect(along + (thickness - a) / 2, across, a, c);
        items_.push_back(attr);
        across += c + gap;
      }
      along += thickness;
      line.clear();
      lineCross = 0;
    };
    const int64_t n = cv->numberOfItems(s);
    for (int64_t i = 0; i < n; ++i) {
      const IndexPath ip{s, i};
      const cg::Size size =
          (delegate ? delegate->sizeForItem(*cv, ip) : std::nullopt).value_or(itemSize);
      const double c = vertical ? size.width : size.height;
      // The tolerance keeps rounding from wrapping an exact fit. An item larger than the available
      // space still gets a line of its own, because an empty line never wraps.
      if (!line.empty() && lineCross + itemGap + c > available + 1e-9) flush(false);
      lineCross += (line.empty() ? 0 : itemGap) + c;
      line.push_back({ip, size});
    }
    flush(true);
    along += trailInset;
    supplementary(CollectionView::elementKindSectionFooter, s,
                  (delegate ? delegate->referenceSizeForFooter(*cv, s) : std::nullopt)
                      .value_or(footerReferenceSize),
                  along);
  }
  contentSize_ = vertical ? cg::Size{bounds.width, along} : cg::Size{along, bounds.height};
}

// Returns the stored attribute objects themselves, not copies, with headers and footers ahead of
// items.
LayoutAttributesList CollectionViewFlowLayout::layoutAttributesForElements(
    const cg::Rect& r) const {
  LayoutAttributesList out;
  for (const auto& a : supplementary_)
    if (r.intersects(a->frame)) out.push_back(a);
  for (const auto& a : items_)
    if (r.intersects(a->frame)) out.push_back(a);
  return out;
}

// Searches the stored items directly, with no category test, since headers and footers live in
// their own list.
std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& ip) const {
  for (const auto& a : items_)
    if (a->indexPath == ip) return a;
  return nullptr;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                               const IndexPath& ip) const {
  for (const auto& a : supplementary_)
    if (a->elementKind == kind && a->indexPath == ip) return a;
  return nullptr;
}

// Only the cross size affects wrapping, so scrolling or a change of height in a vertical layout
// keeps the prepared result.
bool CollectionViewFlowLayout::shouldInvalidateLayout(const cg::Rect& b) const {
  return scrollDirection == ScrollDirection::vertical ? b.size.width != preparedFor_.width
                                                      : b.size.height != preparedFor_.height;
}

}  // namespace ui
