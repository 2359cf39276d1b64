/*
 * Declares a scrolling view that shows items through reusable cells, with the cell classes and the
 * interfaces an app implements to feed it. The data source supplies counts and views, the layout
 * supplies frames, and the collection view keeps the on-screen objects keyed by index path. The
 * app's data source and delegates are held weakly, while the layout, the pools and the visible
 * cells are owned. A batch, an interactive move and a drag each have one optional member for their
 * state, so at most one of each can be held at a time.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/CollectionViewLayout.h"
#include "platform/uikit/IndexPath.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/ScrollView.h"

namespace ui {

// Declared ahead because the data source and delegate interfaces take references to it before its
// definition.
class CollectionView;

// UICollectionReusableView.
class CollectionReusableView : public View {
 public:
  // Uses new directly because the constructor is protected and std::make_shared could not reach
  // it.
  static std::shared_ptr<CollectionReusableView> make() {
    return std::shared_ptr<CollectionReusableView>(new CollectionReusableView());
  }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  virtual void prepareForReuse() {}
  virtual void apply(const CollectionViewLayoutAttributes& a);

 protected:
  CollectionReusableView() = default;

 private:
  // The identifier has a public getter but no setter, so outside this class only CollectionView
  // can write it.
  friend class CollectionView;
  std::string reuseIdentifier_;
};

// UICollectionViewCell: content goes into contentView.
class CollectionViewCell : public CollectionReusableView {
 public:
  static std::shared_ptr<CollectionViewCell> make();
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  bool isSelected() const { return selected_; }
  // The base version only stores the flag. A subclass that changes its look here should call it
  // too, or isSelected() goes stale.
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  // Plain public fields that start out null. Assigning one runs no code of this class, so the
  // assignment alone requests no layout.
  std::shared_ptr<View> backgroundView, selectedBackgroundView;

 protected:
  CollectionViewCell();
  void layoutSubviews() override;
  void init();

 private:
  std::shared_ptr<View> contentView_;
  bool selected_ = false, highlighted_ = false;
};

// Only numberOfItems and cellForItem must be implemented. The defaults describe a single section
// with no headers or footers and with items that may not be moved.
class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int64_t numberOfSections(CollectionView&) { return 1; }
  virtual int64_t numberOfItems(CollectionView&, int64_t section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath&) = 0;
  virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(
      CollectionView&, const std::string& /*kind*/, const IndexPath&) {
    return nullptr;
  }
  virtual bool canMoveItem(CollectionView&, const IndexPath&) { return false; }
  virtual void moveItem(CollectionView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
};

