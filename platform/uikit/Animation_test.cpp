/*
 * Checks what animations show over time against the model values, then the timing curves by
 * themselves. The fixture puts a manual clock in place, so time passes only through advance, and
 * each test reads the layer's presentation at timing::now(). Completions that fall due are
 * expected right after advance; the one for a zero duration needs the main run loop to turn.
 */
#include "platform/uikit/Animation.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Timing.h"
#include "platform/uikit/View.h"

namespace ui {
namespace {

// Member order matters: the view is made after the manual clock is in place and destroyed before
// that clock is taken away again.
struct AnimationFixture : ::testing::Test {
  std::shared_ptr<fnd::ManualClock> clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped{clock};
  std::shared_ptr<View> v = View::make(cg::Rect(0, 0, 100, 100));
};

TEST_F(AnimationFixture, ModelAtOnceCompletionAfterTheDuration) {
  std::vector<bool> done;
  View::animate(
      0.25, 0, animationOption::curveLinear,
      [&] {
        v->setAlpha(0);
        v->setCenter({150, 50});
      },
      [&](bool finished) { done.push_back(finished); });
  EXPECT_EQ(v->alpha(), 0);  // the model value changed at once
  EXPECT_EQ(v->center(), (cg::Point{150, 50}));
  const auto p0 = v->layer().presentation(timing::now());
  EXPECT_FLOAT_EQ(p0.opacity, 1);  // what is shown starts from the old value
  clock->advance(0.125);
  const auto half = v->layer().presentation(timing::now());
  EXPECT_FLOAT_EQ(half.opacity, 0.5f);
  // The 100 by 100 view starts centred at (50, 50), so halfway to 150 is 100.
  EXPECT_DOUBLE_EQ(half.position.x, 100);
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(Layer::anyAnimating(timing::now()));
  clock->advance(0.125);
  // The end is inclusive: at exactly 0.25 the animation counts as over.
  EXPECT_EQ(done, (std::vector<bool>{true}));
  EXPECT_FLOAT_EQ(v->layer().presentation(timing::now()).opacity, 0);
  EXPECT_FALSE(Layer::anyAnimating(timing::now()));
}

TEST_F(AnimationFixture, DelayZeroDurationAndNoChanges) {
  int done = 0;
  View::animate(
      0.25, 0.5, 0, [&] { v->setAlpha(0.5); }, [&](bool) { ++done; });
  EXPECT_FLOAT_EQ(v->alpha(), 0.5f);
  clock->advance(0.25);
  EXPECT_FLOAT_EQ(v->layer().presentation(timing::now()).opacity, 1);  // the old value waits
  // The clock now stands at 0.5, the very moment the delay ends, where progress is still at its
  // start. The animation ends at 0.75, so the next step to 0.7 must not complete it.
  clock->advance(0.25);
  EXPECT_FLOAT_EQ(v->layer().presentation(timing::now()).opacity, 1);  // not started yet
  clock->advance(0.2);
  EXPECT_EQ(done, 0);
  clock->advance(0.05);
  EXPECT_EQ(done, 1);
  // Zero duration: the completion still comes on the main loop, not inside animate.
  View::animate(
      0, [&] { v->setAlpha(1); }, [&](bool) { ++done; });
  EXPECT_EQ(done, 1);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(done, 2);
}

TEST_F(AnimationFixture, SpringSettlesOnTheTarget) {
  bool done = false;
  View::animateSpring(
      0.5, 0, 0.7, 0, 0,
      [&] {
        v->setCenter({50, 250});
      },
      [&](bool) { done = true; });
  // With duration 0.5 and damping 0.7 the spring formula peaks at about 1.046 near 0.22 s, so y on
  // its way from 50 to 250 reaches about 259. Steps of 0.01 are fine enough to catch that.
  double maxY = 0;
  for (int i = 0; i < 50; ++i) {
    clock->advance(0.01);
    maxY = std::max(maxY, v->layer().presentation(timing::now()).position.y);
  }
  EXPECT_TRUE(done);
  EXPECT_GT(maxY, 250);  // under-damped: overshoots on the way
  // Exact equality holds because progress returns 1 itself once over, not the formula's near miss.
  EXPECT_DOUBLE_EQ(v->layer().presentation(timing::now()).position.y, 250);
}

TEST_F(AnimationFixture, RemovingAnimationsFinishesEarly) {
  std::vector<bool> done;
  View::animate(
      1, [&] { v->setAlpha(0.2); }, [&](bool f) { done.push_back(f); });
  // Removal runs the completion before it returns, with false. Passing the original end at 1 s
  // afterwards must not run it a second time.
  v->layer().removeAllAnimations();
  EXPECT_EQ(done, (std::vector<bool>{false}));
  clock->advance(2);
  EXPECT_EQ(done, (std::vector<bool>{false}));
  View::performWithoutAnimation([&] { View::animate(1, [&] { v->setAlpha(1); }); });
  EXPECT_TRUE(v->layer().animationKeys().size() <= 1);
}

TEST_F(AnimationFixture, ExplicitPathAnimation) {
  auto shape = ShapeLayer::make();
  shape->setPath(BezierPath::rect(cg::Rect(0, 0, 10, 10)));
  BasicAnimation a;
  a.keyPath = "path";
  a.from = BezierPath::rect(cg::Rect(0, 0, 10, 10));
  a.to = BezierPath::rect(cg::Rect(0, 0, 30, 30));
  a.duration = 0.2;
  std::vector<bool> stops;
  a.didStop = [&](bool f) { stops.push_back(f); };
  shape->addAnimation(a, "grow");
  // Halfway, as BasicAnimation is linear with no delay unless told otherwise. Both rectangles have
  // the same path elements, so their points blend, and sides of 10 and 30 give 20.
  clock->advance(0.1);
  EXPECT_EQ(shape->presentation(timing::now()).path->bounds(), cg::Rect(0, 0, 20, 20));
  EXPECT_EQ(shape->path().bounds(), cg::Rect(0, 0, 10, 10));  // the model path is untouched
  clock->advance(0.1);
  EXPECT_EQ(stops, (std::vector<bool>{true}));
  EXPECT_TRUE(shape->animationKeys().empty());
  // The finished animation is gone, so the shown path falls back to the model's 10 by 10 instead
  // of staying at 30.
  EXPECT_EQ(shape->presentation(timing::now()).path->bounds(), cg::Rect(0, 0, 10, 10));
}

TEST(TimingCurveTest, Shapes) {
  struct Case {
    TimingCurve curve;
    double at, expected, tolerance;
  };
  // easeIn and easeOut mirror each other, so their values at 0.5 add up to 1. Their tolerance is
  // wider because the expected numbers are rounded to four digits; linear hands x back unchanged.
  const Case cases[] = {{TimingCurve::linear, 0.3, 0.3, 1e-12},
                        {TimingCurve::easeInOut, 0.5, 0.5, 1e-6},
                        {TimingCurve::easeIn, 0.5, 0.3153, 1e-3},
                        {TimingCurve::easeOut, 0.5, 0.6847, 1e-3}};
  for (const Case& c : cases) {
    // Beginning at 0 and lasting 1 makes the time passed to progress the fraction itself.
    AnimationTiming t{0, 1, c.curve, std::nullopt};
    EXPECT_NEAR(t.progress(c.at), c.expected, c.tolerance);
    EXPECT_EQ(t.progress(1), 1);
  }
}

}  // namespace
}  // namespace ui
