#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/CollectionViewLayout.h"

namespace mirvok {

// Supplies the size of each item; the layout uses its height.
class PinterestLayoutDelegate {
 public:
  virtual ~PinterestLayoutDelegate() = default;
  virtual cg::Size itemSize(const ui::IndexPath& indexPath) = 0;
};

// A masonry grid: items of one width in columns, each placed in the shortest column (the
// leftmost among equals). Frames are computed once per pass and answered from that cache.
class PinterestLayout : public ui::CollectionViewLayout {
 public:
  struct Padding {
    double horizontal = 0, vertical = 0;
  };
  static std::shared_ptr<PinterestLayout> make() { return std::make_shared<PinterestLayout>(); }

  int64_t columnsCount() const { return columnsCount_; }
  // Throws fnd::Error for a count below 1, keeping the one it has.
  void setColumnsCount(int64_t count);
  // The column width of the last pass (0 before the first).
  double width() const { return width_; }
  Padding contentPadding;  // left and right, top and bottom of the content
  Padding cellsPadding;    // between columns, between items of a column
  std::weak_ptr<PinterestLayoutDelegate> delegate;

  void prepare() override;
  // One pass: every item's frame from the delegate's heights.
  virtual void buildLayout();
  cg::Size collectionViewContentSize() const override { return contentSize_; }
  ui::LayoutAttributesList layoutAttributesForElements(const cg::Rect& rect) const override;

 private:
  int64_t columnsCount_ = 5;
  double width_ = 0;
  ui::LayoutAttributesList cachedAttributes_;
  cg::Size contentSize_;
};

}  // namespace mirvok
