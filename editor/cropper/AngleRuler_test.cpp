/*
 * Checks the ruler's arithmetic, its event order and its redraws on a headless screen. RulerScreen
 * hosts a ruler 390 points wide and logs each event as text. The tests move the scroll view or
 * call setValue, then compare the value, label, offset and log. The expected numbers rest on 4
 * points of scrolling per degree, with zero at 180.
 */
#include "editor/cropper/AngleRuler.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"

namespace mirvok::QCropper {
namespace {

// The ruler across a bare screen, with every event it sends in order.
struct RulerScreen {
  RulerScreen() : root(ui::ViewController::make()), driver(root) {
    root->view()->addSubview(ruler);
    // Logs the label's text with the event, which also shows that the label is updated before
    // listeners are called.
    ruler->addAction(ui::controlEvent::valueChanged, [this](ui::Control&) {
      events.push_back("changed " + ruler->valueLabel()->text());
    });
    ruler->addAction(ui::controlEvent::editingDidEnd,
                     [this](ui::Control&) { events.push_back("ended"); });
    driver.runUntilIdle();
  }
  // Lets go with the value at `degrees`, as a finger that stopped there.
  void letGoAt(double degrees) {
    auto& sv = *ruler->scrollView();
    // The inverse of the ruler's own conversion: 0.6 degrees is offset 182.4.
    sv.setContentOffset({(degrees + 45) * 4, 0});
    ruler->scrollViewDidEndDragging(sv, false);
  }
  std::shared_ptr<ui::ViewController> root;
  ui::Driver driver;
  std::shared_ptr<AngleRuler> ruler = AngleRuler::make(cg::Rect(0, 600, 390, 80));
  std::vector<std::string> events;
};

TEST(AngleRuler, ScrollingSetsTheValueWithinItsRange) {
  RulerScreen s;
  auto& sv = *s.ruler->scrollView();
  // 40 gaps of 9 points, plus the scroll view's width of 390 less two margins of 15.
  EXPECT_EQ(sv.contentSize().width, 360 + 360);
  EXPECT_EQ(sv.contentOffset().x, 180);  // 0 degrees under the middle line
  const struct {
    // 228 / 4 - 45 gives 12; the last two offsets lie beyond the ends and must be clamped.
    double offset, value;
  } cases[] = {{180, 0}, {228, 12}, {0, -45}, {360, 45}, {-40, -45}, {420, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    sv.setContentOffset({c.offset, 0});
    EXPECT_DOUBLE_EQ(s.ruler->value(), c.value);
  }
  // A finger dragging far past the end.
  s.driver.drag(cg::Point{300, 640}, cg::Point{0, 640}, 30);
  s.driver.advance(1);
  EXPECT_DOUBLE_EQ(s.ruler->value(), 45);
}

TEST(AngleRuler, SnapsToZeroBeforeTheEnd) {
  RulerScreen s;
  s.letGoAt(0.6);
  // Longer than the snap's 0.15, so the animation is over.
  s.driver.advance(0.2);
  EXPECT_EQ(s.ruler->value(), 0);
  // The label rounds 0.6 to "1"; the snap's change to 0 must come before the end.
  EXPECT_EQ(s.events, (std::vector<std::string>{"changed 1", "changed 0", "ended"}));
  s.events.clear();
  s.letGoAt(1.0);
  EXPECT_DOUBLE_EQ(s.ruler->value(), 1.0);
  EXPECT_EQ(s.events, (std::vector<std::string>{"changed 1", "ended"}));
  EXPECT_EQ(s.ruler->midScaleLine()->backgroundColor(), ui::Color::whiteColor());
}

TEST(AngleRuler, LabelAndZeroDot) {
  RulerScreen s;
  const struct {
    // Label and dot follow different rules: 0.4 reads "0" yet shows the dot, which hides only
    // below 0.01.
    double value;
    const char* text;
    bool dotHidden;
  } cases[] = {{-12.3, "-12", false}, {0.4, "0", false}, {0.009, "0", true},
               {0.01, "0", false},    {0, "0", true},    {44.6, "45", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    s.ruler->setValue(c.value, false);
    EXPECT_EQ(s.ruler->valueLabel()->text(), c.text);
    EXPECT_EQ(s.ruler->zeroDot()->isHidden(), c.dotHidden);
  }
  EXPECT_TRUE(s.events.empty());  // no events without asking
  s.ruler->setValue(-20, true);
  EXPECT_EQ(s.events, (std::vector<std::string>{"changed -20"}));
  EXPECT_EQ(s.ruler->scrollView()->contentOffset().x, 100);
}

TEST(AngleRuler, TicksRebuildOnlyForANewWidth) {
  RulerScreen s;
  // Collects layer addresses, so unchanged ticks can be told from a redraw that yields the same
  // three layers.
  const auto ticks = [&] {
    std::vector<const ui::Layer*> out;
    for (const auto& l : s.ruler->scrollView()->layer().sublayers())
      if (l->name() == AngleRuler::kLineName) out.push_back(l.get());
    return out;
  };
  const auto first = ticks();
  ASSERT_EQ(first.size(), 3u);
  // 0.4 wider is within the half-point tolerance, so the same layers must remain.
  s.ruler->setFrame(cg::Rect(0, 600, 390.4, 80));
  s.driver.runUntilIdle();
  EXPECT_EQ(ticks(), first);
  s.ruler->setValue(10, false);
  s.ruler->setFrame(cg::Rect(0, 600, 500, 80));
  s.driver.runUntilIdle();
  EXPECT_NE(ticks(), first);
  EXPECT_EQ(ticks().size(), 3u);
  EXPECT_EQ(s.ruler->scrollView()->frame(), cg::Rect(15, 0, 470, 80));
  EXPECT_DOUBLE_EQ(s.ruler->value(), 10);
  // (10 + 45) * 4, the same offset as at the old width.
  EXPECT_EQ(s.ruler->scrollView()->contentOffset().x, 220);
}

}  // namespace
}  // namespace mirvok::QCropper
