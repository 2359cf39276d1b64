/*
 * Exercises the collection view through a 200×200 viewport whose flow layout puts gapless
 * 100-point items two to a row. The fixture builds the window, layout, view and data source and
 * lays them out once, so a test starts with four cells made. Tests change the source first, then
 * tell the view, and read cells after a layout pass or a batch update. Static counters on the test
 * cell tell new cells from recycled ones, and a manual clock decides when timed completions run.
 * The last test swaps in a layout of its own to check when the view prepares again.
 */
#include "platform/uikit/CollectionView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

// The counters are static and so outlive a single test, which is why the fixture zeroes them. A
// value of -1 marks a cell that no item has filled yet.
class NumberCell : public CollectionViewCell {
 public:
  static std::shared_ptr<NumberCell> make() {
    auto c = std::shared_ptr<NumberCell>(new NumberCell());
    c->init();
    ++made;
    return c;
  }
  // Only counts: the old value stays in the cell until cellForItem writes the next one.
  void prepareForReuse() override { ++reused; }
  int64_t value = -1;
  static inline int made = 0, reused = 0;
};

// Acts as both data source and delegate. Each inner vector is one section, and the default is one
// empty section, so data[0] exists before the fixture fills it.
struct Source : CollectionViewDataSource, CollectionViewDelegate {
  std::vector<std::vector<int64_t>> data{{}};
  std::vector<IndexPath> selected;
  int64_t numberOfSections(CollectionView&) override { return int64_t(data.size()); }
  int64_t numberOfItems(CollectionView&, int64_t s) override {
    return int64_t(data[size_t(s)].size());
  }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& cv,
                                                  const IndexPath& ip) override {
    // The unchecked cast holds because the fixture registers "n" with a factory that makes
    // NumberCells.
    auto cell = std::static_pointer_cast<NumberCell>(cv.dequeueReusableCell("n", ip));
    cell->value = data[size_t(ip.section)][size_t(ip.item)];
    return cell;
  }
  std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(
      CollectionView& cv, const std::string& kind, const IndexPath& ip) override {
    return cv.dequeueReusableSupplementaryView(kind, "header", ip);
  }
  bool canMoveItem(CollectionView&, const IndexPath&) override { return true; }
  // The value is read before the erase, and the target index counts positions after it. Moving 0
  // to 2 in {0, 1, 2, 3} first leaves {1, 2, 3}, then gives {1, 2, 0, 3}.
  void moveItem(CollectionView&, const IndexPath& from, const IndexPath& to) override {
    const int64_t v = data[size_t(from.section)][size_t(from.item)];
    data[size_t(from.section)].erase(data[size_t(from.section)].begin() + from.item);
    data[size_t(to.section)].insert(data[size_t(to.section)].begin() + to.item, v);
  }
  void didSelectItem(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
};

struct CollectionFixture : ::testing::Test {
  std::shared_ptr<fnd::ManualClock> clock = fnd::ManualClock::make();
  // Members are built in declaration order, so the manual clock is in place before the window and
  // the collection view exist.
  fnd::ScopedClock scoped{clock};
  std::shared_ptr<Window> window = Window::make(cg::Rect(0, 0, 400, 800));
  std::shared_ptr<CollectionViewFlowLayout> flow = CollectionViewFlowLayout::make();
  std::shared_ptr<CollectionView> cv;
  std::shared_ptr<Source> source = std::make_shared<Source>();

