#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/Raster.h"

namespace tools {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

struct GradientStop {
  float offset;
  Color color;
};

// Vector drawing into a transparent RGBA canvas, for icons, frames and masks. Coordinates
// are pixels from the top-left corner. Same calls, same pixels.
class Painter {
 public:
  Painter(int width, int height);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  // Path building.
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void arc(double cx, double cy, double r, double a0, double a1);
  void circle(double cx, double cy, double r);
  void rect(double x, double y, double w, double h);
  void roundedRect(double x, double y, double w, double h, double r);
  void closePath();

  // Paint sources.
  void setColor(Color c);
  void setLinearGradient(double x0, double y0, double x1, double y1,
                         const std::vector<GradientStop>& stops);
  void setRadialGradient(double cx, double cy, double r0, double r1,
                         const std::vector<GradientStop>& stops);

  // Painting the current path (the path is consumed).
  void fill(bool evenOdd = false);
  void stroke(double width, bool roundCaps = true);
  void paint();                          // the whole canvas
  void clearPath(bool evenOdd = false);  // erase to transparent under the path

  // Text in a fontconfig family, centred on (cx, cy).
  void text(const std::string& s, double cx, double cy, double size, bool bold = true,
            const std::string& family = "DejaVu Sans");

  void save();
  void restore();
  void translate(double x, double y);
  void rotate(double radians);
  void scale(double sx, double sy);

  // Paints an RGBA raster with its top-left corner at (x, y), scaled by s.
  void image(const Raster& r, double x, double y, double s = 1);

  // Frees the font caches that text drawing fills (for a clean exit under leak checking).
  static void releaseFontCaches();

  // The canvas as straight-alpha RGBA.
  Raster raster() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_, height_;
};

}  // namespace tools
