/*
 * Drives a text layer cell in a real view tree through a driver that moves the clock by hand. The
 * fixture puts one 120 by 50 cell on a root view, and the tests check its jiggle, its reset for
 * reuse, its selection colours and the size of its drag preview.
 */
#include "editor/photo/EditorCells.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"
#include "platform/uikit/ViewController.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

class TextLayerCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadBundleOnce();
    root_ = ui::ViewController::make();
    driver_ = std::make_unique<ui::Driver>(root_);
    cell_ = TextLayerOverviewCell::make();
    cell_->setFrame(cg::Rect(20, 100, 120, 50));
    root_->view()->addSubview(cell_);
    driver_->runUntilIdle();
  }
  int jiggles() {
    // Counts the matching keys instead of asking isJiggling(), so a jiggle attached twice would
    // show as 2.
    const auto keys = cell_->contentView()->layer().animationKeys();
    return int(std::ranges::count(keys, std::string(TextLayerOverviewCell::kJiggleRotationKey)));
  }

  std::shared_ptr<ui::ViewController> root_;
  std::unique_ptr<ui::Driver> driver_;
  std::shared_ptr<TextLayerOverviewCell> cell_;
};

TEST_F(TextLayerCellTest, OneJiggleHoweverOftenStartedAndItKeepsGoing) {
  cell_->startJiggle();
  cell_->startJiggle();
  EXPECT_EQ(jiggles(), 1);
  // With at most 0.08 seconds of delay and 0.075 per swing, one second holds at least 12 swings,
  // so the key is still there only if swings keep starting the next.
  driver_->advance(1);  // many swings later
  EXPECT_EQ(jiggles(), 1);
  EXPECT_TRUE(cell_->isJiggling());
  cell_->stopJiggle();
  EXPECT_EQ(jiggles(), 0);
  // Lets time pass after the stop, to catch an end handler that would start another swing.
  driver_->advance(1);
  EXPECT_EQ(jiggles(), 0);
  EXPECT_EQ(cell_->contentView()->transform(), cg::AffineTransform::identity());
}

TEST_F(TextLayerCellTest, ReuseComesBackStillWithoutTheRemoveButton) {
  int removals = 0;
  cell_->onRemoveTap = [&] { ++removals; };
  // Set by hand because prepareForReuse stops the jiggle only when this is true.
  cell_->isMoveModeEnabled = true;
  cell_->removeButton->setHidden(false);
  cell_->startJiggle();
  driver_->runUntilIdle();
  driver_->tap("textLayerRemoveButton");
  EXPECT_EQ(removals, 1);
  cell_->prepareForReuse();
  EXPECT_FALSE(cell_->isMoveModeEnabled);
  EXPECT_FALSE(cell_->isJiggling());
  EXPECT_TRUE(cell_->removeButton->isHidden());
  EXPECT_FALSE(cell_->onRemoveTap);
}

TEST_F(TextLayerCellTest, SelectionColours) {
  cell_->applySelectionStyle(true);
  EXPECT_EQ(cell_->contentView()->backgroundColor(), ui::Color::named("ColorNEON"));
  EXPECT_EQ(cell_->titleLabel->textColor(), ui::Color::black());
  cell_->applySelectionStyle(false);
  EXPECT_EQ(cell_->contentView()->backgroundColor(), ui::Color::named("ColorBackground"));
  EXPECT_EQ(cell_->subtitleLabel->textColor(), ui::Color::named("ColorMuted"));
}

TEST_F(TextLayerCellTest, TheDragPreviewHasAnEightPointMargin) {
  const auto preview = makeTextLayerDragPreview(*cell_);
  ASSERT_TRUE(preview.view);
  // The cell's 120 by 50 plus 8 on both sides: 136 by 66.
  EXPECT_EQ(preview.view->bounds(), cg::Rect(0, 0, 136, 66));
  EXPECT_EQ(preview.visiblePath, cg::Rect(0, 0, 136, 66));
  ASSERT_EQ(preview.view->subviews().size(), 1u);
  EXPECT_EQ(preview.view->subviews()[0]->frame(), cg::Rect(8, 8, 120, 50));
  EXPECT_EQ(preview.view->backgroundColor(), ui::Color::clear());
}

}  // namespace
}  // namespace mirvok
