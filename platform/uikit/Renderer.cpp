#include "platform/uikit/Renderer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/uikit/Timing.h"
#include "platform/uikit/VisualEffectView.h"
#include "platform/uikit/internal/Drawing.h"

namespace ui {
namespace {

using detail::toCG;

cg::AffineTransform toSuperlayer(const Layer& l, const Layer::Presentation& p) {
  const cg::Point a = l.anchorPoint();
  const double ax = p.bounds.origin.x + a.x * p.bounds.size.width;
  const double ay = p.bounds.origin.y + a.y * p.bounds.size.height;
  return cg::AffineTransform::translation(-ax, -ay)
      .concatenating(p.transform)
      .concatenating(cg::AffineTransform::translation(p.position.x, p.position.y));
}

// The blend of a compositing filter, by the names Core Image gives its blend filters.
std::optional<cg::BlendMode> compositingBlend(const std::optional<std::string>& filter) {
  using B = cg::BlendMode;
  static const std::map<std::string, B> kBlends = {
      {"multiplyBlendMode", B::Multiply},     {"screenBlendMode", B::Screen},
      {"overlayBlendMode", B::Overlay},       {"darkenBlendMode", B::Darken},
      {"lightenBlendMode", B::Lighten},       {"colorDodgeBlendMode", B::ColorDodge},
      {"colorBurnBlendMode", B::ColorBurn},   {"softLightBlendMode", B::SoftLight},
      {"hardLightBlendMode", B::HardLight},   {"differenceBlendMode", B::Difference},
      {"exclusionBlendMode", B::Exclusion},   {"hueBlendMode", B::Hue},
      {"saturationBlendMode", B::Saturation}, {"colorBlendMode", B::Color},
      {"luminosityBlendMode", B::Luminosity},
  };
  if (!filter) return std::nullopt;
  const auto it = kBlends.find(*filter);
  if (it == kBlends.end()) return std::nullopt;
  return it->second;
}

struct Pass {
  cg::Context& ctx;
  double now;
  double scale;
};

void drawLayer(Pass& pass, const Layer& layer, double alpha, TraitCollection traits, bool root,
               bool groupDrawn = false);

// A mask that is not a plain shape clips by a rendering of its alpha.
bool masksByPicture(const Layer& layer) {
  const Layer* mask = layer.mask().get();
  if (!mask) return false;
  auto* shape = dynamic_cast<const ShapeLayer*>(mask);
  return !(shape && shape->sublayers().empty());
}

// Clips to what the mask layer covers: shape masks by their path, others by a rendering of
// their alpha.
void clipToMask(Pass& pass, const Layer& mask, const cg::Rect& bounds,
                const TraitCollection& traits) {
  cg::Context& ctx = pass.ctx;
  const Layer::Presentation mp = mask.presentation(pass.now);
  const cg::AffineTransform t = toSuperlayer(mask, mp);
  if (auto* shape = dynamic_cast<const ShapeLayer*>(&mask); shape && shape->sublayers().empty()) {
    BezierPath path = mp.path.value_or(shape->path());
    path.apply(t);
    ctx.beginPath();
    detail::addPath(ctx, path);
    ctx.clip(shape->fillRule() == ShapeLayer::FillRule::evenOdd ? cg::FillRule::EvenOdd
                                                                : cg::FillRule::Winding);
    return;
  }
  if (bounds.isEmpty()) return;
  cg::ImageRenderer r(bounds.size, {pass.scale, false, true});
  auto img = r.image([&](cg::Context& mctx) {
    mctx.translateBy(-bounds.minX(), -bounds.minY());
    Pass inner{mctx, pass.now, pass.scale};
    mctx.concatenate(t);
    drawLayer(inner, mask, 1, traits, true);
  });
  if (!img) return;
  // The rendering is upright in y-down space; the clip stretches it as an image: flip it.
  ctx.saveGState();
  ctx.restoreGState();
  ctx.translateBy(0, bounds.minY() + bounds.maxY());
  ctx.scaleBy(1, -1);
  ctx.clip(bounds, *img);
  ctx.scaleBy(1, -1);
  ctx.translateBy(0, -(bounds.minY() + bounds.maxY()));
}

// Where a layer's tree draws, in its own coordinates: its bounds and its sublayers' frames.
cg::Rect groupArea(const Layer& layer, const Layer::Presentation& p) {
  cg::Rect area = p.bounds;
  for (const auto& sub : layer.sublayers())
    if (!sub->isHidden()) area = area.unionWith(sub->frame());
  return area;
}

TraitCollection traitsOf(const Layer& layer, TraitCollection traits) {
  if (const View* v = layer.owningView();
      v && v->overrideUserInterfaceStyle() != UserInterfaceStyle::unspecified)
    traits.userInterfaceStyle = v->overrideUserInterfaceStyle();
  return traits;
}

bool hidesOwnBounds(const Layer& layer, const Layer::Presentation& p, const TraitCollection& traits,
                    double now);

// Whether `sub`, drawn as it is, paints every pixel of `area` (in its superlayer's space)
// opaquely, so that nothing drawn before it there shows.
bool hidesArea(const Layer& sub, const cg::Rect& area, const TraitCollection& traits,
               double now) {
  if (sub.isHidden() || sub.mask() || sub.compositingFilter()) return false;
  const Layer::Presentation p = sub.presentation(now);
  if (p.opacity < 1) return false;
  const cg::AffineTransform t = toSuperlayer(sub, p);
  if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1) return false;
  const cg::Rect frame(p.bounds.minX() + t.tx, p.bounds.minY() + t.ty, p.bounds.width(),
                       p.bounds.height());
  return frame.contains(area) && hidesOwnBounds(sub, p, traitsOf(sub, traits), now);
}

bool hidesOwnBounds(const Layer& layer, const Layer::Presentation& p, const TraitCollection& traits,
                    double now) {
  if (p.backgroundColor && p.cornerRadius <= 0 && toCG(*p.backgroundColor, traits).a >= 1)
    return true;
  if (const View* v = layer.owningView(); v && v->drawsBoundsOpaquely()) return true;
  for (const auto& sub : layer.sublayers())
    if (hidesArea(*sub, p.bounds, traits, now)) return true;
  return false;
}

// A translucent layer with sublayers fades as one picture, as UIKit's group opacity does: its
// tree is drawn opaque off screen, then laid down at its opacity. A layer with a compositing
// filter is laid down the same way, blended into what lies beneath, and a layer masked by a
// picture through its mask once, rather than every drawing in its tree through the mask.
void drawGroup(Pass& pass, const Layer& layer, const Layer::Presentation& p, double alpha,
               const TraitCollection& traits, bool root, std::optional<cg::BlendMode> blend) {
  const bool masked = masksByPicture(layer);
  // The mask clips to the bounds.
  const cg::Rect area = masked ? p.bounds : groupArea(layer, p);
  if (area.isEmpty()) return;
  cg::ImageRenderer r(area.size, {pass.scale, false});
  auto picture = r.image([&](cg::Context& g) {
    g.translateBy(p.bounds.minX() - area.minX(), p.bounds.minY() - area.minY());
    Pass inner{g, pass.now, pass.scale};
    drawLayer(inner, layer, 1, traits, true, true);
  });
  auto image = picture ? Image::sharing(picture, pass.scale) : nullptr;
  if (!image) return;
  cg::Context& ctx = pass.ctx;
  ctx.saveGState();
  if (!root)
    ctx.concatenate(toSuperlayer(layer, p));
  else
    ctx.translateBy(-p.bounds.minX(), -p.bounds.minY());
  ctx.setAlpha(alpha * p.opacity);
  if (blend) ctx.setBlendMode(*blend);
  if (masked) clipToMask(pass, *layer.mask(), p.bounds, traits);
  detail::drawImage(ctx, *image, area, std::nullopt);
  ctx.restoreGState();
}

void drawLayer(Pass& pass, const Layer& layer, double alpha, TraitCollection traits, bool root,
               bool groupDrawn) {
  if (layer.isHidden()) return;
  Layer::Presentation p = layer.presentation(pass.now);
  if (groupDrawn) p.opacity = 1;
  const double a = alpha * p.opacity;
  if (a <= 0.001) return;
  const auto blend = groupDrawn ? std::nullopt : compositingBlend(layer.compositingFilter());
  // A backdrop reads what lies beneath, which an off-screen picture does not hold.
  const bool maskedGroup = !groupDrawn && masksByPicture(layer) &&
                           !dynamic_cast<const VisualEffectView*>(layer.owningView());
  traits = traitsOf(layer, traits);
  if ((!groupDrawn && p.opacity < 1 && !layer.sublayers().empty()) || blend || maskedGroup) {
    drawGroup(pass, layer, p, alpha, traits, root, blend);
    return;
  }
  // A sublayer that hides the whole layer hides everything drawn before it: the layer's own
  // drawing and the sublayers beneath. Its shadow and border are drawn all the same.
  std::vector<const Layer*> order;
  for (const auto& sub : layer.sublayers()) order.push_back(sub.get());
  std::stable_sort(order.begin(), order.end(),
                   [](const Layer* l, const Layer* r) { return l->zPosition() < r->zPosition(); });
  std::optional<size_t> cover;
  if (a >= 1)
    for (size_t i = order.size(); i-- > 0 && !cover;)
      if (hidesArea(*order[i], p.bounds, traits, pass.now)) cover = i;
  cg::Context& ctx = pass.ctx;
  ctx.saveGState();
  if (!root)
    ctx.concatenate(toSuperlayer(layer, p));
  else
    ctx.translateBy(-p.bounds.minX(), -p.bounds.minY());
  const cg::Rect b = p.bounds;
  const double radius = std::min(p.cornerRadius, std::min(b.width(), b.height()) / 2);
  ctx.setAlpha(a);

  // A group's mask is applied when its picture is laid down.
  if (layer.mask() && !(groupDrawn && masksByPicture(layer)))
    clipToMask(pass, *layer.mask(), b, traits);
  const bool hasShadow = layer.shadowOpacity() > 0 && layer.shadowColor();
  const bool drawsOwn = !cover || hasShadow;
  if (auto* effect = dynamic_cast<const VisualEffectView*>(layer.owningView()); effect && drawsOwn)
    effect->drawBackdrop(ctx, b, traits, pass.scale);

  if (hasShadow) {
    cg::Color sc = toCG(*layer.shadowColor(), traits);
    sc.a *= layer.shadowOpacity();
    ctx.setShadow(layer.shadowOffset(), layer.shadowRadius(), sc);
  }
  if (drawsOwn && p.backgroundColor && p.backgroundColor->alpha() > 0)
    detail::fillRoundedRect(ctx, b, radius, toCG(*p.backgroundColor, traits));
  else if (hasShadow && layer.shadowPath()) {
    ctx.beginPath();
    detail::addPath(ctx, *layer.shadowPath());
    ctx.setFillColor(cg::Color::clear());
    ctx.fillPath();
  }

  if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer); shape && drawsOwn) {
    const BezierPath path = p.path.value_or(shape->path());
    if (shape->fillColor()) {
      ctx.beginPath();
      detail::addPath(ctx, path);
      ctx.setFillColor(toCG(*shape->fillColor(), traits));
      ctx.fillPath(shape->fillRule() == ShapeLayer::FillRule::evenOdd ? cg::FillRule::EvenOdd
                                                                      : cg::FillRule::Winding);
    }
    if (shape->strokeColor() && shape->lineWidth() > 0 && p.strokeEnd > 0) {
      ctx.beginPath();
      detail::addPath(ctx, path);
      ctx.setStrokeColor(toCG(*shape->strokeColor(), traits));
      ctx.setLineWidth(shape->lineWidth());
      if (!shape->lineDashPattern().empty()) ctx.setLineDash(0, shape->lineDashPattern());
      ctx.strokePath();
    }
  }
  if (hasShadow) ctx.setShadow({0, 0}, 0, cg::Color::clear());

  if (layer.masksToBounds()) {
    ctx.beginPath();
    detail::addPath(ctx, BezierPath::roundedRect(b, radius));
    ctx.clip();
  }
  if (auto* gradient = dynamic_cast<const GradientLayer*>(&layer);
      gradient && !gradient->colors().empty() && drawsOwn) {
    std::vector<cg::Color> colors;
    for (const auto& c : gradient->colors()) colors.push_back(toCG(c, traits));
    if (auto g = cg::Gradient::make(colors, gradient->effectiveLocations())) {
      ctx.saveGState();
      ctx.clip(b);
      const cg::Point s = gradient->startPoint(), e = gradient->endPoint();
      ctx.drawLinearGradient(
          *g, {b.minX() + s.x * b.width(), b.minY() + s.y * b.height()},
          {b.minX() + e.x * b.width(), b.minY() + e.y * b.height()},
          cg::kGradientDrawsBeforeStartLocation | cg::kGradientDrawsAfterEndLocation);
      ctx.restoreGState();
    }
  }
  if (layer.contents() && drawsOwn) detail::drawImage(ctx, *layer.contents(), b, std::nullopt);
  if (View* v = layer.owningView(); v && v->drawsContent() && drawsOwn) {
    ctx.saveGState();
    v->draw(ctx, b);
    ctx.restoreGState();
  }
  for (size_t i = cover.value_or(0); i < order.size(); ++i) {
    ctx.saveGState();
    drawLayer(pass, *order[i], a, traits, false);
    ctx.restoreGState();
    ctx.setAlpha(a);
  }
  if (layer.borderWidth() > 0 && layer.borderColor()) {
    const double w = layer.borderWidth();
    detail::strokeRoundedRect(ctx, b.insetBy(w / 2, w / 2), std::max(0.0, radius - w / 2), w,
                              toCG(*layer.borderColor(), traits));
  }
  ctx.restoreGState();
}

}  // namespace

