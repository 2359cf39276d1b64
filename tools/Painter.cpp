/*
 * Draws shapes, text and images with cairo into an in-memory canvas and returns the result as
 * plain RGBA bytes. Calls build a current path, choose a colour or gradient, then fill, stroke or
 * erase. All of this is state in one cairo context, so the order of calls decides the result:
 * filling or stroking empties the path but keeps the source and the transform for the next shape.
 * The canvas stores colour multiplied by alpha, so image converts on the way in and raster on the
 * way out.
 */
#include "tools/Painter.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Error.h"

namespace tools {

struct Painter::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  ~Impl() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

namespace {

void addStops(cairo_pattern_t* p, const std::vector<GradientStop>& stops) {
  for (const auto& s : stops) {
    cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
  }
}

}  // namespace

Painter::Painter(int width, int height)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) {
    // The impl_ member is already built here, so its destructor still releases the failed surface
    // when this throws.
    throw fnd::Error("Painter: cannot make a " + std::to_string(width) + "x" +
                     std::to_string(height) + " canvas");
  }
  impl_->cr = cairo_create(impl_->surface);
  cairo_set_antialias(impl_->cr, CAIRO_ANTIALIAS_GOOD);
}

Painter::~Painter() = default;

void Painter::moveTo(double x, double y) { cairo_move_to(impl_->cr, x, y); }
void Painter::lineTo(double x, double y) { cairo_line_to(impl_->cr, x, y); }
void Painter::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  cairo_curve_to(impl_->cr, x1, y1, x2, y2, x3, y3);
}
void Painter::arc(double cx, double cy, double r, double a0, double a1) {
  cairo_arc(impl_->cr, cx, cy, r, a0, a1);
}
void Painter::circle(double cx, double cy, double r) {
  // Without a new sub-path, cairo would join the previous point to the start of the arc with a
  // line.
  cairo_new_sub_path(impl_->cr);
  cairo_arc(impl_->cr, cx, cy, r, 0, 2 * M_PI);
  cairo_close_path(impl_->cr);
}
void Painter::rect(double x, double y, double w, double h) {
  cairo_rectangle(impl_->cr, x, y, w, h);
}
void Painter::roundedRect(double x, double y, double w, double h, double r) {
  // A radius over half the shorter side would make the corner arcs overlap: for 100 by 20, a
  // radius of 15 becomes 10.
  r = std::min({r, w / 2, h / 2});
  cairo_t* cr = impl_->cr;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}
void Painter::closePath() { cairo_close_path(impl_->cr); }

void Painter::setColor(Color c) { cairo_set_source_rgba(impl_->cr, c.r, c.g, c.b, c.a); }

void Painter::setLinearGradient(double x0, double y0, double x1, double y1,
                                const std::vector<GradientStop>& stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  addStops(p, stops);
  cairo_set_source(impl_->cr, p);
  // The context holds its own reference to the pattern, so only the one taken at creation is
  // dropped here.
  cairo_pattern_destroy(p);
}

void Painter::setRadialGradient(double cx, double cy, double r0, double r1,
                                const std::vector<GradientStop>& stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  addStops(p, stops);
  cairo_set_source(impl_->cr, p);
  cairo_pattern_destroy(p);
}

void Painter::fill(bool evenOdd) {
  cairo_set_fill_rule(impl_->cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(impl_->cr);
}

void Painter::stroke(double width, bool roundCaps) {
  cairo_set_line_width(impl_->cr, width);
  cairo_set_line_cap(impl_->cr, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(impl_->cr, roundCaps ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  cairo_stroke(impl_->cr);
}

void Painter::paint() { cairo_paint(impl_->cr); }

void Painter::clearPath(bool evenOdd) {
  // Saving brings back the normal operator and the previous fill rule afterwards. The path is not
  // part of cairo's saved state, so it stays consumed.
  cairo_save(impl_->cr);
  cairo_set_operator(impl_->cr, CAIRO_OPERATOR_CLEAR);
  fill(evenOdd);
  cairo_restore(impl_->cr);
}

void Painter::text(const std::string& s, double cx, double cy, double size, bool bold,
                   const std::string& family) {
  cairo_t* cr = impl_->cr;
  cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Centres the inked box, not the pen advance. With width 40, x_bearing 2 and cx 100 the pen
  // starts at 78 and the ink spans 80 to 120.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, s.c_str());
  // Showing text leaves a current point behind, which a following lineTo would connect to. This
  // also drops any path the caller had begun.
  cairo_new_path(cr);
}

void Painter::save() { cairo_save(impl_->cr); }
void Painter::restore() { cairo_restore(impl_->cr); }
void Painter::translate(double x, double y) { cairo_translate(impl_->cr, x, y); }
void Painter::rotate(double radians) { cairo_rotate(impl_->cr, radians); }
void Painter::scale(double sx, double sy) { cairo_scale(impl_->cr, sx, sy); }

void Painter::image(const Raster& r, double x, double y, double s) {
  if (r.channels != 4) throw fnd::Error("Painter::image: needs RGBA");
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
  if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(src);
    throw fnd::Error("Painter::image: cannot make a surface of " + std::to_string(r.width) + "x" +
                     std::to_string(r.height));
  }
  cairo_surface_flush(src);
  unsigned char* data = cairo_image_surface_get_data(src);
  int stride = cairo_image_surface_get_stride(src);
  for (int yy = 0; yy < r.height; ++yy) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(yy) * stride);
    for (int xx = 0; xx < r.width; ++xx) {
      const uint8_t* p = r.at(xx, yy);
      uint32_t a = p[3];
      // Premultiplies with rounding, as ARGB32 requires: 200 at alpha 128 is stored as 100.
      uint32_t rr = (p[0] * a + 127) / 255, gg = (p[1] * a + 127) / 255,
               bb = (p[2] * a + 127) / 255;
      row[xx] = (a << 24) | (rr << 16) | (gg << 8) | bb;
    }
  }
  // Tells cairo that the pixels were changed behind its back, so it does not use stale contents.
  cairo_surface_mark_dirty(src);
  cairo_t* cr = impl_->cr;
  // The saved state includes the source, so the caller's colour or gradient returns after the
  // image is painted.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(src);
}

void Painter::releaseFontCaches() {
  // Cairo's font caches hold fontconfig objects, so they go before FcFini. No Painter may be alive
  // at this point, because cairo requires that none of its objects remain.
  cairo_debug_reset_static_data();
  FcFini();
}

Raster Painter::raster() const {
  // Finishes pending drawing before the memory is read directly.
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  int stride = cairo_image_surface_get_stride(impl_->surface);
  Raster out(width_, height_, 4);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width_; ++x) {
      uint32_t px = row[x];
      uint32_t a = px >> 24;
      uint8_t* p = out.at(x, y);
      p[3] = uint8_t(a);
      // Avoids a division by zero; the colour bytes keep the zeros that Raster starts with.
      if (a == 0) continue;
      // Undoes the premultiplication, but what was rounded away is lost: the 200 stored as 100 at
      // alpha 128 comes back as 199. The loss grows as alpha falls.
      p[0] = uint8_t(std::min(255u, (((px >> 16) & 255) * 255 + a / 2) / a));
      p[1] = uint8_t(std::min(255u, (((px >> 8) & 255) * 255 + a / 2) / a));
      p[2] = uint8_t(std::min(255u, ((px & 255) * 255 + a / 2) / a));
    }
  }
  return out;
}

}  // namespace tools
