/*
 * Lays out a real collection view through the Grid fixture, which takes item heights per section
 * and uses three columns in a width of 390. Items plays both data source and layout delegate, so
 * the two agree on the counts. The tests compare the resulting frames and content size with values
 * worked out by hand, then cover empty input, a refused column count and a lost delegate.
 */
#include "ui/PinterestLayout.h"

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/uikit/CollectionView.h"

namespace mirvok {
namespace {

// Sections of item heights, answering both the collection view and the layout.
class Items : public ui::CollectionViewDataSource, public PinterestLayoutDelegate {
 public:
  explicit Items(std::vector<std::vector<double>> heights) : heights_(std::move(heights)) {}
  int64_t numberOfSections(ui::CollectionView&) override { return int64_t(heights_.size()); }
  int64_t numberOfItems(ui::CollectionView&, int64_t section) override {
    return int64_t(heights_[size_t(section)].size());
  }
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view,
                                                      const ui::IndexPath& ip) override {
    return view.dequeueReusableCell("cell", ip);
  }
  cg::Size itemSize(const ui::IndexPath& ip) override {
    ++asked;
    // The width of 1 matches no column, so a layout that used it would fail the frame checks.
    return {1, heights_[size_t(ip.section)][size_t(ip.item)]};
  }
  // Counts the calls to itemSize().
  int asked = 0;

 private:
  std::vector<std::vector<double>> heights_;
};

struct Grid {
  explicit Grid(std::vector<std::vector<double>> heights)
      : items(std::make_shared<Items>(std::move(heights))) {
    layout->setColumnsCount(3);
    layout->contentPadding = {-1, 0};
    layout->cellsPadding = {8, 8};
    // The layout keeps only a weak reference; the items member keeps the delegate alive.
    layout->delegate = items;
    view = ui::CollectionView::make(cg::Rect(0, 0, 390, 844), layout);
    view->registerCell("cell", [] { return ui::CollectionViewCell::make(); });
    view->setDataSource(items);
    // Runs the layout pass now, so the tests can read its results straight away.
    view->layoutIfNeeded();
  }
  std::vector<cg::Rect> frames() const {
    std::vector<cg::Rect> out;
    // Starts at -10 because the first column begins at x = -1.
    for (const auto& a : layout->layoutAttributesForElements(cg::Rect(-10, -10, 1000, 10000)))
      out.push_back(a->frame);
    return out;
  }
  std::shared_ptr<PinterestLayout> layout = PinterestLayout::make();
  std::shared_ptr<Items> items;
  std::shared_ptr<ui::CollectionView> view;
};

TEST(PinterestLayout, TheHomeGridExample) {
  Grid grid({{100, 80, 120, 90}});
  // 390 less two paddings of -1 and two gaps of 8, over three columns: about 125.33.
  const double w = (390.0 + 2 - 16) / 3;
  EXPECT_DOUBLE_EQ(grid.layout->width(), w);
  const auto frames = grid.frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], cg::Rect(-1, 0, w, 100));
  EXPECT_EQ(frames[1], cg::Rect(-1 + w + 8, 0, w, 80));
  EXPECT_EQ(frames[2], cg::Rect(-1 + 2 * (w + 8), 0, w, 120));
  // After three items the columns stand at 108, 88 and 128, so the fourth goes to the second
  // column.
  EXPECT_EQ(frames[3], cg::Rect(-1 + w + 8, 88, w, 90));
  // The second column ends at 88 + 90 + 8 = 186; without the last gap that is 178.
  EXPECT_EQ(grid.layout->collectionViewContentSize(), (cg::Size{390, 178}));
  EXPECT_EQ(grid.items->asked, 4);  // one question per item
}

TEST(PinterestLayout, EqualHeightsFillFromTheLeft) {
  Grid grid({{50, 50, 50}});
  const auto frames = grid.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_LT(frames[0].minX(), frames[1].minX());
  EXPECT_LT(frames[1].minX(), frames[2].minX());
  for (const auto& f : frames) EXPECT_EQ(f.minY(), 0);
}

TEST(PinterestLayout, ASecondSectionStartsBelowTheTallestColumn) {
  // Before levelling, the columns stand at 108, 38 and 0, so the 40 would otherwise go to the
  // third column at y = 0. The empty section between adds no gap.
  Grid grid({{100, 30}, {}, {40}});
  const auto frames = grid.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].minY(), 108);  // 100 + 8, in the first column again
  EXPECT_EQ(frames[2].minX(), -1);
}

TEST(PinterestLayout, EmptyGridAndRectsTouchingNothing) {
  Grid empty({});
  EXPECT_TRUE(empty.frames().empty());
  EXPECT_EQ(empty.items->asked, 0);

  Grid grid({{100, 80}});
  EXPECT_TRUE(grid.layout->layoutAttributesForElements(cg::Rect(0, 500, 390, 100)).empty());
  // The first item spans y 0 to 100 and meets the rect; the second starts beyond x = 132.
  EXPECT_EQ(grid.layout->layoutAttributesForElements(cg::Rect(0, 90, 20, 5)).size(), 1u);
}

TEST(PinterestLayout, AColumnCountBelowOneIsRefused) {
  auto layout = PinterestLayout::make();
  EXPECT_EQ(layout->columnsCount(), 5);
  layout->setColumnsCount(3);
  for (int64_t bad : {0, -2}) {
    try {
      layout->setColumnsCount(bad);
      // This failure does not end the test, so the count is still checked below.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const fnd::Error& e) {
      EXPECT_NE(std::string(e.what()).find("at least 1"), std::string::npos);
    }
    EXPECT_EQ(layout->columnsCount(), 3);
  }
}

TEST(PinterestLayout, WithoutADelegateNothingIsLaidOut) {
  Grid grid(std::vector<std::vector<double>>{{100}});
  grid.layout->delegate.reset();
  // Dropping the delegate alone starts no new pass; the layout has to be marked stale first.
  grid.layout->invalidateLayout();
  grid.view->layoutIfNeeded();
  EXPECT_TRUE(grid.frames().empty());
  EXPECT_EQ(grid.layout->collectionViewContentSize(), (cg::Size{390, 100}));  // the previous size
}

}  // namespace
}  // namespace mirvok
