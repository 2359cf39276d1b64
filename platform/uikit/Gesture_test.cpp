/*
 * Feeds scripted touches through a real window and checks which states the recognisers and
 * controls on its views report. Each test starts from a new fixture holding a window, a target
 * view that fills it and a manual clock, so timeouts elapse without real waiting. Touch timestamps
 * come from the fixture's own time, which has to move together with that clock whenever a test
 * depends on a delay. Recorders collect the states seen inside actions, because a recogniser may
 * already be back to possible when the test looks at it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

using State = GestureRecognizer::State;

struct GestureFixture : ::testing::Test {
  std::shared_ptr<fnd::ManualClock> clock = fnd::ManualClock::make();
  // Built from clock, so it must stay declared after it; window and target follow, and so are
  // destroyed while the manual clock is still installed.
  fnd::ScopedClock scoped{clock};
  std::shared_ptr<Window> window = Window::make(cg::Rect(0, 0, 300, 300));
  std::shared_ptr<View> target = View::make(cg::Rect(0, 0, 300, 300));
  double t = 0;

  GestureFixture() { window->addSubview(target); }
  void down(cg::Point p, int64_t finger = 0) {
    window->handleTouch(finger, Touch::Phase::began, p, t);
  }
  // Advances only the touch timestamp, by 16 ms, and leaves the clock alone, so a drag by itself
  // brings no clock-driven timeout closer.
  void move(cg::Point p, int64_t finger = 0) {
    t += 0.016;
    window->handleTouch(finger, Touch::Phase::moved, p, t);
  }
  void up(cg::Point p, int64_t finger = 0) {
    window->handleTouch(finger, Touch::Phase::ended, p, t);
  }
  // Both touches carry the same timestamp, since neither call changes t.
  void tap(cg::Point p) {
    down(p);
    up(p);
  }
  void wait(double s) {
    t += s;
    clock->advance(s);
  }
};

// Records each action with the state it fired in.
struct Recorder {
  std::vector<State> states;
  // The action keeps a pointer to this recorder, so the recorder must stay in place and outlive
  // every touch sent to its recogniser.
  GestureRecognizer::Action action() {
    return [this](GestureRecognizer& g) { states.push_back(g.state()); };
  }
};

TEST_F(GestureFixture, SingleTapWaitsForDoubleTapToFail) {
  Recorder single, dbl;
  auto one = TapGestureRecognizer::make(single.action());
  auto two = TapGestureRecognizer::make(dbl.action());
  two->numberOfTapsRequired = 2;
  // The wait goes one way: the single tap depends on the double tap, which is free to recognise at
  // once.
  one->require(two);
  target->addGestureRecognizer(one);
  target->addGestureRecognizer(two);

  tap({50, 50});
  EXPECT_TRUE(single.states.empty());  // held back while the double tap may still come
  EXPECT_TRUE(one->hasPendingRecognition());
  wait(0.2);
  EXPECT_TRUE(single.states.empty());
  // Now 0.4 s after the tap; with the check at 0.2 s this brackets the double tap's timeout
  // between the two.
  wait(0.2);  // the double tap timed out and failed: the single tap goes through
  EXPECT_EQ(single.states, (std::vector<State>{State::ended}));
  EXPECT_TRUE(dbl.states.empty());
  EXPECT_EQ(one->state(), State::possible);

  single.states.clear();
  tap({50, 50});
  wait(0.1);
  tap({52, 50});
  EXPECT_EQ(dbl.states, (std::vector<State>{State::ended}));
  EXPECT_TRUE(single.states.empty());  // the double tap won: the single one failed
  // Gives any leftover timeout the time to fire, which would show up as a late single tap.
  wait(1);
  EXPECT_TRUE(single.states.empty());
}

TEST_F(GestureFixture, TapFailsWhenTheFingerMoves) {
  Recorder r;
  auto tapG = TapGestureRecognizer::make(r.action());
  target->addGestureRecognizer(tapG);
  down({10, 10});
  move({30, 10});
  up({30, 10});
  EXPECT_TRUE(r.states.empty());
  EXPECT_EQ(tapG->state(), State::possible);  // reset once the touches are up
}

TEST_F(GestureFixture, PanStatesTranslationAndExclusion) {
  Recorder pan, tapR;
  auto panG = PanGestureRecognizer::make(pan.action());
  auto tapG = TapGestureRecognizer::make(tapR.action());
  target->addGestureRecognizer(panG);
  target->addGestureRecognizer(tapG);
  down({100, 100});
  move({105, 100});
  EXPECT_EQ(panG->state(), State::possible);  // within the hysteresis
  move({130, 110});
  EXPECT_EQ(panG->state(), State::began);
  // Counted from the touch-down point, not from where the hysteresis was passed: (130, 110) less
  // (100, 100) is (30, 10).
  EXPECT_EQ(panG->translation(target.get()), (cg::Point{30, 10}));
  move({140, 110});
  // Makes the current point the new zero, so the next move from (140, 110) to (150, 120) reads as
  // (10, 10); it adds no state to the recorder.
  panG->setTranslation({0, 0}, target.get());
  move({150, 120});
  EXPECT_EQ(panG->translation(target.get()), (cg::Point{10, 10}));
  up({150, 120});
  EXPECT_EQ(pan.states,
            (std::vector<State>{State::began, State::changed, State::changed, State::ended}));
  EXPECT_TRUE(tapR.states.empty());
}

TEST_F(GestureFixture, PanWaitsForAnotherPanToFail) {
  // The picture's pan waits for the crop-box pan; when that one fails, the picture pans.
  Recorder box, picture;
  auto boxPan = PanGestureRecognizer::make(box.action());
  auto picturePan = PanGestureRecognizer::make(picture.action());
  struct OnlyNearEdge : GestureRecognizerDelegate {
    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override {
      // Start and current points give the same answer in both drags: 200 and 230 are refused, 20
      // and 40 are allowed.
      return g.location(nullptr).x < 50;
    }
  };
  // The recogniser holds its delegate weakly, so this local pointer is what keeps it alive through
  // both drags.
  auto delegate = std::make_shared<OnlyNearEdge>();
  boxPan->setDelegate(delegate);
  picturePan->require(boxPan);
  target->addGestureRecognizer(boxPan);
  target->addGestureRecognizer(picturePan);

  down({200, 200});
  move({230, 200});
  EXPECT_EQ(boxPan->state(), State::failed);  // its begin was refused; reset when the touch lifts
  EXPECT_EQ(picture.states, (std::vector<State>{State::began}));
  up({230, 200});

  picture.states.clear();
  down({20, 200});
  move({40, 220});
  EXPECT_EQ(box.states, (std::vector<State>{State::began}));
  EXPECT_TRUE(picture.states.empty());
  up({40, 220});
  EXPECT_TRUE(picture.states.empty());
}

TEST_F(GestureFixture, SimultaneousRecognitionByDelegate) {
  Recorder pinch, pan;
  auto pinchG = PinchGestureRecognizer::make(pinch.action());
  auto panG = PanGestureRecognizer::make(pan.action());
  target->addGestureRecognizer(pinchG);
  target->addGestureRecognizer(panG);
  struct Both : GestureRecognizerDelegate {
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
      return true;
    }
  };
  // The fingers spread from 100 to 160 points apart while their centre shifts from (150, 100) to
  // (160, 130), giving both the pinch and the pan something to recognise.
  const auto runPinch = [&] {
    down({100, 100}, 0);
    down({200, 100}, 1);
    move({80, 130}, 0);
    move({240, 130}, 1);
    up({80, 130}, 0);
    up({240, 130}, 1);
  };
  runPinch();
  EXPECT_FALSE(pinch.states.empty());
  EXPECT_TRUE(pan.states.empty());  // the pinch began first and excludes the pan
  pinch.states.clear();

  auto both = std::make_shared<Both>();
  // Set on the pinch alone: one side's consent has to be enough for both to run.
  pinchG->setDelegate(both);
  runPinch();
  EXPECT_FALSE(pinch.states.empty());
  EXPECT_FALSE(pan.states.empty());
}

TEST_F(GestureFixture, PinchScale) {
  double lastScale = 0;
  auto pinchG = PinchGestureRecognizer::make(
      [&](GestureRecognizer& g) { lastScale = static_cast<PinchGestureRecognizer&>(g).scale(); });
  target->addGestureRecognizer(pinchG);
  down({100, 100}, 0);
  down({200, 100}, 1);
  // The distance grows from 100 to 150 here and to 200 with the next move, and 200 / 100 gives the
  // scale of 2.
  move({50, 100}, 0);
  move({250, 100}, 1);
  EXPECT_DOUBLE_EQ(lastScale, 2.0);
  up({50, 100}, 0);
  EXPECT_EQ(pinchG->state(), State::ended);  // one finger left: the pinch is over
  up({250, 100}, 1);
  EXPECT_EQ(pinchG->state(), State::possible);
}

TEST_F(GestureFixture, LongPressOnTheClock) {
  Recorder r;
  auto lp = LongPressGestureRecognizer::make(r.action());
  target->addGestureRecognizer(lp);
  down({100, 100});
  wait(0.4);
  EXPECT_TRUE(r.states.empty());
  // 0.6 s in total, so the default press duration must lie between 0.4 and 0.6 s.
  wait(0.2);
  EXPECT_EQ(r.states, (std::vector<State>{State::began}));
  // Once the press has begun, a 20-point move reports a change instead of failing it.
  move({120, 100});
  up({120, 100});
  EXPECT_EQ(r.states, (std::vector<State>{State::began, State::changed, State::ended}));
  // Moving away before the duration fails it.
  r.states.clear();
  down({100, 100});
  move({130, 100});
  wait(1);
  up({130, 100});
  EXPECT_TRUE(r.states.empty());
}

TEST_F(GestureFixture, ButtonTrackingAndCancel) {
  auto button = Button::make(Button::Type::system, cg::Rect(50, 50, 100, 40));
  target->addSubview(button);
  std::vector<unsigned> events;
  button->addAction(controlEvent::touchDown | controlEvent::touchUpInside |
                        controlEvent::touchUpOutside | controlEvent::touchCancel,
                    [&](Control& c) { events.push_back(c.isHighlighted()); });
  int taps = 0;
  button->addAction(controlEvent::touchUpInside, [&](Control&) { ++taps; });
  tap({60, 60});
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(button->isHighlighted());
  // Up far outside (beyond the 70-point margin) is no tap.
  down({60, 60});
  EXPECT_TRUE(button->isHighlighted());
  // The button ends at (150, 90), so this point is 140 points past its right edge and 200 below
  // it.
  move({290, 290});
  EXPECT_FALSE(button->isHighlighted());
  up({290, 290});
  EXPECT_EQ(taps, 1);
  // A single-tap recogniser on the superview does not take the button's tap.
  Recorder r;
  target->addGestureRecognizer(TapGestureRecognizer::make(r.action()));
  tap({60, 60});
  EXPECT_EQ(taps, 2);
  EXPECT_TRUE(r.states.empty());
  // A pan on the superview cancels the button's touch once it begins.
  int cancels = 0;
  button->addAction(controlEvent::touchCancel, [&](Control&) { ++cancels; });
  target->addGestureRecognizer(PanGestureRecognizer::make());
  down({60, 60});
  // Only 10 points below the button, well inside the 70-point margin, so the cancel comes from the
  // pan and not from the distance.
  move({100, 100});
  up({100, 100});
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(taps, 2);
  // Disabled: touches pass through.
  button->setEnabled(false);
  EXPECT_EQ(window->hitTest({60, 60}, nullptr), target);
}

TEST_F(GestureFixture, SliderDragSendsValueChangedButSetValueDoesNot) {
  auto slider = Slider::make(cg::Rect(0, 100, 228, 31));  // track 200 wide
  target->addSubview(slider);
  int changes = 0;
  slider->addAction(controlEvent::valueChanged, [&](Control&) { ++changes; });
  slider->setValue(0.5);
  EXPECT_EQ(changes, 0);
  // The thumb's centre is converted to window coordinates, which handleTouch expects; 15 is about
  // half the slider's height.
  const cg::Point thumb = slider->convert(cg::Point{slider->thumbRect().midX(), 15}, nullptr);
  down(thumb);
  move({thumb.x + 50, thumb.y});
  up({thumb.x + 50, thumb.y});
  // 50 points on a 200-point track add 0.25 to the starting 0.5.
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  EXPECT_EQ(changes, 1);
  // A touch on the track away from the thumb does not move it.
  down({10, 115});
  move({30, 115});
  up({30, 115});
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

}  // namespace
}  // namespace ui