// One object answers scrolling, flow layout sizing and selection. The flow layout reaches it
// through collectionDelegate(), so per-section metrics and item sizes are overridden on this same
// object.
class CollectionViewDelegate : public ScrollViewDelegate, public CollectionViewDelegateFlowLayout {
 public:
  virtual bool shouldSelectItem(CollectionView&, const IndexPath&) { return true; }
  virtual void didSelectItem(CollectionView&, const IndexPath&) {}
  virtual void didDeselectItem(CollectionView&, const IndexPath&) {}
  virtual void willDisplay(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual void didEndDisplaying(CollectionView&, CollectionViewCell&, const IndexPath&) {}
};

// Drag and drop inside one collection view.
struct DragItem {
  std::string localObject;  // what the app attaches to identify the item
  IndexPath sourceIndexPath;
};
// A default-constructed proposal means cancel with no particular intent, so a drop delegate has to
// set the operation explicitly to accept anything.
struct DropProposal {
  enum class Operation { cancel, forbidden, copy, move };
  enum class Intent { unspecified, insertAtDestinationIndexPath, insertIntoDestinationIndexPath };
  Operation operation = Operation::cancel;
  Intent intent = Intent::unspecified;
};
struct DropCoordinator {
  std::optional<IndexPath> destinationIndexPath;
  std::vector<DragItem> items;
  DropProposal proposal;
  // The drag items dropped so far, with their destination.
  std::vector<std::pair<DragItem, IndexPath>> dropped;
  // Only records the pair. It does not touch the data source or check that the item is in items,
  // and a second call with the same item adds a second entry.
  void drop(const DragItem& item, const IndexPath& to) { dropped.emplace_back(item, to); }
};
class CollectionViewDragDelegate {
 public:
  virtual ~CollectionViewDragDelegate() = default;
  virtual std::vector<DragItem> itemsForBeginning(CollectionView&, const IndexPath&) = 0;
};
class CollectionViewDropDelegate {
 public:
  virtual ~CollectionViewDropDelegate() = default;
  virtual bool canHandleDrop(CollectionView&) { return true; }
  virtual DropProposal dropSessionDidUpdate(CollectionView&, const std::optional<IndexPath>&) = 0;
  virtual void performDrop(CollectionView&, DropCoordinator&) = 0;
};

// The data source's counts disagree with the updates of a batch.
class InconsistencyError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// UICollectionView: cells come from the data source through the reuse queues, are placed by the
// layout in the visible rect, and return to the queues when they scroll away.
class CollectionView : public ScrollView {
 public:
  // These strings are what the flow layout writes into elementKind, and lookups compare them by
  // value.
  static inline const std::string elementKindSectionHeader = "UICollectionElementKindSectionHeader";
  static inline const std::string elementKindSectionFooter = "UICollectionElementKindSectionFooter";
  // A plain enumeration, not a set of flags: one value names a vertical or a horizontal position,
  // so a single call cannot ask for both.
  enum class ScrollPosition {
    none,
    top,
    centeredVertically,
    bottom,
    left,
    centeredHorizontally,
    right
  };

  static std::shared_ptr<CollectionView> make(const cg::Rect& frame,
                                              std::shared_ptr<CollectionViewLayout> layout);
  ~CollectionView() override;

  const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
  // Null once the delegate is gone. The returned pointer keeps it alive for as long as the caller
  // holds it, which is why the layout takes it once and uses it for a whole pass.
  std::shared_ptr<CollectionViewDelegate> collectionDelegate() const {
    return collectionDelegate_.lock();
  }
  // Also the scroll view's delegate, as in UIKit.
  void setDelegate(const std::shared_ptr<CollectionViewDelegate>& d);
  void setDragDelegate(std::weak_ptr<CollectionViewDragDelegate> d);
  void setDropDelegate(std::weak_ptr<CollectionViewDropDelegate> d) {
    dropDelegate_ = std::move(d);
  }

  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
  using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
  void registerCell(const std::string& reuseIdentifier, CellFactory factory);
  void registerSupplementaryView(const std::string& kind, const std::string& reuseIdentifier,
                                 ViewFactory factory);
  // Throws fnd::Error for an identifier that was never registered.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                          const IndexPath& ip);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(
      const std::string& kind, const std::string& reuseIdentifier, const IndexPath& ip);

  void reloadData();
  // Runs `updates` (which change the data source and call the item/section operations below),
  // checks the counts, moves the visible cells to their new index paths and lays out. The
  // completion runs when the animation is over (0.3 s on the clock).
  void performBatchUpdates(const std::function<void()>& updates,
                           std::function<void(bool)> completion = {});
  // A vector may carry paths in any order and with repeats, whereas the section calls take a
  // std::set, which is already sorted and free of duplicates.
  void insertItems(const std::vector<IndexPath>& ips);
  void deleteItems(const std::vector<IndexPath>& ips);
  void reloadItems(const std::vector<IndexPath>& ips);
  void moveItem(const IndexPath& from, const IndexPath& to);
  void insertSections(const std::set<int64_t>& sections);
  void deleteSections(const std::set<int64_t>& sections);
  void reloadSections(const std::set<int64_t>& sections);

