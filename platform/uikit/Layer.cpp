#include "platform/uikit/Layer.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/uikit/View.h"

namespace ui {
namespace {
std::atomic<uint64_t> gChanges{0};

template <class T>
bool assign(T& slot, const T& value) {
  if (slot == value) return false;
  slot = value;
  return true;
}
}  // namespace

uint64_t Layer::changeCount() { return gChanges.load(std::memory_order_relaxed); }
void Layer::noteChange() { gChanges.fetch_add(1, std::memory_order_relaxed); }

std::shared_ptr<Layer> Layer::make() { return std::shared_ptr<Layer>(new Layer()); }

Layer::~Layer() {
  for (auto& s : sublayers_) s->superlayer_ = nullptr;
}

void Layer::setBounds(const cg::Rect& r) {
  const cg::Rect old = bounds_;
  if (!assign(bounds_, r)) return;
  noteChange();
  if (view_) view_->boundsDidChange(old);
}

void Layer::setPosition(cg::Point p) {
  if (assign(position_, p)) noteChange();
}

void Layer::setAnchorPoint(cg::Point p) {
  if (assign(anchorPoint_, p)) noteChange();
}

void Layer::setAffineTransform(const cg::AffineTransform& t) {
  if (assign(transform_, t)) noteChange();
}

cg::AffineTransform Layer::transformToSuperlayer() const {
  // Local point q → position + T·(q − bounds.origin − anchor·size).
  const double ax = bounds_.origin.x + anchorPoint_.x * bounds_.size.width;
  const double ay = bounds_.origin.y + anchorPoint_.y * bounds_.size.height;
  return cg::AffineTransform::translation(-ax, -ay)
      .concatenating(transform_)
      .concatenating(cg::AffineTransform::translation(position_.x, position_.y));
}

cg::Rect Layer::frame() const {
  return transformToSuperlayer().apply(cg::Rect(bounds_.origin, bounds_.size));
}

void Layer::setFrame(const cg::Rect& f0) {
  const cg::Rect f = f0.standardized();
  cg::Size size = f.size;
  if (!transform_.isIdentity()) {
    cg::AffineTransform linear = transform_;
    linear.tx = linear.ty = 0;
    size = linear.inverted().apply(cg::Rect(0, 0, f.size.width, f.size.height)).size;
  }
  // The centre of the frame is the transformed centre of the bounds.
  cg::AffineTransform linear = transform_;
  linear.tx = linear.ty = 0;
  const cg::Size toAnchor = linear.apply(
      cg::Size{(anchorPoint_.x - 0.5) * size.width, (anchorPoint_.y - 0.5) * size.height});
  setBounds(cg::Rect(bounds_.origin, size));
  setPosition({f.midX() + toAnchor.width, f.midY() + toAnchor.height});
}

void Layer::setBackgroundColor(std::optional<Color> c) {
  if (assign(backgroundColor_, c)) noteChange();
}
void Layer::setOpacity(float o) {
  if (assign(opacity_, o)) noteChange();
}
void Layer::setHidden(bool h) {
  if (assign(hidden_, h)) noteChange();
}
void Layer::setMasksToBounds(bool m) {
  if (assign(masksToBounds_, m)) noteChange();
}
void Layer::setCornerRadius(double r) {
  if (assign(cornerRadius_, r)) noteChange();
}
void Layer::setBorderWidth(double w) {
  if (assign(borderWidth_, w)) noteChange();
}
void Layer::setBorderColor(std::optional<Color> c) {
  if (assign(borderColor_, c)) noteChange();
}
void Layer::setShadowColor(std::optional<Color> c) {
  if (assign(shadowColor_, c)) noteChange();
}
void Layer::setShadowOpacity(float o) {
  if (assign(shadowOpacity_, o)) noteChange();
}
void Layer::setShadowOffset(cg::Size s) {
  if (assign(shadowOffset_, s)) noteChange();
}
void Layer::setShadowRadius(double r) {
  if (assign(shadowRadius_, r)) noteChange();
}
void Layer::setShadowPath(std::optional<BezierPath> p) {
  if (assign(shadowPath_, p)) noteChange();
}
void Layer::setMask(std::shared_ptr<Layer> m) {
  if (mask_ == m) return;
  if (m) m->removeFromSuperlayer();
  mask_ = std::move(m);
  noteChange();
}
void Layer::setContents(std::shared_ptr<const Image> image) {
  if (contents_ == image) return;
  contents_ = std::move(image);
  noteChange();
}

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  noteChange();
}

