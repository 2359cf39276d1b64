/*
 * Checks the section bar by itself and inside an open editor. The tests on their own host give a
 * CountingBar hand-made sections and post notifications to it, counting cell requests to tell a
 * reload from none. The editor tests tap titles or change the chosen look, then compare the
 * strip's offset or the bar's index with what the layout and the section list give. The driver
 * runs between an action and the checks that depend on layout or animation.
 */
#include "editor/photo/ShortcutMenuVC.h"

#include <gtest/gtest.h>

#include "editor/photo/EditVC.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/KitCells.h"

namespace mirvok {
namespace {

// One string fills the three text arguments, since these tests compare sections and positions
// rather than the looks' names.
MirvokFilterRef look(const char* id) {
  return std::make_shared<MirvokFilter>(id, id, id, std::nullopt);
}

// Counts how often the bar asks for its cells, so reloads can be told apart.
class CountingBar : public ShortcutMenuVC {
 public:
  // Hides the base make(), which would build a plain bar without the counter.
  static std::shared_ptr<CountingBar> make() {
    return std::shared_ptr<CountingBar>(new CountingBar());
  }
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view,
                                                      const ui::IndexPath& ip) override {
    ++cellRequests;
    return ShortcutMenuVC::cellForItem(view, ip);
  }
  int cellRequests = 0;
};

class ShortcutMenuVCTest : public test::EditorFixture {
 protected:
  // The sections are set before view() is first called, so the bar loads with them and not with
  // the catalogue its constructor read. A second call in a test replaces the bar, host and driver.
  std::shared_ptr<CountingBar> showBar(std::vector<LFilterCollection> sections) {
    bar_ = CountingBar::make();
    bar_->filters = std::move(sections);
    host_ = ui::ViewController::make();
    driver_ = std::make_unique<ui::Driver>(host_);
    host_->addChild(bar_);
    // The height of 24 is what sizeForItem() has to give back, as it takes its height from the
    // view's bounds.
    bar_->view()->setFrame(cg::Rect(0, 100, 390, 24));
    host_->view()->addSubview(bar_->view());
    driver_->runUntilIdle();
    return bar_;
  }
  std::shared_ptr<ShortcutMenuCVCell> cell(int64_t item) {
    return std::dynamic_pointer_cast<ShortcutMenuCVCell>(
        bar_->shortcutCollectionView.lock()->cellForItem({0, item}));
  }
  std::shared_ptr<CountingBar> bar_;
  std::shared_ptr<ui::ViewController> host_;
  std::unique_ptr<ui::Driver> driver_;
};

TEST_F(ShortcutMenuVCTest, ItemWidthsComeFromTheMeasuredTitle) {
  EXPECT_EQ(ShortcutMenuVC::itemWidth(53.2), 74);
  // 40 is already whole, so rounding adds nothing and the padding alone makes it 60.
  EXPECT_EQ(ShortcutMenuVC::itemWidth(40), 60);
}

TEST_F(ShortcutMenuVCTest, TitledSectionsInUpperCaseAndAnEmptyCatalogue) {
  auto bar = showBar({{"", {look("NO FILTER")}},
                      {"Favorites", {look("BW01")}},
                      {"Popular", {look("BW02")}},
                      {"Analog Film", {look("FLM01")}}});
  auto view = bar->shortcutCollectionView.lock();
  // Four sections, but the untitled first one has no item, so "Favorites" is item 0.
  ASSERT_EQ(view->numberOfItems(0), 3);
  EXPECT_EQ(cell(0)->menuLabel.lock()->text(), "FAVORITES");
  EXPECT_EQ(cell(2)->menuLabel.lock()->text(), "ANALOG FILM");
  const auto size = bar->sizeForItem(*view, {0, 2});
  ASSERT_TRUE(size);
  EXPECT_EQ(size->height, 24);
  EXPECT_EQ(size->width, std::floor(size->width));  // whole points plus the padding

  // With no sections the count has to stop at 0 and not fall to -1.
  auto empty = showBar({});
  EXPECT_EQ(empty->shortcutCollectionView.lock()->numberOfItems(0), 0);
}

TEST_F(ShortcutMenuVCTest, TheHighlightFollowsTheStripOnceForARepeatedSection) {
  auto bar = showBar({{"", {look("NO FILTER")}},
                      {"Favorites", {look("BW01")}},
                      {"Popular", {look("BW02")}},
                      {"Analog Film", {look("FLM01")}}});
  auto& center = fnd::NotificationCenter::defaultCenter();
  // Taken after showBar() has laid the bar out, so its first cell requests aren't counted as a
  // reload.
  const int before = bar->cellRequests;
  center.post("updateHighlightedSection", nullptr, {{"section", std::any(int64_t(2))}});
  driver_->runUntilIdle();
  const int afterFirst = bar->cellRequests;
  EXPECT_GT(afterFirst, before);
  EXPECT_EQ(bar->selectedSectionIndex, 2);
  // Section 2 is item 1; item 0 stands for section 1 and stays muted.
  test::expectAsset(cell(1)->menuLabel.lock()->textColor(), "ColorText");
  test::expectAsset(cell(0)->menuLabel.lock()->textColor(), "ColorMuted");
  center.post("updateHighlightedSection", nullptr, {{"section", std::any(int64_t(2))}});
  driver_->runUntilIdle();
  // An unchanged count shows that the repeated section returned before reloadData().
  EXPECT_EQ(bar->cellRequests, afterFirst);
  // No usable section: ignored.
  center.post("updateHighlightedSection", nullptr, {{"section", std::any(std::string("2"))}});
  // The text value above fails the int64_t cast; this post has no "section" entry at all, so the
  // lookup ends it.
  center.post("updateHighlightedSection");
  EXPECT_EQ(bar->selectedSectionIndex, 2);
  // Section 0: nothing highlighted, the bar back at its start.
  center.post("updateHighlightedSection", nullptr, {{"section", std::any(int64_t(0))}});
  // The way back to the start is animated, so the driver has to move time on before the offset is
  // read.
  driver_->advance(1);
  EXPECT_EQ(bar->shortcutCollectionView.lock()->contentOffset(), (cg::Point{0, 0}));
}

TEST_F(ShortcutMenuVCTest, TappingATitleScrollsTheEditorsStripToThatSection) {
  auto editor = open(storePhoto());
  auto bar = editor->shortcutMenuVC.lock();
  ASSERT_TRUE(bar);
  editor->setSelectedMenu(EditVC::filtersMenu);
  editor->showFiltersPanel();
  driver().runUntilIdle();
  auto strip = editor->filterCollectionView.lock();
  auto view = bar->shortcutCollectionView.lock();
  // Item 1 stands for strip section 2.
  bar->didSelectItem(*view, {0, 1});
  driver().advance(1);
  EXPECT_EQ(bar->selectedSectionIndex, 2);
  auto target = strip->layoutAttributesForItem({2, 0});
  ASSERT_TRUE(target);
  // The point in the middle of what the strip shows. The target is clamped because an item near an
  // end can't be centred: with a strip 390 wide and content 2000 wide, the middle stays between
  // 195 and 1805.
  const double centre = strip->contentOffset().x + strip->bounds().width() / 2;
  EXPECT_NEAR(centre, std::clamp(target->frame.midX(), strip->bounds().width() / 2,
                                 strip->contentSize().width - strip->bounds().width() / 2),
              1);
}

TEST_F(ShortcutMenuVCTest, AnEmptySectionScrollsToItsHeaderInsteadOfCrashing) {
  auto editor = open(storePhoto());
  // "Favorites" is section 1 and has no look, so there is no row 0 to scroll to.
  editor->filters = {{"", {look("NO FILTER")}}, {"Favorites", {}}, {"Black", {look("BW01")}}};
  editor->setSelectedMenu(EditVC::filtersMenu);
  editor->showFiltersPanel();
  auto strip = editor->filterCollectionView.lock();
  strip->reloadData();
  driver().runUntilIdle();
  auto bar = editor->shortcutMenuVC.lock();
  // The bar holds its own copy of the sections, so it has to be given the same list as the strip
  // for the numbers to agree.
  bar->filters = editor->filters;
  auto view = bar->shortcutCollectionView.lock();
  view->reloadData();
  bar->didSelectItem(*view, {0, 0});
  driver().advance(1);
  EXPECT_EQ(bar->selectedSectionIndex, 1);
  auto header = strip->collectionViewLayout()->layoutAttributesForSupplementaryView(
      ui::CollectionView::elementKindSectionHeader, {1, 0});
  ASSERT_TRUE(header);
  EXPECT_NEAR(strip->contentOffset().x, std::min(header->frame.minX(),
                                                 strip->maximumContentOffset().x), 1);
}

TEST_F(ShortcutMenuVCTest, UpdateFiltersFollowsTheEditorsSelection) {
  auto editor = open(storePhoto());
  auto bar = editor->shortcutMenuVC.lock();
  // Taking the look from the last section makes the expected index differ from the bar's initial
  // 0. That section must hold at least one look for front() to be valid.
  editor->kivEditor->selectedFilter = editor->filters.back().filters.front()->id.value();
  editor->syncFilterSelection();
  settle();
  EXPECT_EQ(bar->selectedSectionIndex, int64_t(editor->filters.size()) - 1);
}

}  // namespace
}  // namespace mirvok
