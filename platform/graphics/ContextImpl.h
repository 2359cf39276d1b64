#pragma once

// Cairo state of a cg::Context, for the graphics library's own drawing code (text).

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Context.h"

namespace cg {

struct Context::Impl {
  std::unique_ptr<Bitmap> bitmap;
  cairo_surface_t* surface = nullptr;  // on the bitmap's memory when `direct`
  cairo_t* cr = nullptr;
  bool direct = false;
  bool dirty = false;    // drawn since the bitmap was last synchronised
  AffineTransform base;  // initial user space to device (shadow offsets and blur live here)

  struct Paint {
    double r = 0, g = 0, b = 0, a = 1;  // in the context's space
  };
  struct State {
    Paint fill, stroke;
    double alpha = 1;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    std::shared_ptr<cairo_pattern_t> mask;  // clip mask in device space
    Size shadowOffset;
    double shadowBlur = 0;
    Paint shadowColor{0, 0, 0, 0};
  };
  State state;
  std::vector<State> stack;

  ~Impl();
  Paint convert(const Color& c) const;
  void setSource(const Paint& p) const;
  // Runs a drawing operation with the shadow and mask of the state applied.
  void draw(const std::function<void()>& op);
  void sync();
};

}  // namespace cg
