/*
 * Draws the reorder grip and the line glyphs, and puts the grip, edit state and lift callback into
 * a list's options. The list gets a factory for a representable whose view takes its image from
 * the per-size cache in handleImage and tints it with the text colour, so one bitmap serves any
 * colour. That view restyles itself when made, when the list updates it and when the restyle
 * notice is posted.
 */
#include "collections/ReorderHandleStyler.h"

#include <charconv>
#include <cmath>
#include <map>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Screen.h"

namespace mirvok {
namespace {

constexpr double kHandleLineWidth = 1.2;
constexpr double kHandleMaxLength = 16;
// In points. Strokes 1.2 thick and 3.5 apart leave 2.3 clear between them and span 8.2 in all,
// which fits the handle's height of 11.
constexpr double kHandleGap = 3.5;

ui::Color textColour() { return ui::Color::named("ColorText").value_or(ui::Color::black()); }

// Swift's description of a Double: the shortest text that reads back, "16.0" for 16.
std::string doubleText(double v) {
  // Below 1e16 a whole number has at most 16 digits, so the text fits the buffer. Fractions,
  // larger values and non-finite ones take the to_chars path: 10.5 gives "10.5".
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e16) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
  }
  char buf[64];
  // to_chars writes no terminating zero, so the string is cut at the returned pointer.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The grip's image view: takes the cached grip for its size and the text colour, on every
// update of the list and on each restyle notice, assigning only what differs.
class HandleImageView final : public ui::ImageView {
 public:
  // The observer needs a weak pointer, which exists only once a shared_ptr owns the view, so
  // registering can't happen in the constructor. A strong capture would let the registration keep
  // the view alive.
  static std::shared_ptr<HandleImageView> make() {
    auto view = std::shared_ptr<HandleImageView>(new HandleImageView());
    std::weak_ptr<HandleImageView> weak = view;
    view->restyleObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        ReorderHandleStyler::kRestyleHandlesNotification, nullptr, nullptr,
        [weak](const fnd::Notification&) {
          if (auto v = weak.lock()) v->restyle();
        });
    view->restyle();
    return view;
  }
  void restyle() {
    const auto grip = handleImage(ReorderHandleStyler::kHandleSize);
    // Comparing pointers is enough, since the cache returns the same object for the same size.
    if (image() != grip) setImage(grip);
    setTintColor(textColour());
  }

 private:
  HandleImageView() : ui::ImageView(cg::Rect({}, ReorderHandleStyler::kHandleSize)) {}
  fnd::ObserverToken restyleObserver_;
};

class HandleRepresentable final : public sui::ViewRepresentable {
 public:
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    return HandleImageView::make();
  }
  void updateUIView(ui::View& view, sui::RepresentableContext&) const override {
    // The cast relies on the view being the one that makeUIView returned.
    static_cast<HandleImageView&>(view).restyle();
  }
  std::optional<cg::Size> sizeThatFits(const sui::ProposedViewSize&, ui::View&,
                                       sui::RepresentableContext&) const override {
    // Ignores the proposed size, so a row can't stretch the grip.
    return ReorderHandleStyler::kHandleSize;
  }
};

}  // namespace

cg::Path penGlyphPath(const cg::Rect& r) {
  const double u = r.width() / 16;
  const auto at = [&](double x, double y) { return cg::Point{r.minX() + x * u, r.minY() + y * u}; };
  cg::Path p;
  p.moveTo(at(3.33333, 12.6667));
  p.lineTo(at(4, 10));
  p.lineTo(at(10.3333, 3.66667));
  p.lineTo(at(12.3333, 5.66667));
  p.lineTo(at(6, 12));
  p.closeSubpath();
  return p;
}

// The circle runs from 3.5 to 20.5 on the 24-unit grid, so its centre is at 12, where the bar from
// 8 to 16 crosses it.
cg::Path removeGlyphPath(const cg::Rect& r) {
  const double u = r.width() / 24;
  cg::Path p;
  p.addEllipse(cg::Rect(r.minX() + 3.5 * u, r.minY() + 3.5 * u, 17 * u, 17 * u));
  p.moveTo({r.minX() + 8 * u, r.minY() + 12 * u});
  p.lineTo({r.minX() + 16 * u, r.minY() + 12 * u});
  return p;
}

cg::Path expandGlyphPath(const cg::Rect& r) {
  const double u = r.width() / 20;
  cg::Path p;
  p.moveTo({r.minX() + 5 * u, r.minY() + 7.91667 * u});
  p.lineTo({r.minX() + 10 * u, r.minY() + 12.91667 * u});
  p.lineTo({r.minX() + 15 * u, r.minY() + 7.91667 * u});
  return p;
}

sui::AnyView StrokedGlyph::stroked(double size) const {
  sui::StrokeStyle style;
  // Converts grid units to points: the pen at size 20 gets 20 * 0.8 / 16 = 1 point.
  style.lineWidth = size * strokeWidth / grid;
  style.lineCap = cap;
  style.lineJoin = sui::LineJoin::miter;
  style.miterLimit = 10;
  return sui::Shape(path).stroke(textColour(), style).frame(size, size);
}

std::string handleSizeKey(cg::Size size) {
  return doubleText(size.width) + "x" + doubleText(size.height);
}

std::shared_ptr<const ui::Image> handleImage(cg::Size size) {
  static std::map<std::string, std::shared_ptr<const ui::Image>> cache;
  const std::string key = handleSizeKey(size);
  // A failed render is stored as null too, so later calls for that size return null without
  // drawing again.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const double scale = ui::Screen::main().scale;
  const cg::ImageRenderer renderer(size, {scale, false});
  const double length = std::min(size.width, kHandleMaxLength);
  const double x0 = (size.width - length) / 2;
  auto bitmap = renderer.image([&](cg::Context& c) {
    // Only the alpha of this stroke matters, because a template image takes its colour from the
    // tint.
    c.setStrokeColor(cg::Color::white(0));
    c.setLineWidth(kHandleLineWidth);
    c.beginPath();
    for (double dy : {-kHandleGap, 0.0, kHandleGap}) {
      c.moveTo({x0, size.height / 2 + dy});
      c.addLineTo({x0 + length, size.height / 2 + dy});
    }
    c.strokePath();
  });
  std::shared_ptr<const ui::Image> image =
      bitmap ? ui::Image::make(*bitmap, scale)->withRenderingMode(
                   ui::Image::RenderingMode::alwaysTemplate)
             : nullptr;
  cache.emplace(key, image);
  return image;
}

void ReorderHandleStyler::style(sui::ListOptions& options) const {
  options.editing = isEditing;
  options.dragHandle = [] { return sui::Representable(std::make_shared<HandleRepresentable>()); };
  // Copies the callback, so the list options don't depend on this styler staying alive. The row
  // index is ignored.
  options.onLift = [onLongPress = onLongPress](size_t) {
    if (onLongPress) onLongPress();
  };
}

}  // namespace mirvok
