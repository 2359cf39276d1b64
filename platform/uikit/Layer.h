#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Color.h"

namespace ui {

class Image;
class View;

// CALayer. Geometry: `position` is where `anchorPoint` (unit coordinates of the bounds) sits in
// the superlayer; the affine transform turns about that point; `frame` is derived.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> make();
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  cg::Rect bounds() const { return bounds_; }
  void setBounds(const cg::Rect& r);
  cg::Point position() const { return position_; }
  void setPosition(cg::Point p);
  cg::Point anchorPoint() const { return anchorPoint_; }
  // Keeps `position`, so the frame moves, as Core Animation does.
  void setAnchorPoint(cg::Point p);
  cg::AffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const cg::AffineTransform& t);
  // Bounding box of the transformed bounds in the superlayer.
  cg::Rect frame() const;
  void setFrame(const cg::Rect& r);

  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> c);
  float opacity() const { return opacity_; }
  void setOpacity(float o);
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w);
  std::optional<Color> borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<Color> c);

  std::optional<Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> c);
  float shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(float o);
  cg::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(cg::Size s);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r);
  const std::optional<BezierPath>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<BezierPath> p);

  // The mask's alpha clips this layer; the mask is laid out in this layer's coordinates.
  const std::shared_ptr<Layer>& mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> m);

  // CALayer contents: an image stretched over the bounds.
  const std::shared_ptr<const Image>& contents() const { return contents_; }
  void setContents(std::shared_ptr<const Image> image);

  // Sublayers draw in ascending z position, in order among equals.
  double zPosition() const { return zPosition_; }
  void setZPosition(double z);

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // CALayer.compositingFilter, by its Core Image blend filter name ("hardLightBlendMode",
  // "multiplyBlendMode" …): the layer with its sublayers is blended into what lies beneath.
  // None, or a name that is no blend filter, draws it over them as usual.
  const std::optional<std::string>& compositingFilter() const { return compositingFilter_; }
  void setCompositingFilter(std::optional<std::string> name);

  // Tree.
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> l);
  void insertSublayer(std::shared_ptr<Layer> l, size_t index);
  void insertSublayer(std::shared_ptr<Layer> l, const Layer* below, bool above);
  void removeFromSuperlayer();

  // Maps from this layer's coordinates to its superlayer's, and the inverse.
  cg::AffineTransform transformToSuperlayer() const;
  // Maps this layer's coordinates to those of its root (the topmost superlayer).
  cg::AffineTransform transformToRoot() const;
  // nullptr means the root's coordinates.
  cg::Point convertPoint(cg::Point p, const Layer* to) const;
  cg::Point convertPointFrom(cg::Point p, const Layer* from) const;
  cg::Rect convertRect(const cg::Rect& r, const Layer* to) const;
  cg::Rect convertRectFrom(const cg::Rect& r, const Layer* from) const;
  // Point in this layer's coordinates within its bounds.
  bool containsPoint(cg::Point p) const { return bounds_.contains(p); }

  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  void clearNeedsDisplay() { needsDisplay_ = false; }

  // The view whose backing layer this is, or null.
  View* owningView() const { return view_; }

  // Counts every visible change of any layer; the host redraws when it moves.
  static uint64_t changeCount();

  // Animations change what is shown, never the model values above.
  void addAnimation(BasicAnimation animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::vector<std::string> animationKeys() const;
  // The shown values at `now` (seconds on the main loop's clock).
  struct Presentation {
    cg::Rect bounds;
    cg::Point position;
    cg::AffineTransform transform;
    float opacity = 1;
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    std::optional<BezierPath> path;  // shape layers
    double strokeEnd = 1;
  };
  Presentation presentation(double now) const;
  // Whether any layer still shows an animation at `now` (the host keeps redrawing).
  static bool anyAnimating(double now);
  // An animation block is open (UIView.animate): property changes record their old value.
  struct BlockContext {
    AnimationTiming timing;
    std::shared_ptr<AnimationGroup> group;
  };
  static BlockContext*& currentBlock();

 protected:
  Layer() = default;
  static void noteChange();
  // Called by setters before a change of an animatable property.
  void willChange(const char* keyPath, AnimatableValue from, AnimatableValue to);
  virtual std::optional<AnimatableValue> modelValue(const std::string& keyPath) const;

 private:
  friend class View;
  void detachFromSuperlayer();

  cg::Rect bounds_;
  cg::Point position_;
  cg::Point anchorPoint_{0.5, 0.5};
  cg::AffineTransform transform_;
  std::optional<Color> backgroundColor_;
  float opacity_ = 1;
  bool hidden_ = false;
  bool masksToBounds_ = false;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  std::optional<Color> borderColor_ = Color::black();
  std::optional<Color> shadowColor_ = Color::black();
  float shadowOpacity_ = 0;
  cg::Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::optional<BezierPath> shadowPath_;
  std::shared_ptr<Layer> mask_;
  std::shared_ptr<const Image> contents_;
  std::string name_;
  std::optional<std::string> compositingFilter_;
  double zPosition_ = 0;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  bool needsDisplay_ = true;
  View* view_ = nullptr;
  struct Running {
    std::string keyPath;
    std::optional<AnimatableValue> from, to;  // absent: the model value
    AnimationTiming timing;
    std::shared_ptr<AnimationGroup> group;
    std::function<void(bool)> didStop;
    uint64_t timer = 0;
  };
  std::map<std::string, Running> animations_;
  std::optional<AnimatableValue> shownValue(const std::string& keyPath, double now) const;
};

// CAShapeLayer: fills and strokes a path in its own coordinates.
class ShapeLayer : public Layer {
 public:
  static std::shared_ptr<ShapeLayer> make();

  const BezierPath& path() const { return path_; }
  void setPath(BezierPath p);
  std::optional<Color> fillColor() const { return fillColor_; }
  void setFillColor(std::optional<Color> c);
  std::optional<Color> strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<Color> c);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w);
  enum class FillRule { nonZero, evenOdd };
  FillRule fillRule() const { return fillRule_; }
  void setFillRule(FillRule r);
  const std::vector<double>& lineDashPattern() const { return lineDashPattern_; }
  void setLineDashPattern(std::vector<double> d);
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(double e);
  // The filled area under the layer's fill rule.
  bool fillContains(cg::Point p) const;
  std::optional<AnimatableValue> modelValue(const std::string& keyPath) const override;

 protected:
  ShapeLayer() = default;

 private:
  BezierPath path_;
  std::optional<Color> fillColor_ = Color::black();
  std::optional<Color> strokeColor_;
  double lineWidth_ = 1;
  FillRule fillRule_ = FillRule::nonZero;
  std::vector<double> lineDashPattern_;
  double strokeEnd_ = 1;
};

// CAGradientLayer: an axial gradient from `startPoint` to `endPoint` in unit coordinates.
class GradientLayer : public Layer {
 public:
  static std::shared_ptr<GradientLayer> make();

  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> c);
  // Empty means evenly spread.
  const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> l);
  cg::Point startPoint() const { return startPoint_; }
  void setStartPoint(cg::Point p);
  cg::Point endPoint() const { return endPoint_; }
  void setEndPoint(cg::Point p);
  // The stops actually drawn: locations filled in evenly when absent or of the wrong count.
  std::vector<double> effectiveLocations() const;

 protected:
  GradientLayer() = default;

 private:
  std::vector<Color> colors_;
  std::vector<double> locations_;
  cg::Point startPoint_{0.5, 0};
  cg::Point endPoint_{0.5, 1};
};

}  // namespace ui
