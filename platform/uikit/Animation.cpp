/*
 * Turns a clock time into a progress fraction and that fraction into a blended value, and ends the
 * group that belongs to one animation block. The caller feeds the result of progress into
 * interpolate for each frame; both keep no state, so the same time gives the same picture. Only
 * AnimationGroup remembers anything: whether it has finished.
 */
#include "platform/uikit/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/Timing.h"

namespace ui {
namespace {
// y of a cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1) at x.
double bezierY(double x1, double y1, double x2, double y2, double x) {
  // Both polynomials leave out the first control point, which is 0, and give the last one, which
  // is 1, the bare weight t * t * t.
  const auto bx = [&](double t) {
    return 3 * (1 - t) * (1 - t) * t * x1 + 3 * (1 - t) * t * t * x2 + t * t * t;
  };
  const auto by = [&](double t) {
    return 3 * (1 - t) * (1 - t) * t * y1 + 3 * (1 - t) * t * t * y2 + t * t * t;
  };
  // The curve gives x and y for a parameter t, so t must first be found for the wanted x. Forty
  // halvings of 0…1 leave an error of about 1e-12.
  double lo = 0, hi = 1, t = x;
  for (int i = 0; i < 40; ++i) {  // bisection: monotone in t
    t = (lo + hi) / 2;
    if (bx(t) < x)
      lo = t;
    else
      hi = t;
  }
  return by(t);
}

// A t above 1 extrapolates, which a spring's overshoot relies on: from 50 to 250 at 1.05 gives
// 260.
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

double AnimationTiming::progress(double now) const {
  // Comes before the division, so a zero duration never divides. It also makes the end exactly 1,
  // dropping the small remainder a spring still has there. Before `begin` the clamp below holds
  // progress at the start.
  if (duration <= 0 || now >= begin + duration) return 1;
  const double x = std::clamp((now - begin) / duration, 0.0, 1.0);
  if (springDamping) {
    // The lower bound keeps the division by zeta finite, the upper one keeps 1 - zeta * zeta from
    // going negative.
    const double zeta = std::clamp(*springDamping, 0.05, 1.0);
    const double t = x * duration;
    if (zeta >= 1) {
      const double w = 9.23 / duration;  // settles within 0.1 % by the end
      return 1 - std::exp(-w * t) * (1 + w * t);
    }
    // zeta * w * duration is 6.9 for any damping, so the swing has shrunk to e^-6.9, about 0.001,
    // at the end.
    const double w = 6.9 / (zeta * duration);
    const double wd = w * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w * t) * (std::cos(wd * t) + zeta * w / wd * std::sin(wd * t));
  }
  switch (curve) {
    case TimingCurve::linear:
      return x;
    case TimingCurve::easeIn:
      return bezierY(0.42, 0, 1, 1, x);
    case TimingCurve::easeOut:
      return bezierY(0, 0, 0.58, 1, x);
    case TimingCurve::easeInOut:
      return bezierY(0.42, 0, 0.58, 1, x);
  }
  return x;
}

void AnimationGroup::finish(bool finished) {
  if (done_) return;
  // Set before the completion runs, so a call to finish from inside it returns at once.
  done_ = true;
  if (timer) timing::cancel(timer);
  timer = 0;
  if (completion_) {
    // Moved to a local, so the callable stays alive while it runs and its captures are released
    // afterwards.
    auto c = std::move(completion_);
    c(finished);
  }
}

AnimatableValue interpolate(const AnimatableValue& a, const AnimatableValue& b, double t) {
  // The std::get calls on `b` below rely on this check; they would throw for another kind.
  if (a.index() != b.index()) return t < 1 ? a : b;
  if (auto* x = std::get_if<double>(&a)) return lerp(*x, std::get<double>(b), t);
  if (auto* p = std::get_if<cg::Point>(&a)) {
    const auto& q = std::get<cg::Point>(b);
    return cg::Point{lerp(p->x, q.x, t), lerp(p->y, q.y, t)};
  }
  if (auto* r = std::get_if<cg::Rect>(&a)) {
    const auto& s = std::get<cg::Rect>(b);
    return cg::Rect(lerp(r->origin.x, s.origin.x, t), lerp(r->origin.y, s.origin.y, t),
                    lerp(r->size.width, s.size.width, t), lerp(r->size.height, s.size.height, t));
  }
  if (auto* m = std::get_if<cg::AffineTransform>(&a)) {
    const auto& n = std::get<cg::AffineTransform>(b);
    return cg::AffineTransform{lerp(m->a, n.a, t), lerp(m->b, n.b, t),   lerp(m->c, n.c, t),
                               lerp(m->d, n.d, t), lerp(m->tx, n.tx, t), lerp(m->ty, n.ty, t)};
  }
  if (auto* c = std::get_if<std::optional<Color>>(&a)) {
    // An absent colour blends as clear, and the result holds a colour even when `b` is empty.
    const auto& d = std::get<std::optional<Color>>(b);
    const RGBA x = c->value_or(Color::clear()).rgba(), y = d.value_or(Color::clear()).rgba();
    return std::optional<Color>(
        Color(lerp(x.r, y.r, t), lerp(x.g, y.g, t), lerp(x.b, y.b, t), lerp(x.a, y.a, t)));
  }
  const auto& p = std::get<BezierPath>(a);
  const auto& q = std::get<BezierPath>(b);
  if (p.elements().size() != q.elements().size()) return t < 1 ? a : b;
  BezierPath out;
  // A fill rule has no halfway, so the target's applies from the first frame.
  out.usesEvenOddFillRule = q.usesEvenOddFillRule;
  for (size_t i = 0; i < p.elements().size(); ++i) {
    const auto &e = p.elements()[i], &f = q.elements()[i];
    // Equal counts can still hide different elements; the partly built path is then dropped.
    if (e.type != f.type) return t < 1 ? a : b;
    const auto mix = [&](int k) {
      return cg::Point{lerp(e.points[k].x, f.points[k].x, t),
                       lerp(e.points[k].y, f.points[k].y, t)};
    };
    switch (e.type) {
      case BezierPath::ElementType::moveTo:
        out.moveTo(mix(0));
        break;
      case BezierPath::ElementType::lineTo:
        out.lineTo(mix(0));
        break;
      case BezierPath::ElementType::curveTo:
        out.curveTo(mix(2), mix(0), mix(1));
        break;
      case BezierPath::ElementType::close:
        out.close();
        break;
    }
  }
  return out;
}

}  // namespace ui
