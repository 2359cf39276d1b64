/*
 * Turns shapes, colours, gradients and images into elements backed by native views. A shape's
 * modifiers pair it with a Paint in a ShapeElement, whose updateView copies both into a ShapeView
 * along with the colour and style taken from the environment; draw then works from those copies
 * alone. Color and LinearGradient are filled rectangles and take the same path. An Image looks up
 * its picture when its body is built and hands it to an image view. A mask adds a gradient layer
 * to the layer of the view it is given.
 */
#include "platform/swiftui/Shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/swiftui/Context.h"
#include "platform/swiftui/Drawing.h"
#include "platform/swiftui/NodeView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Layer.h"

namespace sui {

namespace {

ui::UserInterfaceStyle styleOf(const Environment& env) {
  return env.colorScheme == ColorScheme::dark ? ui::UserInterfaceStyle::dark
                                              : ui::UserInterfaceStyle::light;
}

// How a shape is painted. The gradient counts only in fill mode, where it wins over the colour;
// both stroke modes use the colour alone.
struct Paint {
  enum class Mode { fill, stroke, strokeBorder } mode = Mode::fill;
  std::optional<ui::Color> color;  // none: the foreground colour
  std::optional<LinearGradient> gradient;
  StrokeStyle stroke;
};

class ShapeView final : public NodeView {
 public:
  static std::shared_ptr<ShapeView> make(Node& n) {
    return std::shared_ptr<ShapeView>(new ShapeView(n));
  }
  bool drawsContent() const override { return true; }
  // True only when every pixel of the bounds is sure to be covered: a solid rectangle fill with
  // full alpha. Other shapes leave corners bare, strokes leave the middle bare, and a gradient may
  // hold translucent colours. An empty shape, as before the first update, answers false.
  bool drawsBoundsOpaquely() const override {
    return shape && shape->isRectangle() && paint.mode == Paint::Mode::fill && !paint.gradient &&
           detail::toCG(color, style).a >= 1;
  }
  void draw(cg::Context& ctx, const cg::Rect&) override {
    // A clear colour (a tap area, a spacer) leaves nothing to draw.
    if (!(paint.mode == Paint::Mode::fill && paint.gradient) && detail::toCG(color, style).a <= 0)
      return;
    cg::Rect r = bounds();
    r.origin = {0, 0};
    if (paint.mode == Paint::Mode::strokeBorder) {
      // A stroke is centred on its path, so the rectangle shrinks by half the line width on each
      // side to keep the line inside. A 100 x 50 view with a 4 point line gets a path in {2, 2,
      // 96, 46}. A line wider than the view gives a zero size, not a negative one.
      const double h = paint.stroke.lineWidth / 2;
      r = {{h, h}, {std::max(0.0, r.size.width - 2 * h), std::max(0.0, r.size.height - 2 * h)}};
    }
    const cg::Path path = shape->path(r);
    // The clip and stroke settings below last until the matching restore, so nothing may return in
    // between.
    ctx.saveGState();
    ctx.beginPath();
    ctx.addPath(path);
    if (paint.mode == Paint::Mode::fill && paint.gradient) {
      // The path becomes the clip, so the gradient shows only inside the shape even though it is
      // laid out over the whole rectangle.
      ctx.clip();
      drawGradient(ctx, *paint.gradient, r);
    } else if (paint.mode == Paint::Mode::fill) {
      ctx.setFillColor(detail::toCG(color, style));
      ctx.fillPath();
    } else {
      const auto& s = paint.stroke;
      ctx.setStrokeColor(detail::toCG(color, style));
      ctx.setLineWidth(s.lineWidth);
      // The enums are converted by number, so LineCap and LineJoin must list their values in the
      // same order as their cg counterparts.
      ctx.setLineCap(cg::LineCap(int(s.lineCap)));
      ctx.setLineJoin(cg::LineJoin(int(s.lineJoin)));
      ctx.setMiterLimit(s.miterLimit);
      // With no dash lengths the line stays solid and the phase is ignored.
      if (!s.dash.empty()) ctx.setLineDash(s.dashPhase, s.dash);
      ctx.strokePath();
    }
    ctx.restoreGState();
  }
  // Colours are resolved here with the current style, so a dark or light scheme applies to each
  // stop. Nothing is drawn if the gradient cannot be made.
  void drawGradient(cg::Context& ctx, const LinearGradient& g, const cg::Rect& r) const {
    std::vector<cg::Color> colors;
    for (const auto& c : g.colors) colors.push_back(detail::toCG(c, style));
    auto gradient = cg::Gradient::make(colors, g.locations);
    if (!gradient) return;
    // Scales a unit point to the rectangle: in one of 200 x 100 at the origin, the top point (0.5,
    // 0) becomes (100, 0).
    auto at = [&](UnitPoint u) {
      return cg::Point{r.origin.x + u.x * r.size.width, r.origin.y + u.y * r.size.height};
    };
    ctx.drawLinearGradient(*gradient, at(g.startPoint), at(g.endPoint), 3);
  }

