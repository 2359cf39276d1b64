#include "platform/uikit/Window.h"

namespace ui {

std::shared_ptr<Window> Window::make(const cg::Rect& frame) {
  return std::shared_ptr<Window>(new Window(frame));
}

Window::Window(const cg::Rect& frame) : View(frame) {}

void Window::makeKeyAndVisible() {
  key_ = true;
  setHidden(false);
}

void Window::setScreenSafeAreaInsets(const EdgeInsets& e) {
  if (screenInsets_ == e) return;
  screenInsets_ = e;
  setNeedsLayout();
}

void Window::setWindowTraits(const TraitCollection& t) {
  if (traits_ == t) return;
  traits_ = t;
  setNeedsDisplay();
}

void Window::layoutSubviews() {}

}  // namespace ui
