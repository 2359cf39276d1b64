#include "platform/uikit/Driver.h"

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

namespace ui {
namespace {

// A button a finger cannot reach is no button to tap: the driver refuses it loudly.
TEST(DriverTest, TapsReachOnlyViewsWhoseCentreLiesInTheWindow) {
  Driver driver(ViewController::make());
  const cg::Rect window = driver.window().bounds();
  struct Case {
    const char* id;
    cg::Rect frame;
    bool reachable;
  };
  const Case cases[] = {
      {"inside", cg::Rect(20, 100, 80, 40), true},
      {"halfBelow", cg::Rect(20, window.height() - 30, 80, 40), true},
      {"below", cg::Rect(20, window.height() + 10, 80, 40), false},
      {"straddlingBottom", cg::Rect(20, window.height() - 10, 80, 40), false},
      {"right", cg::Rect(window.width() + 1, 100, 80, 40), false},
  };
  for (const Case& c : cases) {
    auto button = Button::make(Button::Type::system, c.frame);
    button->setAccessibilityIdentifier(c.id);
    int taps = 0;
    button->addAction(controlEvent::touchUpInside, [&](Control&) { ++taps; });
    driver.window().rootViewController()->view()->addSubview(button);
    if (c.reachable) {
      driver.tap(c.id);
      EXPECT_EQ(taps, 1) << c.id;
    } else {
      EXPECT_THROW(driver.tap(c.id), fnd::Error) << c.id;
      EXPECT_THROW(driver.longPress(c.id), fnd::Error) << c.id;
      EXPECT_THROW(driver.drag(c.id, {0, -20}), fnd::Error) << c.id;
      EXPECT_EQ(taps, 0) << c.id;
    }
    button->removeFromSuperview();
  }
}

TEST(DriverTest, ClippedTextsNamesEveryLabelThatCutsItsText) {
  Driver driver(ViewController::make());
  struct Case {
    const char* text;
    cg::Size size;
    int64_t lines;
    bool clipped;
  };
  const Case cases[] = {
      {"Short", {200, 30}, 1, false},
      {"A line much longer than its label is wide", {80, 30}, 1, true},
      {"Three short words", {60, 200}, 0, false},
      {"Two lines of text that need more height than this", {90, 22}, 0, true},
      {"Appearance", {40, 200}, 0, true},  // the word alone is wider than the label
      {"Many words over a limit of two lines here", {70, 300}, 2, true},
  };
  for (const Case& c : cases) {
    auto label = Label::make(cg::Rect({10, 100}, c.size));
    label->setText(c.text);
    label->setNumberOfLines(c.lines);
    driver.window().rootViewController()->view()->addSubview(label);
    const auto clipped = driver.clippedTexts();
    EXPECT_EQ(clipped.size(), c.clipped ? 1u : 0u) << c.text;
    label->removeFromSuperview();
  }
}

}  // namespace
}  // namespace ui
