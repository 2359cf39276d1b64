#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Path.h"
#include "platform/swiftui/AnyView.h"

namespace sui {

// A point in a unit square: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
  double x = 0.5, y = 0.5;
  static constexpr UnitPoint top() { return {0.5, 0}; }
  static constexpr UnitPoint bottom() { return {0.5, 1}; }
  static constexpr UnitPoint leading() { return {0, 0.5}; }
  static constexpr UnitPoint trailing() { return {1, 0.5}; }
};

struct LinearGradient {
  std::vector<ui::Color> colors;
  UnitPoint startPoint = UnitPoint::top(), endPoint = UnitPoint::bottom();
  std::vector<double> locations;  // empty: even
  // The gradient as a view filling its frame.
  AnyView body(Context&) const;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  double miterLimit = 10;
  std::vector<double> dash;
  double dashPhase = 0;
};

// A shape: a path in the rectangle it is laid out in. It takes all the space offered.
class Shape {
 public:
  using PathIn = std::function<cg::Path(const cg::Rect&)>;
  explicit Shape(PathIn path) : path_(std::make_shared<const PathIn>(std::move(path))) {}

  AnyView fill(ui::Color color) const;
  AnyView fill(LinearGradient gradient) const;
  AnyView stroke(ui::Color color, StrokeStyle style = {}) const;
  // A stroke inside the shape's edge.
  AnyView strokeBorder(ui::Color color, double lineWidth = 1) const;
  // Filled with the environment's foreground colour.
  AnyView body(Context&) const;
  cg::Path path(const cg::Rect& r) const { return (*path_)(r); }
  // Whether the path is the whole rectangle.
  bool isRectangle() const { return rectangle_; }

 private:
  friend Shape Rectangle();
  std::shared_ptr<const PathIn> path_;
  bool rectangle_ = false;
};

Shape Rectangle();
// A rounded rectangle; continuous corners are drawn as circular ones of the same radius.
Shape RoundedRectangle(double cornerRadius);
Shape Capsule();
Shape Circle();

// Color as a view: fills its frame.
class Color : public AnyView {
 public:
  explicit Color(ui::Color value);
  // A named colour of the bundle or system, else `fallback`.
  static Color named(std::string_view name, ui::Color fallback);
};

// Image(systemName:), Image(name): resizable images fill their frame (aspect kept per
// contentMode); template images are tinted with the foreground colour.
class Image {
 public:
  static Image system(std::string name);
  static Image named(std::string name);
  Image resizable() const;
  Image renderingModeTemplate() const;
  AnyView body(Context&) const;

 private:
  std::string name_;
  bool system_ = false, resizable_ = false, template_ = false;
};

// The view masked by the gradient's alpha.
AnyView mask(const AnyView& view, LinearGradient gradient);

}  // namespace sui
