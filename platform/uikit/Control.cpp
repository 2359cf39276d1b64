/*
 * Turns the touches a control receives into highlighting and control events, and runs the actions
 * registered for them. A touch sets tracking and highlighting when it begins, updates both as it
 * moves, and clears them when it ends or is cancelled. State setters do nothing when the value is
 * unchanged, so stateDidChange() runs only on real changes.
 */
#include "platform/uikit/Control.h"

#include "platform/uikit/Window.h"

namespace ui {

void Control::addAction(unsigned events, Action action) {
  actions_.push_back({events, std::move(action)});
}

bool Control::hasActions(unsigned event) const {
  for (const auto& e : actions_)
    if (e.events & event) return true;
  return false;
}

// An entry runs once per call, however many of its bits match.
void Control::sendActions(unsigned event) {
  // An action may drop the last outside reference to this control, so it is kept alive until the
  // loop ends.
  auto keep = shared_from_this();
  // Iterates over a copy, because an action may add or remove actions. Such changes count from the
  // next send.
  const auto entries = actions_;
  for (const auto& e : entries)
    if (e.events & event) e.action(*this);
}

void Control::setPressedByReturn(bool pressed) {
  if (pressedByReturn_ == pressed) return;
  pressedByReturn_ = pressed;
  setNeedsDisplay();
}

bool Control::showsFocusRing() const {
  const Window* w = window();
  return pressedByReturn_ && enabled_ && w && w->isKeyboardInUse();
}

void Control::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  stateDidChange();
}
void Control::setSelected(bool s) {
  if (selected_ == s) return;
  selected_ = s;
  stateDidChange();
}
void Control::setHighlighted(bool h) {
  if (highlighted_ == h) return;
  highlighted_ = h;
  stateDidChange();
}

// Flags combine: highlighted and selected together give 5.
unsigned Control::state() const {
  unsigned s = controlState::normal;
  if (highlighted_) s |= controlState::highlighted;
  if (!enabled_) s |= controlState::disabled;
  if (selected_) s |= controlState::selected;
  return s;
}

std::shared_ptr<View> Control::hitTest(cg::Point p, const Event* event) {
  auto hit = View::hitTest(p, event);
  // A disabled control swallows nothing: touches go to what lies behind it.
  if (hit.get() == this && !enabled_) return nullptr;
  return hit;
}

bool Control::insideForTracking(const Touch& t) const {
  // A negative inset grows the bounds by 70 on every side, so a 100×44 control tracks over
  // 240×184.
  return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(t.location(this));
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
  if (!enabled_ || touches.empty()) return;
  const Touch& t = *touches.front();
  touchInside_ = true;
  tracking_ = beginTracking(t);
  setHighlighted(true);
  if (t.tapCount() > 1)
    sendActions(controlEvent::touchDown | controlEvent::touchDownRepeat);
  else
    sendActions(controlEvent::touchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
  if (!enabled_ || touches.empty()) return;
  const Touch& t = *touches.front();
  const bool wasInside = touchInside_;
  touchInside_ = insideForTracking(t);
  setHighlighted(touchInside_);
  if (tracking_) tracking_ = continueTracking(t);
  if (touchInside_)
    sendActions(wasInside ? controlEvent::touchDragInside : controlEvent::touchDragEnter);
  else
    sendActions(wasInside ? controlEvent::touchDragExit : controlEvent::touchDragOutside);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
  if (touches.empty()) return;
  const Touch& t = *touches.front();
  touchInside_ = insideForTracking(t);
  tracking_ = false;
  endTracking(&t);
  setHighlighted(false);
  // Checked only after the cleanup above, so a control disabled in mid-touch still loses its
  // highlight but sends nothing.
  if (!enabled_) return;
  // Both flags go in one send, so an action registered for both runs once.
  sendActions(touchInside_ ? controlEvent::touchUpInside | controlEvent::primaryActionTriggered
                           : controlEvent::touchUpOutside);
  touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet&, const Event&) {
  tracking_ = false;
  touchInside_ = false;
  cancelTracking();
  setHighlighted(false);
  sendActions(controlEvent::touchCancel);
}

}  // namespace ui
