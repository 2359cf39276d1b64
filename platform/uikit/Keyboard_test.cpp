/*
 * Checks that keyboard notifications follow text focus in a window. KeyboardLog subscribes to the
 * four names and records what arrives, while the test moves focus between two fields, resigns it,
 * and removes a focused field. The log is created before the first focus change so that it sees
 * every post the test counts.
 */
#include "platform/uikit/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

struct KeyboardLog {
  std::vector<std::string> names;
  cg::Rect lastFrame;
  std::vector<fnd::ObserverToken> tokens;

  KeyboardLog() {
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                             kKeyboardWillHideNotification, kKeyboardDidHideNotification})
      tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, nullptr, [this](const fnd::Notification& n) {
            names.push_back(n.name);
            // Both at and any_cast throw when the frame is absent or is not a cg::Rect.
            lastFrame = std::any_cast<cg::Rect>(n.userInfo.at(kKeyboardFrameEndUserInfoKey));
          }));
  }
};

TEST(Keyboard, RisesOnFocusStaysAcrossInputsAndFallsOnResign) {
  auto window = Window::make({0, 0, 390, 844});
  auto first = TextField::make({10, 10, 200, 40});
  auto second = TextField::make({10, 60, 200, 40});
  window->addSubview(first);
  window->addSubview(second);
  KeyboardLog log;

  ASSERT_TRUE(first->becomeFirstResponder());
  EXPECT_EQ(log.names, (std::vector<std::string>{kKeyboardWillShowNotification,
                                                 kKeyboardDidShowNotification}));
  // 844 - 336 = 508, the top edge of the risen keyboard.
  EXPECT_EQ(log.lastFrame.minY(), 844 - kKeyboardHeight);

  ASSERT_TRUE(second->becomeFirstResponder());  // focus moves: no hide, no second show
  EXPECT_EQ(log.names.size(), 2u);
  EXPECT_FALSE(first->isEditing());

  second->resignFirstResponder();
  EXPECT_EQ(log.names.back(), kKeyboardDidHideNotification);
  EXPECT_EQ(log.lastFrame.minY(), 844);

  ASSERT_TRUE(first->becomeFirstResponder());
  first->removeFromSuperview();  // an input leaving the window takes the keyboard down
  EXPECT_EQ(log.names.back(), kKeyboardDidHideNotification);
}

}  // namespace
}  // namespace ui
