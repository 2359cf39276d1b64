/*
 * Builds the keyboard's end frame from the main screen and posts the will and did notifications
 * back to back, both with the same user info and the window as sender.
 */
#include "platform/uikit/Keyboard.h"

#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

namespace ui {

void postKeyboardChange(const Window& window, bool shown) {
  const cg::Rect screen = Screen::main().bounds;
  // On an 844-point-high screen the shown frame starts at 844 - 336 = 508; the hidden one starts
  // at 844, just below the screen.
  const cg::Rect frame(0, shown ? screen.maxY() - kKeyboardHeight : screen.maxY(), screen.width(),
                       kKeyboardHeight);
  std::map<std::string, std::any> info{
      {kKeyboardFrameEndUserInfoKey, frame},
      {kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration},
      {kKeyboardAnimationCurveUserInfoKey, int64_t{7}}};
  auto& center = fnd::NotificationCenter::defaultCenter();
  center.post(shown ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, &window, info);
  center.post(shown ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, &window, info);
}

}  // namespace ui
