/*
 * Keeps a tree of layers with their geometry, styling and running animations. Setters store the
 * final (model) value at once and bump a global change counter; for animatable properties they
 * first call willChange, which inside an animation block records the old value. presentation then
 * blends old and model values for a given time, leaving the model untouched. Parents own their
 * sublayers, while children point back with a raw pointer that removal and destruction must clear.
 * Coordinate conversion goes through the root of the tree.
 */
#include "platform/uikit/Layer.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/uikit/Timing.h"
#include "platform/uikit/Transaction.h"
#include "platform/uikit/View.h"

namespace ui {
namespace {
// Counts changes over all layers, so comparing two readings tells whether anything changed in
// between. Relaxed order is enough for the count itself, but it publishes no other data between
// threads.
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
  // A sublayer may outlive this layer through another shared_ptr, and its back pointer would then
  // dangle.
  for (auto& s : sublayers_) s->superlayer_ = nullptr;
  for (auto& [key, a] : animations_)
    if (a.timer) timing::cancel(a.timer);
}

void Layer::setBounds(const cg::Rect& r) {
  const cg::Rect old = bounds_;
  // willChange has to run before the store: it may look up the value shown now, which falls back
  // on the model for an end that is not set.
  if (!(old == r)) willChange("bounds", old, r);
  if (!assign(bounds_, r)) return;
  noteChange();
  // The view is told after the store, so it sees the new bounds on the layer and gets the old ones
  // as the argument.
  if (view_) view_->boundsDidChange(old);
}

void Layer::setPosition(cg::Point p) {
  if (!(position_ == p)) willChange("position", position_, p);
  if (assign(position_, p)) noteChange();
}

// Position stays put, so the frame moves instead: for a layer 100 wide at position x 60, going
// from anchor x 0.5 to 0 shifts the frame's left edge from 10 to 60.
void Layer::setAnchorPoint(cg::Point p) {
  if (assign(anchorPoint_, p)) noteChange();
}

void Layer::setAffineTransform(const cg::AffineTransform& t) {
  if (!(transform_ == t)) willChange("transform", transform_, t);
  if (assign(transform_, t)) noteChange();
}

cg::AffineTransform Layer::transformToSuperlayer() const {
  // Local point q → position + T·(q − bounds.origin − anchor·size).
  const double ax = bounds_.origin.x + anchorPoint_.x * bounds_.size.width;
  const double ay = bounds_.origin.y + anchorPoint_.y * bounds_.size.height;
  // Moving the anchor to the origin first makes transform_ turn and scale about it. With bounds
  // (0, 30, 100, 40), a centred anchor and position (60, 40), the point (0, 30) goes to (-50, -20)
  // and then to (10, 20).
  return cg::AffineTransform::translation(-ax, -ay)
      .concatenating(transform_)
      .concatenating(cg::AffineTransform::translation(position_.x, position_.y));
}

cg::Rect Layer::frame() const {
  return transformToSuperlayer().apply(cg::Rect(bounds_.origin, bounds_.size));
}

// Derives bounds size and position from the wanted frame and keeps the bounds origin, anchor and
// transform. Going through setBounds and setPosition lets both changes animate and notify the
// view.
void Layer::setFrame(const cg::Rect& f0) {
  const cg::Rect f = f0.standardized();
  cg::Size size = f.size;
  if (!transform_.isIdentity()) {
    cg::AffineTransform linear = transform_;
    linear.tx = linear.ty = 0;
    // Undoes the transform's effect on the size: under a scale of 2, a 100x40 frame needs 50x20
    // bounds.
    size = linear.inverted().apply(cg::Rect(0, 0, f.size.width, f.size.height)).size;
  }
  // The centre of the frame is the transformed centre of the bounds.
  cg::AffineTransform linear = transform_;
  linear.tx = linear.ty = 0;
  // The offset from centre to anchor: for anchor (0, 0) and an untransformed 100x40 frame at (10,
  // 20) it is (-50, -20), so the position becomes (60 - 50, 40 - 20) = (10, 20).
  const cg::Size toAnchor = linear.apply(
      cg::Size{(anchorPoint_.x - 0.5) * size.width, (anchorPoint_.y - 0.5) * size.height});
  setBounds(cg::Rect(bounds_.origin, size));
  setPosition({f.midX() + toAnchor.width, f.midY() + toAnchor.height});
}

void Layer::setBackgroundColor(std::optional<Color> c) {
  if (!(backgroundColor_ == c)) willChange("backgroundColor", backgroundColor_, c);
  if (assign(backgroundColor_, c)) noteChange();
}
void Layer::setOpacity(float o) {
  // Widened to double to match what modelValue returns; shownValue skips an animation whose value
  // type differs from the model's.
  if (!(opacity_ == o)) willChange("opacity", double(opacity_), double(o));
  if (assign(opacity_, o)) noteChange();
}
void Layer::setZPosition(double z) {
  if (assign(zPosition_, z)) noteChange();
}
void Layer::setCompositingFilter(std::optional<std::string> name) {
  if (assign(compositingFilter_, std::move(name))) noteChange();
}
void Layer::setHidden(bool h) {
  if (assign(hidden_, h)) noteChange();
}
void Layer::setMasksToBounds(bool m) {
  if (assign(masksToBounds_, m)) noteChange();
}
void Layer::setCornerRadius(double r) {
  if (!(cornerRadius_ == r)) willChange("cornerRadius", cornerRadius_, r);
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
  // A mask is held by mask_ and not by a parent's sublayer list, so it leaves its old place in a
  // tree first.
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

// The index refers to the list as it was before the move, and one past the end is clamped to the
// end.
void Layer::insertSublayer(std::shared_ptr<Layer> l, size_t index) {
  assert(l && l.get() != this);
  if (l->superlayer_ == this) {
    // Moving within the same parent: account for the slot it leaves.
    const auto it = std::find(sublayers_.begin(), sublayers_.end(), l);
    const size_t old = size_t(it - sublayers_.begin());
    sublayers_.erase(it);
    // Moving A to index 2 in A, B, C: the erase leaves B, C, so the index drops to 1 and gives B,
    // A, C.
    if (old < index) --index;
  } else {
    l->removeFromSuperlayer();
  }
  index = std::min(index, sublayers_.size());
  // Must come before the insert, which moves l away and leaves it empty.
  l->superlayer_ = this;
  sublayers_.insert(sublayers_.begin() + ptrdiff_t(index), std::move(l));
  noteChange();
}

void Layer::insertSublayer(std::shared_ptr<Layer> l, const Layer* sibling, bool above) {
  const auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                               [&](const auto& s) { return s.get() == sibling; });
  // With a null or unknown sibling the layer goes on top of the others.
  if (it == sublayers_.end()) return addSublayer(std::move(l));
  const size_t index = size_t(it - sublayers_.begin()) + (above ? 1 : 0);
  insertSublayer(std::move(l), index);
}

void Layer::detachFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  // Cleared before the erase, because the parent's pointer may be the last one to this layer.
  superlayer_ = nullptr;
  auto& subs = parent->sublayers_;
  const auto it =
      std::find_if(subs.begin(), subs.end(), [&](const auto& s) { return s.get() == this; });
  if (it != subs.end()) subs.erase(it);  // may release this layer: touch nothing after
}