cg::ImageRef Renderer::render(Window& window, double scale) {
  window.layoutIfNeeded();
  const cg::Size size = window.bounds().size;
  // The window is drawn anew every frame: its picture's memory is kept for the next.
  thread_local std::optional<cg::ImageRenderer> kept;
  if (!kept || !(kept->size() == size) || kept->format().scale != scale)
    kept.emplace(size, cg::ImageRenderer::Format{scale, true, false, true});
  const cg::ImageRenderer& r = *kept;
  const double now = timing::now();
  const Layer& root = window.layer();
  const Layer::Presentation p = root.presentation(now);
  const bool hidden = !root.isHidden() && p.opacity >= 1 && !root.mask() &&
                      !root.compositingFilter() &&
                      hidesOwnBounds(root, p, window.windowTraits(), now);
  return r.image([&](cg::Context& ctx) {
    // An opaque rendering starts black.
    if (!hidden) {
      ctx.setFillColor(cg::Color::white(0));
      ctx.fill(cg::Rect({0, 0}, size));
    }
    Pass pass{ctx, now, scale};
    drawLayer(pass, window.layer(), 1, window.windowTraits(), true);
  });
}

void Renderer::renderLayer(const Layer& layer, cg::Context& context,
                           const TraitCollection& traits, double scale) {
  context.saveGState();
  Pass pass{context, timing::now(), scale};
  drawLayer(pass, layer, 1, traits, true);
  context.restoreGState();
}

bool Renderer::writePNG(Window& window, double scale, const std::string& path) {
  auto image = render(window, scale);
  if (!image) return false;
  auto dest = cg::ImageDestination::createWithURL(path, "public.png", 1);
  if (!dest) return false;
  dest->addImage(image);
  return dest->finalize();
}

}  // namespace ui