void Layer::addSublayer(std::shared_ptr<Layer> l) {
  insertSublayer(std::move(l), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> l, size_t index) {
  assert(l && l.get() != this);
  if (l->superlayer_ == this) {
    // Moving within the same parent: account for the slot it leaves.
    const auto it = std::find(sublayers_.begin(), sublayers_.end(), l);
    const size_t old = size_t(it - sublayers_.begin());
    sublayers_.erase(it);
    if (old < index) --index;
  } else {
    l->removeFromSuperlayer();
  }
  index = std::min(index, sublayers_.size());
  l->superlayer_ = this;
  sublayers_.insert(sublayers_.begin() + ptrdiff_t(index), std::move(l));
  noteChange();
}

void Layer::insertSublayer(std::shared_ptr<Layer> l, const Layer* sibling, bool above) {
  const auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                               [&](const auto& s) { return s.get() == sibling; });
  if (it == sublayers_.end()) return addSublayer(std::move(l));
  const size_t index = size_t(it - sublayers_.begin()) + (above ? 1 : 0);
  insertSublayer(std::move(l), index);
}

void Layer::detachFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  superlayer_ = nullptr;
  auto& subs = parent->sublayers_;
  const auto it =
      std::find_if(subs.begin(), subs.end(), [&](const auto& s) { return s.get() == this; });
  if (it != subs.end()) subs.erase(it);  // may release this layer: touch nothing after
}

void Layer::removeFromSuperlayer() {
  if (!superlayer_) return;
  noteChange();
  auto keep = shared_from_this();
  detachFromSuperlayer();
}

cg::AffineTransform Layer::transformToRoot() const {
  cg::AffineTransform t;
  for (const Layer* l = this; l->superlayer_; l = l->superlayer_)
    t = t.concatenating(l->transformToSuperlayer());
  return t;
}

cg::Point Layer::convertPoint(cg::Point p, const Layer* to) const {
  const cg::Point root = transformToRoot().apply(p);
  return to ? to->transformToRoot().inverted().apply(root) : root;
}
cg::Point Layer::convertPointFrom(cg::Point p, const Layer* from) const {
  const cg::Point root = from ? from->transformToRoot().apply(p) : p;
  return transformToRoot().inverted().apply(root);
}
cg::Rect Layer::convertRect(const cg::Rect& r, const Layer* to) const {
  cg::AffineTransform t = transformToRoot();
  if (to) t = t.concatenating(to->transformToRoot().inverted());
  return t.apply(r);
}
cg::Rect Layer::convertRectFrom(const cg::Rect& r, const Layer* from) const {
  cg::AffineTransform t = from ? from->transformToRoot() : cg::AffineTransform();
  t = t.concatenating(transformToRoot().inverted());
  return t.apply(r);
}

// ShapeLayer

std::shared_ptr<ShapeLayer> ShapeLayer::make() {
  return std::shared_ptr<ShapeLayer>(new ShapeLayer());
}

void ShapeLayer::setPath(BezierPath p) {
  if (assign(path_, p)) noteChange();
}
void ShapeLayer::setFillColor(std::optional<Color> c) {
  if (assign(fillColor_, c)) noteChange();
}
void ShapeLayer::setStrokeColor(std::optional<Color> c) {
  if (assign(strokeColor_, c)) noteChange();
}
void ShapeLayer::setLineWidth(double w) {
  if (assign(lineWidth_, w)) noteChange();
}
void ShapeLayer::setFillRule(FillRule r) {
  if (assign(fillRule_, r)) noteChange();
}
void ShapeLayer::setLineDashPattern(std::vector<double> d) {
  if (assign(lineDashPattern_, d)) noteChange();
}
bool ShapeLayer::fillContains(cg::Point p) const {
  BezierPath path = path_;
  path.usesEvenOddFillRule = fillRule_ == FillRule::evenOdd;
  return path.contains(p);
}

// GradientLayer

std::shared_ptr<GradientLayer> GradientLayer::make() {
  return std::shared_ptr<GradientLayer>(new GradientLayer());
}
void GradientLayer::setColors(std::vector<Color> c) {
  if (assign(colors_, c)) noteChange();
}
void GradientLayer::setLocations(std::vector<double> l) {
  if (assign(locations_, l)) noteChange();
}
void GradientLayer::setStartPoint(cg::Point p) {
  if (assign(startPoint_, p)) noteChange();
}
void GradientLayer::setEndPoint(cg::Point p) {
  if (assign(endPoint_, p)) noteChange();
}
std::vector<double> GradientLayer::effectiveLocations() const {
  if (locations_.size() == colors_.size()) return locations_;
  std::vector<double> out(colors_.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = out.size() == 1 ? 0 : double(i) / double(out.size() - 1);
  return out;
}

}  // namespace ui