void Layer::removeFromSuperlayer() {
  if (!superlayer_) return;
  noteChange();
  // Holds the layer until this method returns, even when the parent had the last reference. It
  // needs a shared_ptr owner, which make provides.
  auto keep = shared_from_this();
  detachFromSuperlayer();
}

cg::AffineTransform Layer::transformToRoot() const {
  cg::AffineTransform t;
  // Stops at the layer without a parent and leaves out that layer's own transform, so results are
  // in the root's local coordinates; for the root itself this is the identity.
  for (const Layer* l = this; l->superlayer_; l = l->superlayer_)
    t = t.concatenating(l->transformToSuperlayer());
  return t;
}

// A null layer means root coordinates. Two layers give a meaningful result when they share the
// same root.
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
  // The two transforms are joined before touching the rect, so it is boxed once; going through the
  // root in two steps could enlarge a rotated one.
  if (to) t = t.concatenating(to->transformToRoot().inverted());
  return t.apply(r);
}
cg::Rect Layer::convertRectFrom(const cg::Rect& r, const Layer* from) const {
  cg::AffineTransform t = from ? from->transformToRoot() : cg::AffineTransform();
  t = t.concatenating(transformToRoot().inverted());
  return t.apply(r);
}

// Animations

namespace {
// Weak entries, so listing a layer does not keep it alive. A layer is added once per animation and
// may appear several times; anyAnimating prunes the list.
std::vector<std::weak_ptr<Layer>>& animatingLayers() {
  static std::vector<std::weak_ptr<Layer>> list;
  return list;
}
}  // namespace

