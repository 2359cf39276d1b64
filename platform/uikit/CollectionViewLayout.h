#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/EdgeInsets.h"
#include "platform/uikit/IndexPath.h"

namespace ui {

class CollectionView;

// UICollectionViewLayoutAttributes: where one cell or supplementary view goes.
struct CollectionViewLayoutAttributes {
  enum class Category { cell, supplementaryView };
  Category category = Category::cell;
  std::string elementKind;  // supplementary kind, empty for cells
  IndexPath indexPath;
  cg::Rect frame;
  double alpha = 1;
  cg::AffineTransform transform;
  int64_t zIndex = 0;
  bool isHidden = false;
};

using LayoutAttributesList = std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>;

// UICollectionViewLayout. The collection view calls prepare() once per invalidation, then asks
// for the content size and for the elements in the rect it shows.
class CollectionViewLayout {
 public:
  virtual ~CollectionViewLayout() = default;

  CollectionView* collectionView() const { return collectionView_; }
  virtual void prepare() {}
  virtual cg::Size collectionViewContentSize() const = 0;
  virtual LayoutAttributesList layoutAttributesForElements(const cg::Rect& rect) const = 0;
  virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItem(
      const IndexPath& ip) const;
  virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
      const std::string& kind, const IndexPath& ip) const;
  virtual bool shouldInvalidateLayout(const cg::Rect& /*newBounds*/) const { return false; }
  void invalidateLayout();
  bool isValid() const { return valid_; }

 private:
  friend class CollectionView;
  CollectionView* collectionView_ = nullptr;
  bool valid_ = false;
  cg::Size preparedSize_;  // the collection view's size at the last prepare()
};

class CollectionViewFlowLayout;

// The flow layout's questions, answered by the collection view's delegate when it chooses.
class CollectionViewDelegateFlowLayout {
 public:
  virtual ~CollectionViewDelegateFlowLayout() = default;
  virtual std::optional<cg::Size> sizeForItem(CollectionView&, const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> insetForSection(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacing(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacing(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<cg::Size> referenceSizeForHeader(CollectionView&, int64_t) {
    return std::nullopt;
  }
  virtual std::optional<cg::Size> referenceSizeForFooter(CollectionView&, int64_t) {
    return std::nullopt;
  }
};

// UICollectionViewFlowLayout: lines of items, wrapping across the non-scrolling axis; full lines
// spread their spare room between items, the last line and single items keep the minimum gap.
class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  enum class ScrollDirection { vertical, horizontal };
  static std::shared_ptr<CollectionViewFlowLayout> make() {
    return std::make_shared<CollectionViewFlowLayout>();
  }

  ScrollDirection scrollDirection = ScrollDirection::vertical;
  cg::Size itemSize{50, 50};
  cg::Size estimatedItemSize;
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset;
  cg::Size headerReferenceSize, footerReferenceSize;

  void prepare() override;
  cg::Size collectionViewContentSize() const override { return contentSize_; }
  LayoutAttributesList layoutAttributesForElements(const cg::Rect& rect) const override;
  std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItem(
      const IndexPath& ip) const override;
  std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
      const std::string& kind, const IndexPath& ip) const override;
  bool shouldInvalidateLayout(const cg::Rect& newBounds) const override;

 private:
  LayoutAttributesList items_, supplementary_;
  cg::Size contentSize_;
  cg::Size preparedFor_;
};

}  // namespace ui
