/*
 * Checks the overlay through the state of its views and layers, without drawing. The hole is
 * tested by asking the shape layer which points it fills, and the animation runs on a manual
 * clock, so no real time passes.
 */
#include "editor/cropper/Overlay.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/uikit/Timing.h"

namespace mirvok::QCropper {
namespace {

TEST(Overlay, BorderBlurAndGrid) {
  auto overlay = Overlay::make(cg::Rect(0, 0, 390, 844));
  EXPECT_FALSE(overlay->isUserInteractionEnabled());
  EXPECT_EQ(overlay->cropBox()->layer().borderWidth(), 1);
  overlay->setFree(false);
  EXPECT_EQ(overlay->cropBox()->layer().borderWidth(), 2);
  overlay->setFree(true);
  EXPECT_EQ(overlay->cropBox()->layer().borderWidth(), 1);

  const auto& mask = *overlay->translucentMaskView();
  EXPECT_TRUE(mask.effect());
  // Set while the blur is on, so it must stay hidden until setBlur(false).
  overlay->setMaskColor(ui::Color::black());
  EXPECT_EQ(mask.backgroundColor(), ui::Color::clear());  // the blur is on
  overlay->setBlur(false);
  EXPECT_FALSE(mask.effect());
  EXPECT_EQ(mask.backgroundColor(), ui::Color::black());

  overlay->setGridLinesCount(8);
  EXPECT_EQ(overlay->cropBox()->gridLinesView()->horizontalLinesCount, 8u);
  EXPECT_EQ(overlay->cropBox()->gridLinesView()->verticalLinesCount, 8u);
  overlay->setGridLinesAlpha(1);
  EXPECT_EQ(overlay->cropBox()->gridLinesView()->alpha(), 1);
}

TEST(Overlay, HoleFollowsTheBox) {
  auto overlay = Overlay::make(cg::Rect(0, 0, 390, 844));
  // The box covers x from 45 to 345 and y from 300 to 500.
  overlay->setCropBoxFrame(cg::Rect(45, 300, 300, 200));
  auto shape =
      std::dynamic_pointer_cast<ui::ShapeLayer>(overlay->translucentMaskView()->layer().mask());
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->fillRule(), ui::ShapeLayer::FillRule::evenOdd);
  EXPECT_TRUE(shape->fillContains({10, 10}));
  EXPECT_FALSE(shape->fillContains({100, 400}));  // inside the hole
  overlay->isCircular = true;
  overlay->updateMask(false);
  EXPECT_EQ(overlay->cropBox()->layer().cornerRadius(), 100);
  EXPECT_TRUE(overlay->cropBox()->clipsToBounds());
  // The arc's centre is (145, 400), about 139 points away and so beyond the radius of 100.
  EXPECT_TRUE(shape->fillContains({47, 302}));  // a rounded corner of the hole is masked

  auto clock = fnd::ManualClock::make();
  // Installed before the animated change, so that the animation takes its time from this clock.
  fnd::ScopedClock scoped(clock);
  overlay->isCircular = false;
  overlay->setCropBoxFrame(cg::Rect(0, 0, 100, 100), true);
  EXPECT_EQ(shape->animationKeys(), (std::vector<std::string>{"path"}));
  // Just past the animation's 0.25 s, after which its key must be gone.
  clock->advance(0.3);
  EXPECT_TRUE(shape->animationKeys().empty());
}

}  // namespace
}  // namespace mirvok::QCropper