Layer::BlockContext*& Layer::currentBlock() {
  static BlockContext* current = nullptr;
  return current;
}

std::optional<AnimatableValue> Layer::modelValue(const std::string& keyPath) const {
  if (keyPath == "bounds") return bounds_;
  if (keyPath == "position") return position_;
  if (keyPath == "transform") return transform_;
  if (keyPath == "opacity") return double(opacity_);
  // The optional colour is itself the value, so a layer without a background still returns
  // something; the nullopt at the end means that the key path is not animatable here.
  if (keyPath == "backgroundColor") return backgroundColor_;
  if (keyPath == "cornerRadius") return cornerRadius_;
  return std::nullopt;
}

// If several running animations target one property, the last one visited wins; they are not added
// together. An end left unset follows the model.
std::optional<AnimatableValue> Layer::shownValue(const std::string& keyPath, double now) const {
  std::optional<AnimatableValue> out;
  for (const auto& [key, a] : animations_) {
    if (a.keyPath != keyPath || a.timing.isOver(now)) continue;
    // A delayed block animation shows its old value while it waits; an added one, the model.
    if (now < a.timing.begin && !a.group) continue;
    const auto model = modelValue(keyPath);
    if (!model) continue;
    const AnimatableValue from = a.from.value_or(*model), to = a.to.value_or(*model);
    if (from.index() != model->index() || to.index() != model->index()) continue;
    out = interpolate(from, to, a.timing.progress(now));
  }
  return out;
}

void Layer::willChange(const char* keyPath, AnimatableValue from, AnimatableValue) {
  BlockContext* block = currentBlock();
  // Outside a block, with no duration or with actions disabled, nothing is recorded and the
  // setter's new value shows at once.
  if (!block || block->timing.duration <= 0 || Transaction::disableActions()) return;
  // Continue from what is shown when an earlier animation of the property still runs.
  const double now = block->timing.begin;
  if (auto shown = shownValue(keyPath, now)) from = *shown;
  Running r;
  r.keyPath = keyPath;
  // The end value stays unset, so the animation runs towards whatever the model holds.
  r.from = std::move(from);
  r.timing = block->timing;
  r.group = block->group;
  animations_[keyPath] = std::move(r);
  animatingLayers().push_back(weak_from_this());
}

void Layer::addAnimation(BasicAnimation a, const std::string& key) {
  // Ends an animation already under this key first: its timer is cancelled and its didStop gets
  // false.
  removeAnimation(key);
  Running r;
  r.keyPath = a.keyPath;
  r.from = std::move(a.from);
  r.to = std::move(a.to);
  r.timing.begin = timing::now() + a.beginDelay;
  r.timing.duration = a.duration;
  r.timing.curve = a.timingFunction;
  r.didStop = std::move(a.didStop);
  // The model is not changed here, so the layer returns to its model value once the timer removes
  // the entry. The weak pointer keeps a pending timer from holding the layer alive.
  std::weak_ptr<Layer> weak = weak_from_this();
  r.timer = timing::after(a.beginDelay + a.duration, [weak, key] {
    auto self = weak.lock();
    if (!self) return;
    auto it = self->animations_.find(key);
    if (it == self->animations_.end()) return;
    // The callback is taken out and the entry erased before it runs, so it may add an animation
    // under the same key.
    auto stop = std::move(it->second.didStop);
    self->animations_.erase(it);
    noteChange();
    if (stop) stop(true);
  });
  animations_[key] = std::move(r);
  animatingLayers().push_back(weak_from_this());
  noteChange();
}

void Layer::removeAnimation(const std::string& key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) return;
  // Moved out before the erase, so the callbacks below see the entry gone. From
  // removeAllAnimations, key refers into that entry and must not be read after the erase.
  Running r = std::move(it->second);
  animations_.erase(it);
  if (r.timer) timing::cancel(r.timer);
  noteChange();
  if (r.didStop) r.didStop(false);
  if (r.group) r.group->finish(false);
}

