/*
 * Tests the bars' layout around the width limit, the button colours in their states, and the
 * picker's selecting and turning. Bars are built on their own and laid out by hand, while the
 * picker sits under a driver's root view because its taps find buttons by accessibility
 * identifier. The picker test is one sequence in which each step relies on the selection left by
 * the one before.
 */
#include "editor/cropper/CropperBars.h"

#include <gtest/gtest.h>

#include "editor/cropper/AspectRatioPicker.h"
#include "editor/cropper/QCropperConfig.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"

namespace mirvok::QCropper {
namespace {

class CropperBarsTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the named colour and images are looked up among
  // these resources.
  static void SetUpTestSuite() { ui::Host::loadBundleResources(); }
};

TEST_F(CropperBarsTest, OuterButtonsKeepAMarginFrom600Points) {
  // 599 and 600 sit on either side of the limit, which shows that 600 itself already gets the
  // margin.
  const struct { double width, margin; } cases[] = {{599, 0}, {600, 20}, {390, 0}, {1024, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto top = TopBar::make(cg::Rect(0, 0, c.width, 91));
    auto bottom = Toolbar::make(cg::Rect(0, 0, c.width, 78));
    // Runs layoutSubviews(), which applies the margin. The constructors place the buttons without
    // one, so the 600 and 1024 cases would fail without this call.
    top->layoutIfNeeded();
    bottom->layoutIfNeeded();
    EXPECT_EQ(top->flipButton()->frame().minX(), c.margin);
    EXPECT_EQ(top->rotateButton()->frame().minX(), c.margin + 44);
    EXPECT_EQ(top->aspectRationButton()->frame().maxX(), c.width - c.margin);
    EXPECT_EQ(top->flipButton()->frame().minY(), 91 - 44);
    EXPECT_EQ(bottom->cancelButton()->frame().minX(), c.margin);
    EXPECT_EQ(bottom->doneButton()->frame().maxX(), c.width - c.margin);
    EXPECT_EQ(bottom->resetButton()->center().x, c.width / 2);
  }
}

TEST_F(CropperBarsTest, ButtonLooks) {
  auto top = TopBar::make(cg::Rect(0, 0, 390, 91));
  auto& icon = *top->aspectRationButton();
  EXPECT_EQ(icon.tintColor(), ui::Color::white(0.725));
  icon.setSelected(true);
  EXPECT_EQ(icon.tintColor(), highlightColor());
  // Deselecting has to restore the plain tint, not just selecting change it.
  icon.setSelected(false);
  EXPECT_EQ(icon.tintColor(), ui::Color::white(0.725));
  EXPECT_EQ(highlightColor(), *ui::Color::named("ColorNEON"));

  auto bar = Toolbar::make(cg::Rect(0, 0, 390, 78));
  auto& done = *bar->doneButton();
  EXPECT_EQ(done.currentTitleColor(), highlightColor());
  done.setEnabled(false);
  EXPECT_EQ(done.currentTitleColor(), ui::Color::white(0.4));
  EXPECT_TRUE(bar->resetButton()->isHidden());
  EXPECT_EQ(done.frame().width(), textWidth("Done", ui::Font::systemFont(17)) + 20);
  EXPECT_EQ(done.frame().height(), 44);
  // The first subview is the one furthest back, so this checks that the blur lies behind the
  // buttons.
  EXPECT_EQ(bar->subviews().front(), bar->blurBackgroundView());
  EXPECT_FALSE(bar->blurBackgroundView()->isUserInteractionEnabled());
  EXPECT_FLOAT_EQ(float(bar->blurBackgroundView()->alpha()), 0.3f);
}

// Records each ratio told as its text, so order and number of calls can both be checked.
class Listener : public AspectRatioPickerDelegate {
 public:
  void didSelectAspectRatio(const AspectRatio& r) override { told.push_back(r.description()); }
  std::vector<std::string> told;
};

TEST_F(CropperBarsTest, PickerSelectsAndTurns) {
  auto root = ui::ViewController::make();
  ui::Driver driver(root);
  auto picker = AspectRatioPicker::make(cg::Rect(0, 600, 390, 80));
  // Held in a local because the picker keeps only a weak pointer; otherwise the listener would be
  // gone before the first tap.
  auto listener = std::make_shared<Listener>();
  picker->delegate = listener;
  root->view()->addSubview(picker);
  picker->aspectRatios = {AspectRatio::original(), AspectRatio::freeForm(), AspectRatio::square(),
                          AspectRatio::ratio(9, 16)};
  // make() creates no ratio buttons, so the row must be built from the new list before a tap can
  // find one.
  picker->reloadAspectRatioButtons();
  EXPECT_EQ(picker->scrollView()->frame().minY(), 80 - 8 - 20);
  driver.runUntilIdle();

  driver.tap("cropper.ratio.9:16");
  EXPECT_EQ(listener->told, (std::vector<std::string>{"9:16"}));
  EXPECT_TRUE(picker->ratioButtons()[3]->isSelected());
  driver.tap("cropper.ratio.9:16");  // already selected
  EXPECT_EQ(listener->told.size(), 1u);

  // Neither box acts until one is selected.
  driver.tap("cropper.box.horizontal");
  EXPECT_EQ(listener->told.size(), 1u);
  picker->selectedBox = Box::vertical;
  // Setting `selectedBox` alone leaves the buttons unchanged; this call shows it on them and so
  // makes the horizontal box respond.
  picker->updateBoxButtons();
  driver.tap("cropper.box.horizontal");
  std::vector<std::string> titles;
  for (const auto& b : picker->ratioButtons()) titles.push_back(*b->currentTitle());
  // Only the numeric ratio changes its title when turned; the other three read the same.
  EXPECT_EQ(titles, (std::vector<std::string>{"ORIGINAL", "FREEFORM", "SQUARE", "16:9"}));
  EXPECT_EQ(listener->told.back(), "16:9");
  EXPECT_TRUE(picker->rotated);
  EXPECT_TRUE(picker->horizontalButton()->isSelected());
  EXPECT_FALSE(picker->verticalButton()->isSelected());
  EXPECT_TRUE(picker->ratioButtons()[3]->isSelected());

  picker->aspectRatios.clear();
  picker->reloadAspectRatioButtons();
  // The 18-point start plus the closing 9, with no buttons between.
  EXPECT_EQ(picker->scrollView()->contentSize().width, 27);
}

}  // namespace
}  // namespace mirvok::QCropper
