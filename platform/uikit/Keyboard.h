#pragma once

namespace ui {

class Window;

// The on-screen keyboard of the phone: it rises when a text input becomes first responder and
// falls when the last one resigns. Its notifications go to the default centre with the
// keyboard's end frame in screen coordinates (cg::Rect), the animation duration (double) and
// curve (int64_t) under the user-info keys below.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey =
    "UIKeyboardAnimationCurveUserInfoKey";

inline constexpr double kKeyboardHeight = 336;  // points, with the suggestion bar
inline constexpr double kKeyboardAnimationDuration = 0.25;

// Posts the will/did pair for the keyboard rising (shown) or falling on this window's screen.
void postKeyboardChange(const Window& window, bool shown);

}  // namespace ui
