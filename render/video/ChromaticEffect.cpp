/*
 * Picks one of three colour-fringe kernels by style id and runs it over the frame with a blur in
 * pixels. The effect scales the blur to the render scale, the style functions pass it on, and a
 * shared helper runs the two styles that work along rows.
 */
#include "render/video/ChromaticEffect.h"

#include <cmath>

#include "platform/coreimage/Vector.h"
#include "render/photo/RenderContext.h"
#include "render/video/BlurGlowEffects.h"
#include "render/video/VideoKernelHealth.h"

namespace mirvok::chromatic {
namespace {

const std::shared_ptr<ci::Kernel>& kernel(int style) {
  return VideoKernelHealth::sharedKernel(style == 3   ? "chromaticRedBlueFringe"
                                         : style == 2 ? "chromaticVHSBleed"
                                                      : "chromaticAberration");
}

// The row kernels of styles 2 and 3 read `blur` to the left and right.
ci::Image rowKernel(int style, const ci::Image& image, double blur) {
  if (image.isEmpty() || !(blur > 0) || !kernel(style)) return image;
  // A negative inset grows the rectangle: with blur 4, output columns 100…200 need input columns
  // 96…204, and the rows stay the same. A smaller region would leave the kernel without pixels it
  // reads.
  const auto roi = [blur](int, const cg::Rect& r) { return r.insetBy(-blur, 0); };
  // Clamping repeats the edge pixels outwards, so reads past the left and right edges find colour
  // instead of transparency.
  const auto out =
      kernel(style)->apply(image.extent(), roi, {image.clampedToExtent(), float(blur)});
  return out ? *out : image;
}

}  // namespace

ci::Image transverse(const ci::Image& image, double blur, double falloff) {
  if (image.isEmpty() || !(blur > 0) || !kernel(1)) return image;
  const cg::Rect e = image.extent();
  // Grows on all four sides, unlike the row kernels: blur 4 asks for 9 more pixels each way.
  const auto roi = [blur](int, const cg::Rect& r) { return r.insetBy(-2.25 * blur, -2.25 * blur); };
  const auto out = kernel(1)->apply(e, roi, {image.clampedToExtent(), ci::Vector(e.width(), e.height()),
                                             float(falloff), float(blur)});
  return out ? *out : image;
}

ci::Image vhsBleed(const ci::Image& image, double blur) { return rowKernel(2, image, blur); }
ci::Image redBlueFringe(const ci::Image& image, double blur) { return rowKernel(3, image, blur); }

// For a chromatic of 20 at scale 0.5, styles 2 and 3 get a blur of 2 and the aberration gets 10. A
// blur that rounds to 0 returns the frame unchanged.
ci::Image effect(const ci::Image& image, const VideoEffectValues& v) {
  if (!(v.chromatic > 0)) return image;
  const float s = RenderContext::currentScale();
  switch (v.chromaticID) {
    case 3: return redBlueFringe(image, blur::scaledRadius(v.chromatic * 0.2, s));
    case 2: return vhsBleed(image, blur::scaledRadius(v.chromatic * 0.2, s));
    default: return transverse(image, blur::scaledRadius(v.chromatic, s));
  }
}

}  // namespace mirvok::chromatic
