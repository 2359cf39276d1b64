/*
 * Builds each kit cell through its make(), then reads back what a screen would see: frames, fonts,
 * colours, sublayers and subviews reached through the weak outlets. The fixture loads the bundle
 * before each test, and the texture tests share helpers that make a laid-out cell and find its
 * frame lines by layer name. Texture cells are driven in the order a strip uses them: lay out,
 * configure the place, select, reuse. Every cell stays in a local variable, or a temporary within
 * one expression, while its outlets are locked, since the outlets don't keep their views alive.
 */
#include "ui/KitCells.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/uikit/ImageView.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

class KitCellTest : public ::testing::Test {
 protected:
  // SetUp runs before each test, so any test can be run alone and still find the bundle's assets.
  void SetUp() override { test::loadBundleOnce(); }
  // Laid out at 80 by 40 before it is returned, so expected line frames follow from that size.
  static std::shared_ptr<TextureCVCell> cell() {
    auto c = TextureCVCell::make();
    c->setFrame(cg::Rect(0, 0, 80, 40));
    c->layoutIfNeeded();
    return c;
  }
  // A set merges lines of the same name, so it can't reveal a line drawn twice; the first test
  // counts the layers separately for that.
  static std::set<std::string> edges(TextureCVCell& c) {
    std::set<std::string> names;
    for (const auto& l : c.bgView.lock()->layer().sublayers())
      if (l->name().starts_with("Edge_")) names.insert(l->name());
    return names;
  }
  // The pointer is borrowed from the sublayer list and is null when no layer has the name. Callers
  // look the line up again after each change instead of keeping it.
  static const ui::Layer* edge(TextureCVCell& c, const std::string& name) {
    for (const auto& l : c.bgView.lock()->layer().sublayers())
      if (l->name() == name) return l.get();
    return nullptr;
  }
};

TEST_F(KitCellTest, FirstInnerAndLastCellsShareSingleLines) {
  const std::set<std::string> open{"Edge_Top", "Edge_Left", "Edge_Bottom"};
  const std::set<std::string> closed{"Edge_Top", "Edge_Left", "Edge_Bottom", "Edge_Right"};
  // Only the last cell closes its right side; elsewhere the next cell's left line serves as the
  // divider. A strip of one cell is both first and last, so it gets all four lines.
  struct Case {
    bool first, last;
    std::set<std::string> expected;
  } cases[] = {{true, false, open}, {false, false, open}, {false, true, closed}, {true, true, closed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << c.last);
    auto texture = cell();
    texture->updateSelectionAppearance(c.first, c.last);
    EXPECT_EQ(edges(*texture), c.expected);
    texture->updateSelectionAppearance(c.first, c.last);  // again: no line twice
    size_t lines = 0;
    for (const auto& l : texture->bgView.lock()->layer().sublayers())
      lines += l->name().starts_with("Edge_");
    EXPECT_EQ(lines, c.expected.size());
  }
  auto last = cell();
  last->updateSelectionAppearance(false, true);
  // A 1-point line inside the far edge starts at the size minus one: x = 80 - 1 = 79 here, and y =
  // 40 - 1 = 39 for the bottom line.
  EXPECT_EQ(edge(*last, "Edge_Right")->frame(), cg::Rect(79, 0, 1, 40));
  EXPECT_EQ(edge(*last, "Edge_Bottom")->frame(), cg::Rect(0, 39, 80, 1));
  // The lines follow a new size.
  last->setFrame(cg::Rect(0, 0, 100, 50));
  // Layout alone must move the lines, as updateSelectionAppearance isn't called again; the right
  // one goes to 100 - 1 = 99.
  last->layoutIfNeeded();
  EXPECT_EQ(edge(*last, "Edge_Right")->frame(), cg::Rect(99, 0, 1, 50));
}

TEST_F(KitCellTest, SelectionColoursFollowTheAppearance) {
  auto texture = cell();
  texture->updateSelectionAppearance(true, true);
  test::expectAsset(edge(*texture, "Edge_Top")->backgroundColor(), "ColorText");
  texture->setSelected(true);
  EXPECT_EQ(edge(*texture, "Edge_Top")->backgroundColor(), ui::Color::black());
  // The cell is still selected and isn't reconfigured, so the style change by itself has to turn
  // the black lines neon.
  texture->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  test::expectAsset(edge(*texture, "Edge_Left")->backgroundColor(), "ColorNEON");
  texture->setSelected(false);
  test::expectAsset(edge(*texture, "Edge_Left")->backgroundColor(), "ColorText");
}

TEST_F(KitCellTest, AReusedCellHasNoLinesUntilConfigured) {
  auto texture = cell();
  auto other = ui::Layer::make();
  // Added before the lines are drawn, so the check below shows that reuse removes layers by name
  // and not by position.
  texture->bgView.lock()->layer().addSublayer(other);
  texture->updateSelectionAppearance(false, true);
  texture->prepareForReuse();
  EXPECT_TRUE(edges(*texture).empty());
  // Other sublayers (the name label's, the extra one) stay in their order.
  const auto& left = texture->bgView.lock()->layer().sublayers();
  // Stops the test here on a wrong count, because the next lines index both entries.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].get(), &texture->nameLabel.lock()->layer());
  EXPECT_EQ(left[1], other);
}

