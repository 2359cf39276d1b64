#pragma once

#include <functional>
#include <vector>

#include "platform/uikit/View.h"

namespace ui {

// UIControl.Event as bit flags.
namespace controlEvent {
constexpr unsigned touchDown = 1u << 0, touchDownRepeat = 1u << 1, touchDragInside = 1u << 2,
                   touchDragOutside = 1u << 3, touchDragEnter = 1u << 4, touchDragExit = 1u << 5,
                   touchUpInside = 1u << 6, touchUpOutside = 1u << 7, touchCancel = 1u << 8,
                   valueChanged = 1u << 12, primaryActionTriggered = 1u << 13,
                   editingDidBegin = 1u << 16, editingChanged = 1u << 17, editingDidEnd = 1u << 18,
                   editingDidEndOnExit = 1u << 19;
}

// UIControl.State as bit flags; normal is 0.
namespace controlState {
constexpr unsigned normal = 0, highlighted = 1, disabled = 2, selected = 4;
}

// UIControl: target-action per event and one tracking path. Down inside → highlighted and
// touchDown; moves update highlighting (within 70 points of the bounds counts as inside);
// up inside → touchUpInside; a cancel sends touchCancel only. Programmatic changes send nothing.
class Control : public View {
 public:
  using Action = std::function<void(Control&)>;
  void addAction(unsigned events, Action action);
  void removeAllActions() { actions_.clear(); }
  void sendActions(unsigned event);
  bool hasActions(unsigned event) const;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isSelected() const { return selected_; }
  void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }
  // The control Return presses on its screen (an alert's default action): it shows a focus ring
  // while the keyboard is in use in its window (Window::isKeyboardInUse) and it is enabled.
  bool isPressedByReturn() const { return pressedByReturn_; }
  void setPressedByReturn(bool pressed);
  bool showsFocusRing() const;
  // The ring: a rounded rectangle stroked this far inside the bounds, drawn by the subclass.
  static constexpr double kFocusRingInset = 3, kFocusRingRadius = 8, kFocusRingWidth = 2;

  std::shared_ptr<View> hitTest(cg::Point p, const Event* event) override;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  using View::View;
  virtual bool beginTracking(const Touch&) { return true; }
  virtual bool continueTracking(const Touch&) { return true; }
  virtual void endTracking(const Touch*) {}
  virtual void cancelTracking() {}
  virtual void stateDidChange() { setNeedsDisplay(); }
  static constexpr double kTrackingMargin = 70;

 private:
  bool insideForTracking(const Touch& t) const;
  struct Entry {
    unsigned events;
    Action action;
  };
  std::vector<Entry> actions_;
  bool enabled_ = true, selected_ = false, highlighted_ = false;
  bool tracking_ = false, touchInside_ = false;
  bool pressedByReturn_ = false;
};

}  // namespace ui
