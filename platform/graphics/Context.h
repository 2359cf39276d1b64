#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace cg {

// A colour with its space (CGColor); sRGB unless told.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  ColorSpaceRef space;  // null means sRGB
  static Color white(double w, double a = 1) { return {w, w, w, a, nullptr}; }
  static Color clear() { return {0, 0, 0, 0, nullptr}; }
};

// CGGradient: colour stops at locations 0…1, interpolated in `space`.
class Gradient {
 public:
  // nullptr for no colours or mismatched locations. Empty locations spread the colours evenly.
  static std::shared_ptr<const Gradient> make(std::vector<Color> colors,
                                              std::vector<double> locations = {},
                                              ColorSpaceRef space = ColorSpace::sRGB());
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<double>& locations() const { return locations_; }
  const ColorSpaceRef& colorSpace() const { return space_; }

 private:
  Gradient() = default;
  std::vector<Color> colors_;
  std::vector<double> locations_;
  ColorSpaceRef space_;
};

enum class FillRule { Winding, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class InterpolationQuality { Default, None, Low, Medium, High };
enum class BlendMode {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  SoftLight,
  HardLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity,
  Clear,
  Copy,
  SourceIn,
  SourceOut,
  SourceAtop,
  DestinationOver,
  DestinationIn,
  DestinationOut,
  DestinationAtop,
  XOR,
  PlusLighter
};
// CGGradientDrawingOptions.
enum GradientDrawingOptions : unsigned {
  kGradientDrawsBeforeStartLocation = 1,
  kGradientDrawsAfterEndLocation = 2,
};

// A drawing context on Cairo over a bitmap (CGContext). User space starts as Core Graphics'
// bitmap space: origin at the bottom left, y up, one unit per pixel. drawImage() puts the
// image's top row at the rect's maximum y, as CGContextDrawImage does. Owned by one thread.
class Context {
 public:
  // nullptr when the size is past the limits or the format cannot hold the colour space
  // (CGBitmapContextCreate). Pixels start transparent black, or as `reuse` holds them (see
  // Bitmap::make).
  static std::shared_ptr<Context> makeBitmap(size_t width, size_t height, PixelFormat format,
                                             ColorSpaceRef colorSpace,
                                             const std::shared_ptr<uint8_t[]>& reuse = nullptr,
                                             size_t reuseBytes = 0);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  size_t width() const;
  size_t height() const;
  const PixelFormat& format() const;
  const ColorSpaceRef& colorSpace() const;
  // The pixels drawn so far, in the context's format (CGBitmapContextCreateImage).
  ImageRef makeImage();
  // The backing bitmap, synchronised with what was drawn.
  const Bitmap& bitmap();

  // Graphics state.
  void saveGState();
  void restoreGState();
  void translateBy(double tx, double ty);
  void scaleBy(double sx, double sy);
  void rotateBy(double radians);
  void concatenate(const AffineTransform& t);
  AffineTransform ctm() const;  // user space to device pixels, top-left device origin
  void setFillColor(const Color& c);
  void setStrokeColor(const Color& c);
  void setAlpha(double alpha);
  void setLineWidth(double w);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  void setMiterLimit(double limit);
  void setLineDash(double phase, const std::vector<double>& lengths);
  void setBlendMode(BlendMode mode);
  void setShouldAntialias(bool on);
  void setInterpolationQuality(InterpolationQuality q);
  InterpolationQuality interpolationQuality() const;

  // Path construction (the current path is consumed by fill, stroke and clip).
  void beginPath();
  void addPath(const Path& path);
  void moveTo(Point p);
  void addLineTo(Point p);
  void addCurveTo(Point c1, Point c2, Point end);
  void addRect(const Rect& r);
  void addEllipse(const Rect& r);
  void closePath();

  void fillPath(FillRule rule = FillRule::Winding);
  void strokePath();
  void fill(const Rect& r);
  void stroke(const Rect& r);
  void fillEllipse(const Rect& r);
  // Sets the pixels of `r` to transparent black.
  void clear(const Rect& r);

  void clip(FillRule rule = FillRule::Winding);
  void clip(const Rect& r);
  // Clips to `mask` stretched over `r`: its coverage (see coverageOf) keeps.
  void clip(const Rect& r, const Image& mask);
  Rect clipBoundingBox() const;

  void drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options);
  void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                          double endRadius, unsigned options);
  void drawImage(const Rect& r, const Image& image);
  // The same for a shared image. Shrunk to half its size or less, it is resampled once for a
  // place and size on the device: the pixels drawn are kept for its next draw there (the next
  // frame of a screen), which lays them down as they are.
  void drawImage(const Rect& r, const ImageRef& image);

  // Shadow drawn under what follows (offset in user space, blur radius in points).
  void setShadow(Size offset, double blur, const Color& color);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  Context() = default;
  std::unique_ptr<Impl> impl_;
};

// The coverage a mask picture clips with, as an 8-bit alpha-only image: its alpha, or its grey
// level when it has none. Null when it cannot be allocated.
ImageRef coverageOf(const Image& image);

// Replaces every pixel of `into` (8-bit BGRA, premultiplied) with `image` stretched over it,
// filtered as drawing filters (box filtering when shrinking). False when `into` is of another
// format or the image cannot be read.
bool drawImageFilling(const Image& image, Bitmap& into);

// UIGraphicsImageRenderer: a context of `size` points at `scale` pixels per point with
// UIKit's top-left, y-down user space; the result is an image of ceil(size × scale) pixels.
class ImageRenderer {
 public:
  struct Format {
    double scale = 1;
    bool opaque = false;
    // Only the coverage of what is drawn is kept: an 8-bit alpha-only picture.
    bool alphaOnly = false;
    // The drawing paints every pixel opaquely, so reused memory is not cleared first.
    bool paintsEveryPixel = false;
  };
  ImageRenderer(Size size, Format format) : size_(size), format_(format) {}
  // nullptr when the pixel size is empty or past the limits; `actions` then does not run. A
  // renderer kept for pictures drawn again and again (a window's) draws each into the pixel
  // memory of the last one once no image holds that any more. Used by one thread at a time.
  ImageRef image(const std::function<void(Context&)>& actions) const;
  Size pixelSize() const;
  Size size() const { return size_; }
  const Format& format() const { return format_; }

 private:
  Size size_;
  Format format_;
  mutable std::shared_ptr<uint8_t[]> storage_;
  mutable size_t storageBytes_ = 0;
};

}  // namespace cg
