/*
 * Implements a switch, an activity indicator, a progress bar, a page control and a colour well,
 * each drawn from a little state of its own. The setters change that state and mark the view for
 * redraw without sending actions; user input also sends valueChanged. Only the activity indicator
 * runs on a timer, in a chain of single steps that starting begins and stopping or destruction
 * cancels.
 */
#include "platform/uikit/Switch.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/Timing.h"
#include "platform/uikit/internal/Drawing.h"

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
  // A finger lifted outside the control leaves the switch as it was.
  if (!isTouchInside()) return;
  on_ = !on_;
  setNeedsDisplay();
  sendActions(controlEvent::valueChanged);
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::make(const cg::Rect& frame) {
  auto v = std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView(frame));
  // The view stays hidden until startAnimating shows it, whatever hidesWhenStopped says.
  v->setHidden(true);
  return v;
}
ActivityIndicatorView::~ActivityIndicatorView() { timing::cancel(stepTimer_); }
void ActivityIndicatorView::startAnimating() {
  setHidden(false);
  setNeedsDisplay();
  // A second start must not begin another chain of steps: the spokes would turn twice as fast, and
  // stepTimer_ could hold just one of the two timers for cancelling.
  if (animating_) return;
  animating_ = true;
  scheduleStep();
}
void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  timing::cancel(stepTimer_);
  stepTimer_ = 0;
  if (hidesWhenStopped) setHidden(true);
  setNeedsDisplay();
}
void ActivityIndicatorView::scheduleStep() {
  // The pending step holds the view weakly, so the timer does not keep it alive. Each step checks
  // that the view still exists and is animating before it schedules the next one.
  std::weak_ptr<View> weak = weak_from_this();
  stepTimer_ = timing::after(kStepSeconds, [weak] {
    auto v = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
    if (!v || !v->animating_) return;
    ++v->step_;
    v->setNeedsDisplay();
    v->scheduleStep();
  });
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
  // The inner max keeps the upper bound at 0 when there are no pages. Going from 5 pages to 3
  // while on index 4 moves to index 2.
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
  // A tap that would go past the first or last page changes nothing and sends nothing.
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
  // Without alpha support, a picked colour is made opaque before it is stored; setSelectedColor
  // itself does not do this.
  if (!supportsAlpha) c = c.withAlphaComponent(1);
  setSelectedColor(c);
  // Sent even when the same colour is picked again, although setSelectedColor then returns early.
  sendActions(controlEvent::valueChanged);
}

void Switch::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  // The track keeps its 51 by 31 size at the left edge of the rect, centred vertically, however
  // large the rect is.
  const cg::Rect track(rect.minX(), rect.midY() - 15.5, 51, 31);
  detail::fillRoundedRect(ctx, track, 15.5,
                          detail::toCG(on_ ? onTintColor.value_or(*Color::named("systemGreen"))
                                           : *Color::named("systemGray5"),
                                       traits));
  ctx.saveGState();
  ctx.setShadow({0, 1}, 3, {0, 0, 0, 0.25, nullptr});
  ctx.setFillColor({1, 1, 1, 1, nullptr});
  // The 27-point knob keeps a 2-point margin: it starts at 2 when off and at 22 when on, where it
  // ends at 49 of 51.
  ctx.fillEllipse(cg::Rect(on_ ? track.maxX() - 29 : track.minX() + 2, track.minY() + 2, 27, 27));
  ctx.restoreGState();
}

void ActivityIndicatorView::draw(cg::Context& ctx, const cg::Rect& rect) {
  if (!animating_) return;
  const cg::Color c = detail::toCG(color.value_or(*Color::named("systemGray")), traitCollection());
  const double r = std::min(rect.width(), rect.height()) / 2;
  ctx.setStrokeColor(c);
  ctx.setLineWidth(std::max(1.5, r / 5));
  ctx.setLineCap(cg::LineCap::Round);
  for (int i = 0; i < 8; ++i) {
    const double t = i * M_PI / 4;
    // The spoke at step_ % 8 is the faintest and opacity rises from there around the circle. At
    // step 3, spoke 3 gets 0.25 and spoke 2, seven places on, gets about 0.91. Adding 8 keeps the
    // remainder from going negative.
    ctx.setAlpha(0.25 + 0.75 * int((i - step_ % 8 + 8) % 8) / 8.0);
    ctx.beginPath();
    ctx.moveTo({rect.midX() + std::cos(t) * r * 0.45, rect.midY() + std::sin(t) * r * 0.45});
    ctx.addLineTo({rect.midX() + std::cos(t) * r * 0.9, rect.midY() + std::sin(t) * r * 0.9});
    ctx.strokePath();
  }
}

void ProgressView::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  const cg::Rect bar(rect.minX(), rect.midY() - 2, rect.width(), 4);
  detail::fillRoundedRect(
      ctx, bar, 2, detail::toCG(trackTintColor.value_or(*Color::named("systemGray5")), traits));
  detail::fillRoundedRect(ctx, cg::Rect(bar.minX(), bar.minY(), bar.width() * progress_, 4), 2,
                          detail::toCG(progressTintColor.value_or(tintColor()), traits));
}

void PageControl::draw(cg::Context& ctx, const cg::Rect& rect) {
  if (pages_ == 0 || (hidesForSinglePage && pages_ == 1)) return;
  const TraitCollection traits = traitCollection();
  // Dot centres are 16 points apart and the row is centred: three pages put them at -16, 0 and 16
  // from the middle.
  const double step = 16, x0 = rect.midX() - step * double(pages_ - 1) / 2;
  for (int64_t i = 0; i < pages_; ++i) {
    ctx.setFillColor(
        detail::toCG(i == current_ ? Color::whiteColor() : Color::white(1, 0.3), traits));
    ctx.fillEllipse(cg::Rect(x0 + double(i) * step - 4, rect.midY() - 4, 8, 8));
  }
}

void ColorWell::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  ctx.setStrokeColor(detail::toCG(*Color::named("systemGray"), traits));
  ctx.setLineWidth(2);
  ctx.beginPath();
  // Insetting by half the line width keeps the whole ring inside the rect. The ring covers the
  // outer 2 points and the fill starts at 4, which leaves a 2-point gap between them.
  ctx.addEllipse(rect.insetBy(1, 1));
  ctx.strokePath();
  if (selected_) {
    ctx.setFillColor(detail::toCG(*selected_, traits));
    ctx.fillEllipse(rect.insetBy(4, 4));
  }
}

}  // namespace ui