  // The flow layout calls this and numberOfItems from prepare(), after clearing its attributes, so
  // neither may depend on a finished layout.
  int64_t numberOfSections();
  int64_t numberOfItems(int64_t section);
  // The visible cell at an index path, or null.
  std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& ip) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  // Item under a point in content coordinates.
  std::optional<IndexPath> indexPathForItem(cg::Point p);
  std::shared_ptr<CollectionReusableView> supplementaryView(const std::string& kind,
                                                            const IndexPath& ip) const;
  std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& ip);

  bool allowsSelection = true;
  // Off: a long press starts no drag session, whatever the drag delegate answers.
  bool dragInteractionEnabled = true;
  bool allowsMultipleSelection = false;
  void selectItem(const std::optional<IndexPath>& ip, bool animated, ScrollPosition position);
  void deselectItem(const IndexPath& ip, bool animated);
  std::vector<IndexPath> indexPathsForSelectedItems() const;
  void scrollToItem(const IndexPath& ip, ScrollPosition position, bool animated);

  // These four calls work on one move at a time: movement_ has room for a single source and
  // target.
  bool beginInteractiveMovementForItem(const IndexPath& ip);
  void updateInteractiveMovementTargetPosition(cg::Point p);
  void endInteractiveMovement();
  void cancelInteractiveMovement();

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  CollectionView(const cg::Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
  void layoutSubviews() override;
  void didScroll() override;

 private:
  struct Update {
    enum class Kind { insert, remove, reload, move, insertSection, deleteSection, reloadSection };
    Kind kind;
    // A move needs two paths, from and to. The other operations name a single path or section per
    // update.
    IndexPath a, b;
  };
  void prepareLayoutIfNeeded();
  void refreshCounts();
  // The overload is picked by the static pointer type. A cell held through a
  // CollectionReusableView pointer would select the other one, so keep the cell type when passing
  // cells.
  void enqueue(const std::shared_ptr<CollectionViewCell>& cell);
  void enqueue(const std::shared_ptr<CollectionReusableView>& view);
  void applyUpdates(const std::vector<Update>& updates);
  void handleDragPress(LongPressGestureRecognizer& g);

  std::shared_ptr<CollectionViewLayout> layout_;
  // Weak, so an app object that owns this view can also be its data source or delegate without
  // forming a reference cycle. Lock before each use and expect null.
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
  std::weak_ptr<CollectionViewDragDelegate> dragDelegate_;
  std::weak_ptr<CollectionViewDropDelegate> dropDelegate_;
  std::map<std::string, CellFactory> cellFactories_;
  // Keyed by two strings because registration takes a kind and an identifier, so headers and
  // footers can use the same identifier with different factories.
  std::map<std::pair<std::string, std::string>, ViewFactory> viewFactories_;
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> cellPool_;
  std::map<std::pair<std::string, std::string>,
           std::vector<std::shared_ptr<CollectionReusableView>>>
      viewPool_;
  // Holds one cell per index path, in path order. When items shift, a cell must be filed under its
  // new path, or lookups return the wrong cell.
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  // The kind is part of the key because a section's header and footer share an index path: in the
  // flow layout both of section 2's use {2, 0}.
  std::map<std::pair<std::string, IndexPath>, std::shared_ptr<CollectionReusableView>>
      visibleViews_;
  // Stores paths, not cells, so an entry does not need its cell to be on screen. Like any path, it
  // goes stale when items before it are inserted or removed.
  std::set<IndexPath> selected_;
  std::vector<int64_t> counts_;
  // A separate flag, since an empty counts_ could also stand for a data source with no sections.
  bool countsValid_ = false;
  // Empty optional and empty vector differ: the first is no open batch, the second a batch with no
  // updates recorded yet.
  std::optional<std::vector<Update>> batch_;
  std::optional<IndexPath> touchedItem_;
  struct Movement {
    IndexPath source, target;
  };
  std::optional<Movement> movement_;
  std::shared_ptr<LongPressGestureRecognizer> dragPress_;
  std::optional<DropCoordinator> drag_;
};

}  // namespace ui