TEST_F(KitCellTest, PictureTileShowsABundlePicture) {
  auto tile = OGPCVCell::make();
  tile->label.lock()->setText("Edits");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    tile->configure();
    seen.insert(tile->backgroundPictureName());
    ASSERT_TRUE(tile->backgroundImageView.lock()->image()) << tile->backgroundPictureName();
  }
  EXPECT_GT(seen.size(), 1u);  // 64 draws of four: all alike has odds 4^-63
  EXPECT_EQ(tile->backgroundImageView.lock()->contentMode(), ui::ContentMode::scaleAspectFill);
  EXPECT_EQ(tile->label.lock()->textColor(), ui::Color::whiteColor());
  EXPECT_EQ(tile->label.lock()->attributedText()->runs().at(0).attributes.underlineStyle,
            cg::UnderlineStyle::Single);
  EXPECT_EQ(tile->contentView()->layer().borderWidth(), 1);
}

TEST_F(KitCellTest, OutletCellsHoldTheirStyledViews) {
  auto export_ = ExportDetailTVCell::make();
  ASSERT_TRUE(export_->headline.lock() && export_->subHeadline.lock());
  EXPECT_EQ(export_->headline.lock()->font().name, "Geist-Regular");
  EXPECT_EQ(export_->copyBtn.lock()->titleFont().name, "Geist-Light");
  // This also fails when both outlets are empty, since two null pointers compare equal.
  EXPECT_NE(export_->copyBtn.lock(), export_->lookBtn.lock());

  auto preset = PresetCell::make();
  for (const auto& v : {preset->fadeView.lock(), preset->presetNameBgView.lock(),
                        preset->borderView.lock(), preset->bigBorderView.lock(),
                        preset->addedView.lock()})
    EXPECT_TRUE(v && v->superview() == preset->contentView());
  EXPECT_EQ(preset->presetLabel.lock()->font().name, "InstrumentSerif-Regular");
  preset->setFrame(cg::Rect(0, 0, 100, 140));
  preset->layoutIfNeeded();
  // The name strip is 24 points high at the bottom of the cell: 140 - 24 = 116.
  EXPECT_EQ(preset->presetNameBgView.lock()->frame(), cg::Rect(0, 116, 100, 24));

  EXPECT_EQ(ShortcutMenuCVCell::make()->menuLabel.lock()->font().pointSize, 10);
  EXPECT_EQ(HomeMenuCVCell::make()->menuBtn.lock()->layer().borderWidth(), 1);
  EXPECT_EQ(CamFilterCVCell::make()->filterLabel.lock()->font().name, "HelveticaNeue");
  EXPECT_TRUE(MenuKivCVCell::make()->imageView.lock());
  auto quick = QuickPresetTVCell::make();
  EXPECT_EQ(quick->nameLabel.lock()->font().name, "Geist-Regular");
  EXPECT_TRUE(quick->presetImage.lock());
}

TEST_F(KitCellTest, EditorMenuCellHoldsItsBoxedButton) {
  auto cell = MenuCVCell::make();
  auto button = cell->menuButton.lock();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->superview(), cell->contentView());
}

TEST_F(KitCellTest, TheResetOverlayIsMadeOnceAndHiddenOnReuse) {
  auto cell = EditCVCell::make();
  auto host = cell->editOverlayView.lock();
  ASSERT_TRUE(host);
  auto marker = ui::View::make();
  // Added before the reset overlay exists, so finding the overlay at the front later proves it was
  // inserted at the bottom and not appended.
  host->addSubview(marker);
  cell->showResetOverlay(false);  // hiding on a fresh cell makes nothing
  EXPECT_FALSE(cell->resetOverlayView);
  cell->showResetOverlay(true);
  cell->showResetOverlay(true);
  ASSERT_TRUE(cell->resetOverlayView);
  EXPECT_EQ(host->subviews().size(), 2u);
  EXPECT_EQ(host->subviews().front(), cell->resetOverlayView);  // below the overlay's others
  EXPECT_FALSE(cell->resetOverlayView->isHidden());
  // The overlay takes no touches itself, so it doesn't intercept taps on the tile.
  EXPECT_FALSE(cell->resetOverlayView->isUserInteractionEnabled());
  cell->prepareForReuse();
  EXPECT_TRUE(cell->resetOverlayView->isHidden());
  cell->showResetOverlay(true);
  EXPECT_FALSE(cell->resetOverlayView->isHidden());
  // Still the marker and one overlay: reuse hides the overlay, and showing it again brings back
  // the same view.
  EXPECT_EQ(host->subviews().size(), 2u);
}

}  // namespace
}  // namespace mirvok
