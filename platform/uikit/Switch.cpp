#include "platform/uikit/Switch.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Switch> Switch::make(const cg::Rect& frame) {
  return std::shared_ptr<Switch>(new Switch(frame));
}
void Switch::setOn(bool on, bool) {
  if (on_ == on) return;
  on_ = on;
  setNeedsDisplay();
}
void Switch::endTracking(const Touch*) {
  if (!isTouchInside()) return;
  on_ = !on_;
  setNeedsDisplay();
  sendActions(controlEvent::valueChanged);
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::make(const cg::Rect& frame) {
  auto v = std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView(frame));
  v->setHidden(true);
  return v;
}
void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}
void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped) setHidden(true);
  setNeedsDisplay();
}

std::shared_ptr<ProgressView> ProgressView::make(const cg::Rect& frame) {
  return std::shared_ptr<ProgressView>(new ProgressView(frame));
}
void ProgressView::setProgress(float p, bool) {
  p = std::clamp(p, 0.0f, 1.0f);
  if (p == progress_) return;
  progress_ = p;
  setNeedsDisplay();
}

std::shared_ptr<PageControl> PageControl::make(const cg::Rect& frame) {
  return std::shared_ptr<PageControl>(new PageControl(frame));
}
void PageControl::setNumberOfPages(int64_t n) {
  pages_ = std::max<int64_t>(0, n);
  current_ = std::clamp<int64_t>(current_, 0, std::max<int64_t>(0, pages_ - 1));
  setNeedsDisplay();
}
void PageControl::setCurrentPage(int64_t p) {
  p = std::clamp<int64_t>(p, 0, std::max<int64_t>(0, pages_ - 1));
  if (p == current_) return;
  current_ = p;
  setNeedsDisplay();
}
void PageControl::endTracking(const Touch* t) {
  if (!t || !isTouchInside() || pages_ == 0) return;
  const int64_t next = t->location(this).x < bounds().midX() ? current_ - 1 : current_ + 1;
  if (next < 0 || next >= pages_) return;
  current_ = next;
  setNeedsDisplay();
  sendActions(controlEvent::valueChanged);
}

std::shared_ptr<ColorWell> ColorWell::make(const cg::Rect& frame) {
  return std::shared_ptr<ColorWell>(new ColorWell(frame));
}
void ColorWell::setSelectedColor(std::optional<Color> c) {
  if (selected_ == c) return;
  selected_ = c;
  setNeedsDisplay();
}
void ColorWell::pick(Color c) {
  if (!supportsAlpha) c = c.withAlphaComponent(1);
  setSelectedColor(c);
  sendActions(controlEvent::valueChanged);
}

}  // namespace ui
