/*
 * Maps a value within a range to a thumb position, and a drag on the thumb back to a value. The
 * setters and the drag keep the value inside the bounds and ask for a redraw, but only the drag
 * sends actions. Hit testing and drawing both take the thumb's place from thumbRect, whose mapping
 * continueTracking inverts. Pictures are kept per control state and looked up at each draw, with
 * plain shapes where none is found.
 */
#include "platform/uikit/Slider.h"

#include <algorithm>

#include "platform/uikit/internal/Drawing.h"

namespace ui {

std::shared_ptr<Slider> Slider::make(const cg::Rect& frame) {
  return std::shared_ptr<Slider>(new Slider(frame));
}

// std::clamp is undefined when its upper bound is below its lower one, so the upper bound is
// raised to min_ if needed.
float Slider::clamp(float v) const { return std::clamp(v, min_, std::max(min_, max_)); }

void Slider::setValue(float v, bool) {
  v = clamp(v);
  if (v == value_) return;
  value_ = v;
  setNeedsDisplay();
}
// A minimum above the maximum pulls the maximum up with it: from 0 to 1, setting 5 gives the range
// 5 to 5 and the value 5.
void Slider::setMinimumValue(float v) {
  min_ = v;
  if (max_ < min_) max_ = min_;
  value_ = clamp(value_);
  setNeedsDisplay();
}
void Slider::setMaximumValue(float v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  value_ = clamp(value_);
  setNeedsDisplay();
}

void Slider::store(Images& images, std::shared_ptr<const Image> image, unsigned state) {
  // A null picture removes the entry, so the state falls back to the normal picture instead of
  // finding a null one.
  if (image)
    images[state] = std::move(image);
  else
    images.erase(state);
}

std::shared_ptr<const Image> Slider::lookup(const Images& images, unsigned state) {
  // The state is matched as a whole number, so a combination of flags needs an entry of its own or
  // gets the normal picture.
  if (auto it = images.find(state); it != images.end()) return it->second;
  if (auto it = images.find(controlState::normal); it != images.end()) return it->second;
  return nullptr;
}

void Slider::setThumbImage(std::shared_ptr<const Image> image, unsigned state) {
  store(thumbImages_, std::move(image), state);
  setNeedsDisplay();
}
std::shared_ptr<const Image> Slider::thumbImage(unsigned state) const {
  return lookup(thumbImages_, state);
}
void Slider::setMinimumTrackImage(std::shared_ptr<const Image> image, unsigned state) {
  store(minimumTrackImages_, std::move(image), state);
  setNeedsDisplay();
}
std::shared_ptr<const Image> Slider::minimumTrackImage(unsigned state) const {
  return lookup(minimumTrackImages_, state);
}
void Slider::setMaximumTrackImage(std::shared_ptr<const Image> image, unsigned state) {
  store(maximumTrackImages_, std::move(image), state);
  setNeedsDisplay();
}
std::shared_ptr<const Image> Slider::maximumTrackImage(unsigned state) const {
  return lookup(maximumTrackImages_, state);
}

cg::Rect Slider::thumbRect() const {
  const cg::Rect b = bounds();
  const double track = std::max(0.0, b.width() - thumbSize);
  // An empty range puts the thumb at the left end and avoids dividing by zero. With a width of 128
  // and a range of 0 to 1, the value 0.25 gives 0.25 * 100, so the thumb starts 25 points in.
  const double f = max_ > min_ ? double(value_ - min_) / double(max_ - min_) : 0;
  return cg::Rect(b.minX() + f * track, b.midY() - thumbSize / 2, thumbSize, thumbSize);
}

bool Slider::beginTracking(const Touch& t) {
  const cg::Point p = t.location(this);
  const cg::Rect thumb = thumbRect().insetBy(-10, -10);
  if (!thumb.contains(p)) return false;
  // Remembering where on the thumb the finger landed keeps the thumb from jumping to centre itself
  // under the finger.
  grabOffset_ = p.x - thumbRect().midX();
  moved_ = false;
  return true;
}

bool Slider::continueTracking(const Touch& t) {
  const cg::Rect b = bounds();
  // The floor is 1 here, not 0 as in thumbRect, because the track length is a divisor.
  const double track = std::max(1.0, b.width() - thumbSize);
  const double x = t.location(this).x - grabOffset_ - b.minX() - thumbSize / 2;
  const float v = clamp(min_ + float(x / track) * (max_ - min_));
  if (v != value_) {
    value_ = v;
    moved_ = true;
    setNeedsDisplay();
    if (isContinuous) sendActions(controlEvent::valueChanged);
  }
  return true;
}

void Slider::endTracking(const Touch*) {
  // A continuous slider has already sent each change during the drag.
  if (moved_ && !isContinuous) sendActions(controlEvent::valueChanged);
  moved_ = false;
}

void Slider::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  const cg::Rect thumb = thumbRect();
  const double y = rect.midY() - 2;
  const cg::Color minColor = detail::toCG(minimumTrackTintColor.value_or(tintColor()), traits);
  const cg::Color maxColor =
      detail::toCG(maximumTrackTintColor.value_or(*Color::named("systemGray4")), traits);
  // The two tracks meet under the thumb's centre and stop half a thumb short of the edges, the
  // furthest that centre travels.
  const cg::Rect minTrack(rect.minX() + thumbSize / 2, y,
                         std::max(0.0, thumb.midX() - rect.minX() - thumbSize / 2), 4);
  const cg::Rect maxTrack(thumb.midX(), y,
                          std::max(0.0, rect.maxX() - thumbSize / 2 - thumb.midX()), 4);
  if (auto image = minimumTrackImage(state()))
    detail::drawImage(ctx, *image, minTrack, minColor);
  else
    detail::fillRoundedRect(ctx, minTrack, 2, minColor);
  if (auto image = maximumTrackImage(state()))
    detail::drawImage(ctx, *image, maxTrack, maxColor);
  else
    detail::fillRoundedRect(ctx, maxTrack, 2, maxColor);
  if (auto image = thumbImage(state())) {
    // The picture keeps its own size around the thumb's centre, while the touch area still follows
    // thumbSize.
    const cg::Size s = image->size();
    detail::drawImage(
        ctx, *image,
        cg::Rect(thumb.midX() - s.width / 2, thumb.midY() - s.height / 2, s.width, s.height),
        detail::toCG(tintColor(), traits));
    return;
  }
  ctx.saveGState();
  ctx.setShadow({0, 1}, 3, {0, 0, 0, 0.25, nullptr});
  ctx.setFillColor(detail::toCG(thumbTintColor.value_or(Color::whiteColor()), traits));
  ctx.fillEllipse(thumb.insetBy(1, 1));
  ctx.restoreGState();
}

}  // namespace ui