  CollectionFixture() {
    // Has to come before the first layout below, which already makes cells.
    NumberCell::made = NumberCell::reused = 0;
    // 100-wide items, no gaps: 2 per row in a 200×200 view, 2 rows visible.
    flow->itemSize = {100, 100};
    flow->minimumInteritemSpacing = flow->minimumLineSpacing = 0;
    cv = CollectionView::make(cg::Rect(0, 0, 200, 200), flow);
    cv->registerCell("n", [] { return NumberCell::make(); });
    // Headers take no room until a test gives headerReferenceSize a height.
    cv->registerSupplementaryView(CollectionView::elementKindSectionHeader, "header",
                                  [] { return CollectionReusableView::make(); });
    window->addSubview(cv);
    // Each value equals its item index, so a wrong cell shows up as a wrong number.
    for (int64_t i = 0; i < 20; ++i) source->data[0].push_back(i);
    cv->setDataSource(source);
    cv->setDelegate(source);
    cv->layoutIfNeeded();
  }
  // Gives -1 when the item has no cell at the moment, for example because it is scrolled out of
  // view.
  int64_t valueAt(IndexPath ip) {
    auto c = std::static_pointer_cast<NumberCell>(cv->cellForItem(ip));
    return c ? c->value : -1;
  }
};

TEST_F(CollectionFixture, VisibleCellsAndReuseWhileScrolling) {
  // 20 items at two per row make 10 rows of 100.
  EXPECT_EQ(cv->contentSize(), (cg::Size{200, 1000}));
  EXPECT_EQ(cv->indexPathsForVisibleItems(),
            (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(cv->cellForItem({0, 3})->frame(), cg::Rect(100, 100, 100, 100));
  EXPECT_EQ(NumberCell::made, 4);
  auto first = cv->cellForItem({0, 0});

  // The viewport now covers 400 to 600, which is rows 4 and 5, so items 8 to 11. None of the first
  // four cells is still in view, and all of them can be recycled.
  cv->setContentOffset({0, 400});
  cv->layoutIfNeeded();
  EXPECT_EQ(cv->indexPathsForVisibleItems(),
            (std::vector<IndexPath>{{0, 8}, {0, 9}, {0, 10}, {0, 11}}));
  EXPECT_EQ(NumberCell::made, 4);  // every cell came back from the queue
  EXPECT_EQ(NumberCell::reused, 4);
  EXPECT_EQ(valueAt({0, 10}), 10);
  EXPECT_EQ(cv->cellForItem({0, 0}), nullptr);
  const auto visible = cv->visibleCells();
  EXPECT_NE(std::find(visible.begin(), visible.end(), first), visible.end());  // reused
  // Half a row further: three rows are in view.
  cv->setContentOffset({0, 450});
  // Rows 4, 5 and 6 meet the span 450 to 650. Four of the six cells are on screen already and the
  // queue is empty, so two more are made.
  cv->layoutIfNeeded();
  EXPECT_EQ(cv->visibleCells().size(), 6u);
  EXPECT_EQ(NumberCell::made, 6);
}

TEST_F(CollectionFixture, ReloadDataRequeriesTheSource) {
  source->data[0] = {7, 8, 9};
  cv->reloadData();
  cv->layoutIfNeeded();
  EXPECT_EQ(cv->numberOfItems(0), 3);
  EXPECT_EQ(valueAt({0, 2}), 9);
  EXPECT_EQ(cv->cellForItem({0, 3}), nullptr);
  // Still four: the three cells shown after the reload are recycled ones.
  EXPECT_EQ(NumberCell::made, 4);
}

TEST_F(CollectionFixture, BatchUpdatesMoveCellsWithTheirItems) {
  auto cell0 = cv->cellForItem({0, 0});
  auto cell1 = cv->cellForItem({0, 1});
  auto cell3 = cv->cellForItem({0, 3});
  bool done = false;
  // Deleted paths count in the old order, inserted ones in the new. The source goes from 0, 1, 2,
  // 3 to 1, 99, 2, 3, so old item 1 lands at 0 and old item 3 stays at 3.
  cv->performBatchUpdates(
      [&] {
        source->data[0].erase(source->data[0].begin());           // delete 0
        source->data[0].insert(source->data[0].begin() + 1, 99);  // insert at new 1
        cv->deleteItems({{0, 0}});
        cv->insertItems({{0, 1}});
      },
      [&](bool finished) { done = finished; });
  // No layout pass is forced before these checks: the cells are in place when performBatchUpdates
  // returns, and only the completion waits for the clock.
  EXPECT_EQ(cv->cellForItem({0, 1}), cell0);  // deleted, queued, then reused for the new item
  EXPECT_EQ(cv->cellForItem({0, 0}), cell1);  // item 1 became item 0, same cell
  EXPECT_EQ(cv->cellForItem({0, 3}), cell3);  // item 3 stays at 3 (one out, one in before it)
  EXPECT_EQ(valueAt({0, 1}), 99);
  EXPECT_EQ(cell1->frame(), cg::Rect(0, 0, 100, 100));
  EXPECT_FALSE(done);
  clock->advance(0.3);
  EXPECT_TRUE(done);

  // A move keeps the cell.
  auto moving = cv->cellForItem({0, 0});
  source->moveItem(*cv, {0, 0}, {0, 2});
  cv->moveItem({0, 0}, {0, 2});
  EXPECT_EQ(cv->cellForItem({0, 2}), moving);
  // Index 2 opens the second row, hence x 0 and y 100.
  EXPECT_EQ(moving->frame(), cg::Rect(0, 100, 100, 100));
}

TEST_F(CollectionFixture, InconsistentBatchThrowsAndRecovers) {
  source->data[0].push_back(100);  // the source grew, but no insert is announced
  // One deletion from 20 items announces 19, but the source now reports 21, so the counts cannot
  // agree.
  EXPECT_THROW(cv->performBatchUpdates([&] { cv->deleteItems({{0, 0}}); }), InconsistencyError);
  cv->layoutIfNeeded();
  EXPECT_EQ(cv->numberOfItems(0), 21);  // reloaded from the source
  // The source never removed its first value, so item 0 still reads 0 after the recovery.
  EXPECT_EQ(valueAt({0, 0}), 0);
}

TEST_F(CollectionFixture, SectionsHeadersAndScrollToItem) {
  // The width of 0 has no effect under vertical scrolling: the header frame checked below spans
  // the full 200.
  flow->headerReferenceSize = {0, 30};
  source->data = {{1, 2, 3}, {4, 5, 6, 7, 8}};
  cv->reloadData();
  cv->layoutIfNeeded();
  // Section 0: header 30, rows at 30 and 130; section 1: header at 230, rows at 260, 360, 460.
  EXPECT_EQ(cv->contentSize(), (cg::Size{200, 560}));
  EXPECT_EQ(cv->supplementaryView(CollectionView::elementKindSectionHeader, {0, 0})->frame(),
            cg::Rect(0, 0, 200, 30));
  EXPECT_EQ(cv->layoutAttributesForItem({1, 4})->frame, cg::Rect(0, 460, 100, 100));
  // The item is in the second row of section 1, at 360 to 460. Its centre, 410, less half the
  // viewport gives 310.
  cv->scrollToItem({1, 2}, CollectionView::ScrollPosition::centeredVertically, false);
  EXPECT_EQ(cv->contentOffset(), (cg::Point{0, 310}));
  // The item's top is at 460, but content of 560 less a viewport of 200 allows an offset of 360 at
  // most.
  cv->scrollToItem({1, 4}, CollectionView::ScrollPosition::top, false);
  EXPECT_EQ(cv->contentOffset(), (cg::Point{0, 360}));  // clamped to the end of the content
}

TEST_F(CollectionFixture, TapSelectsAndInteractiveMoveReorders) {
  window->handleTouch(0, Touch::Phase::began, {150, 50}, 0);
  window->handleTouch(0, Touch::Phase::ended, {150, 50}, 0.05);
  EXPECT_EQ(source->selected, (std::vector<IndexPath>{{0, 1}}));
  EXPECT_TRUE(cv->cellForItem({0, 1})->isSelected());

  ASSERT_TRUE(cv->beginInteractiveMovementForItem({0, 0}));
  // The point lies in the second column of the second row, which is item 3. The values then begin
  // 1, 2, 3, 0.
  cv->updateInteractiveMovementTargetPosition({150, 150});
  cv->endInteractiveMovement();
  EXPECT_EQ(source->data[0][3], 0);
  EXPECT_EQ(valueAt({0, 3}), 0);
  EXPECT_EQ(valueAt({0, 0}), 1);
}

// A masonry layout: items of one width fill the shortest column.
class MasonryLayout : public CollectionViewLayout {
 public:
  // Indexed by item, so it needs an entry for each item of section 0 before prepare() runs.
  std::vector<double> heights;
  int columns = 3;
  double gap = 8;
  int64_t prepares = 0;
  void prepare() override {
    ++prepares;
    cache_.clear();
    const double w = collectionView()->frame().width();
    // The columns reach one point past the view on both sides, hence the 2 added here and the -1
    // in the x below.
    const double colW = (w + 2 - (columns - 1) * gap) / columns;
    std::vector<double> col(size_t(columns), 0);
    for (int64_t i = 0; i < collectionView()->numberOfItems(0); ++i) {
      // min_element returns the first of equal values, so a tie goes to the leftmost column.
      const size_t c = size_t(std::min_element(col.begin(), col.end()) - col.begin());
      auto a = std::make_shared<CollectionViewLayoutAttributes>();
      a->indexPath = {0, i};
      a->frame = cg::Rect(-1 + double(c) * (colW + gap), col[c], colW, heights[size_t(i)]);
      col[c] += heights[size_t(i)] + gap;
      cache_.push_back(a);
    }
    // Each column's running height ends with a gap that has no item after it, so one gap comes
    // off.
    size_ = {w, *std::max_element(col.begin(), col.end()) - gap};
  }
  cg::Size collectionViewContentSize() const override { return size_; }
  LayoutAttributesList layoutAttributesForElements(const cg::Rect& r) const override {
    LayoutAttributesList out;
    for (const auto& a : cache_)
      if (a->frame.intersects(r)) out.push_back(a);
    return out;
  }

 private:
  LayoutAttributesList cache_;
  cg::Size size_;
};

TEST_F(CollectionFixture, CustomLayoutPlacesCells) {
  auto masonry = std::make_shared<MasonryLayout>();
  masonry->heights = {100, 80, 120, 90};
  source->data[0] = {0, 1, 2, 3};
  cv->setFrame(cg::Rect(0, 0, 390, 800));
  cv->setCollectionViewLayout(masonry);
  cv->reloadData();
  cv->layoutIfNeeded();
  // At width 390 a column is (392 - 16) / 3 = 125.33 wide. Item 3 goes under the 80-high item in
  // column 1, at x = -1 + 133.33 and y = 80 + 8. Its bottom, 88 + 90, is the content height.
  EXPECT_NEAR(cv->cellForItem({0, 3})->frame().minX(), 132.333333, 1e-5);
  EXPECT_EQ(cv->cellForItem({0, 3})->frame().minY(), 88);
  EXPECT_EQ(cv->contentSize().height, 178);

  // A narrower frame lays the items out again though the layout asks for no bounds changes;
  // scrolling does not.
  cv->setFrame(cg::Rect(0, 0, 300, 800));
  cv->layoutIfNeeded();
  EXPECT_EQ(cv->contentSize().width, 300);
  // Columns are now (302 - 16) / 3 = 95.33 wide, and the third ends one point past the frame.
  EXPECT_NEAR(cv->cellForItem({0, 2})->frame().maxX(), 301, 1e-9);
  const int64_t prepared = masonry->prepares;
  cv->setContentOffset({0, 20});
  cv->layoutIfNeeded();
  EXPECT_EQ(masonry->prepares, prepared);
}

}  // namespace
}  // namespace ui