  std::optional<Shape> shape;
  Paint paint;
  ui::Color color;
  ui::UserInterfaceStyle style = ui::UserInterfaceStyle::light;

 private:
  using NodeView::NodeView;
};

class ShapeElement final : public Element {
 public:
  ShapeElement(Shape s, Paint p) : shape_(std::move(s)), paint_(std::move(p)) {}
  cg::Size sizeThatFits(Node&, const ProposedViewSize& p) const override {
    return p.replacingUnspecifiedDimensions();
  }
  std::shared_ptr<ui::View> makeView(Node& n) const override { return ShapeView::make(n); }
  void updateView(Node& n, ui::View& v) const override {
    // The cast is unchecked and relies on makeView of this same element having made the view.
    auto& s = static_cast<ShapeView&>(v);
    s.shape = shape_;
    s.paint = paint_;
    // The paint's own colour comes first, then the environment's foreground colour, then opaque
    // black.
    s.color = paint_.color.value_or(
        n.environment().foregroundColor.value_or(ui::Color(0, 0, 0, 1)));
    s.style = styleOf(n.environment());
    // Redraws on every update, as the old and new values are not compared.
    s.setNeedsDisplay();
  }
  // Even a clear shape that draws nothing can take touches, which is what makes it usable as a tap
  // area.
  bool hitTestable(const Node&) const override { return true; }

 private:
  Shape shape_;
  Paint paint_;
};

AnyView painted(const Shape& s, Paint p) {
  return AnyView(std::make_shared<ShapeElement>(s, std::move(p)));
}

class ImageElement final : public Element {
 public:
  ImageElement(std::shared_ptr<const ui::Image> image, bool resizable)
      : image_(std::move(image)), resizable_(resizable) {}
  // A fixed image ignores the proposal. A resizable one takes it and uses its natural size where a
  // dimension is missing: a 20 x 10 image offered a width of 100 and no height becomes 100 x 10.
  // With no image the natural size is zero.
  cg::Size sizeThatFits(Node&, const ProposedViewSize& p) const override {
    const cg::Size natural = image_ ? image_->size() : cg::Size{};
    if (!resizable_) return natural;
    return p.replacingUnspecifiedDimensions(natural);
  }
  std::shared_ptr<ui::View> makeView(Node&) const override { return ui::ImageView::make(); }
  void updateView(Node& n, ui::View& v) const override {
    auto& iv = static_cast<ui::ImageView&>(v);
    // Compares pointers, not pixels, so an unchanged image is not set again.
    if (iv.image() != image_) iv.setImage(image_);
    // The frame already has the size chosen in sizeThatFits, so a resizable image is stretched to
    // it without keeping its aspect, while a fixed one is centred unscaled.
    iv.setContentMode(resizable_ ? ui::ContentMode::scaleToFill : ui::ContentMode::center);
    iv.setTintColor(n.environment().foregroundColor);
  }
  bool hitTestable(const Node&) const override { return true; }

 private:
  std::shared_ptr<const ui::Image> image_;
  bool resizable_;
};

class MaskElement final : public ModifierElement {
 public:
  MaskElement(std::shared_ptr<const Element> c, LinearGradient g)
      : ModifierElement(std::move(c)), g_(std::move(g)) {}
  void updateView(Node&, ui::View& v) const override {
    // Reuses the gradient layer from an earlier update. A missing mask, or one of another layer
    // type, is replaced.
    auto mask = std::dynamic_pointer_cast<ui::GradientLayer>(v.layer().mask());
    if (!mask) {
      mask = ui::GradientLayer::make();
      v.layer().setMask(mask);
    }
    mask->setColors(g_.colors);
    mask->setLocations(g_.locations);
    mask->setStartPoint({g_.startPoint.x, g_.startPoint.y});
    mask->setEndPoint({g_.endPoint.x, g_.endPoint.y});
    // The mask's frame is in the layer's own coordinates, hence the zero origin whatever the
    // view's position.
    mask->setFrame({{0, 0}, v.bounds().size});
  }