// Starts again from the first entry each time, because a didStop callback may change the map;
// animations it adds are removed too.
void Layer::removeAllAnimations() {
  while (!animations_.empty()) removeAnimation(animations_.begin()->first);
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> out;
  for (const auto& [key, a] : animations_) out.push_back(key);
  return out;
}

Layer::Presentation Layer::presentation(double now) const {
  Presentation p;
  p.bounds = bounds_;
  p.position = position_;
  p.transform = transform_;
  p.opacity = opacity_;
  p.backgroundColor = backgroundColor_;
  p.cornerRadius = cornerRadius_;
  if (auto* shape = dynamic_cast<const ShapeLayer*>(this)) {
    p.path = shape->path();
    p.strokeEnd = shape->strokeEnd();
  }
  // Nothing is running, so the model values are what is shown. Below, each std::get relies on
  // shownValue returning the same type as modelValue.
  if (animations_.empty()) return p;
  if (auto v = shownValue("bounds", now)) p.bounds = std::get<cg::Rect>(*v);
  if (auto v = shownValue("position", now)) p.position = std::get<cg::Point>(*v);
  if (auto v = shownValue("transform", now)) p.transform = std::get<cg::AffineTransform>(*v);
  if (auto v = shownValue("opacity", now)) p.opacity = float(std::get<double>(*v));
  if (auto v = shownValue("backgroundColor", now))
    p.backgroundColor = std::get<std::optional<Color>>(*v);
  if (auto v = shownValue("cornerRadius", now)) p.cornerRadius = std::get<double>(*v);
  if (auto v = shownValue("path", now)) p.path = std::get<BezierPath>(*v);
  if (auto v = shownValue("strokeEnd", now)) p.strokeEnd = std::get<double>(*v);
  return p;
}

// Also cleans up while it answers: dead layers and finished block animations are dropped.
// Animations with a timer stay until it fires, so that their didStop still runs.
bool Layer::anyAnimating(double now) {
  auto& list = animatingLayers();
  std::erase_if(list, [now](const std::weak_ptr<Layer>& w) {
    auto l = w.lock();
    if (!l) return true;
    std::erase_if(l->animations_,
                  [now](const auto& e) { return !e.second.timer && e.second.timing.isOver(now); });
    return l->animations_.empty();
  });
  return !list.empty();
}

// ShapeLayer

std::shared_ptr<ShapeLayer> ShapeLayer::make() {
  return std::shared_ptr<ShapeLayer>(new ShapeLayer());
}

void ShapeLayer::setPath(BezierPath p) {
  if (!(path_ == p)) willChange("path", path_, p);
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
void ShapeLayer::setStrokeEnd(double e) {
  if (strokeEnd_ != e) willChange("strokeEnd", strokeEnd_, e);
  if (assign(strokeEnd_, e)) noteChange();
}

// shownValue ignores a key path without a model value, so these two have to be supplied for shape
// animations to show.
std::optional<AnimatableValue> ShapeLayer::modelValue(const std::string& keyPath) const {
  if (keyPath == "path") return path_;
  if (keyPath == "strokeEnd") return strokeEnd_;
  return Layer::modelValue(keyPath);
}

bool ShapeLayer::fillContains(cg::Point p) const {
  // Works on a copy because the layer's fill rule, not the flag stored in the path, decides which
  // points are inside.
  BezierPath path = path_;
  path.usesEvenOddFillRule = fillRule_ == FillRule::evenOdd;
  return path.contains(p);
}

// GradientLayer

std::shared_ptr<GradientLayer> GradientLayer::make() {
  return std::shared_ptr<GradientLayer>(new GradientLayer());
}
// The gradient setters do not call willChange, so a change inside an animation block shows at
// once.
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
// Uses the given locations if there is one per colour; otherwise it spreads the colours evenly,
// three giving 0, 0.5 and 1. A single colour gets 0, which avoids dividing by zero.
std::vector<double> GradientLayer::effectiveLocations() const {
  if (locations_.size() == colors_.size()) return locations_;
  std::vector<double> out(colors_.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = out.size() == 1 ? 0 : double(i) / double(out.size() - 1);
  return out;
}

}  // namespace ui
