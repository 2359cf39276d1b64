#include "platform/uikit/Driver.h"

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/uikit/Button.h"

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

}  // namespace
}  // namespace ui