 private:
  LinearGradient g_;
};

}  // namespace

AnyView Shape::fill(ui::Color color) const { return painted(*this, {Paint::Mode::fill, color}); }
// The colour stays empty, as a gradient fill does not use it.
AnyView Shape::fill(LinearGradient g) const {
  Paint p;
  p.gradient = std::move(g);
  return painted(*this, std::move(p));
}
AnyView Shape::stroke(ui::Color color, StrokeStyle style) const {
  return painted(*this, {Paint::Mode::stroke, color, std::nullopt, std::move(style)});
}
AnyView Shape::strokeBorder(ui::Color color, double lineWidth) const {
  StrokeStyle s;
  s.lineWidth = lineWidth;
  return painted(*this, {Paint::Mode::strokeBorder, color, std::nullopt, s});
}
// A default Paint is a fill without a colour, which updateView resolves to the foreground colour.
AnyView Shape::body(Context&) const { return painted(*this, {}); }

Shape Rectangle() {
  Shape s([](const cg::Rect& r) { return cg::Path::rect(r); });
  // Lets ShapeView treat a solid fill as covering its bounds, so it may be set only where the path
  // is the whole rectangle.
  s.rectangle_ = true;
  return s;
}
Shape RoundedRectangle(double radius) {
  return Shape(
      [radius](const cg::Rect& r) {
        cg::Path p;
        // Limits the radius to half the shorter side so opposite corners cannot overlap: a radius
        // of 20 in 100 x 30 becomes 15.
        const double c = std::min({radius, r.size.width / 2, r.size.height / 2});
        p.addRoundedRect(r, c, c);
        return p;
      });
}
Shape Capsule() {
  return Shape(
      [](const cg::Rect& r) {
        cg::Path p;
        const double c = std::min(r.size.width, r.size.height) / 2;
        p.addRoundedRect(r, c, c);
        return p;
      });
}
Shape Circle() {
  return Shape(
      [](const cg::Rect& r) {
        cg::Path p;
        const double d = std::min(r.size.width, r.size.height);
        // The diameter is the shorter side and the circle is centred along the longer one. In 100
        // x 40 it is 40 wide and starts 30 from the left.
        p.addEllipse({{r.origin.x + (r.size.width - d) / 2, r.origin.y + (r.size.height - d) / 2},
                      {d, d}});
        return p;
      });
}

AnyView LinearGradient::body(Context&) const { return Rectangle().fill(*this); }

Color::Color(ui::Color value) : AnyView(Rectangle().fill(value)) {}
Color Color::named(std::string_view name, ui::Color fallback) {
  return Color(ui::Color::named(name).value_or(fallback));
}

Image Image::system(std::string name) {
  Image i;
  i.name_ = std::move(name);
  i.system_ = true;
  return i;
}
Image Image::named(std::string name) {
  Image i;
  i.name_ = std::move(name);
  return i;
}
// Works on a copy, so the image it is called on keeps its own settings.
Image Image::resizable() const {
  Image i = *this;
  i.resizable_ = true;
  return i;
}
Image Image::renderingModeTemplate() const {
  Image i = *this;
  i.template_ = true;
  return i;
}
AnyView Image::body(Context&) const {
  auto image = system_ ? ui::Image::systemNamed(name_) : ui::Image::named(name_);
  // A name that finds nothing leaves the image null. The template step is then skipped, and the
  // element takes a natural size of zero.
  if (image && template_) image = image->withRenderingMode(ui::Image::RenderingMode::alwaysTemplate);
  return AnyView(std::make_shared<ImageElement>(std::move(image), resizable_));
}

AnyView mask(const AnyView& view, LinearGradient gradient) {
  return AnyView(std::make_shared<MaskElement>(view.element(), std::move(gradient)));
}

}  // namespace sui
