/*
 * Builds four blur and glow looks as chains of image filters, each ending in a blend with the
 * untouched frame. The helpers at the top do the shared steps: blur, screen, fade by an amount and
 * fall back on an empty result. Each effect first checks its own amount, then turns its radius
 * into whole pixels with the thread's current render scale, so that scale must be set before an
 * effect is called.
 */
#include "render/video/BlurGlowEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "render/photo/HomogeneousColorBlur.h"
#include "render/photo/RenderContext.h"

namespace mirvok::blur {
namespace {

// `out`, or `fallback` when a step gave no output.
ci::Image orElse(const ci::Image& out, const ci::Image& fallback) {
  return out.isEmpty() ? fallback : out;
}

ci::Image gaussian(const ci::Image& image, double radius) {
  return image.applyingFilter("CIGaussianBlur", {{"inputRadius", radius}});
}

// The result's alpha scaled by `amount`, composited over the frame.
ci::Image fadeOver(const ci::Image& result, const ci::Image& frame, double amount) {
  // Only alpha is scaled, so the frame shows through by the rest: with an opaque result and an
  // amount of 0.25, the outcome is a quarter result and three quarters frame.
  const ci::Image faded = result.applyingFilter("CIColorMatrix",
                                                {{"inputAVector", ci::Vector(0, 0, 0, amount)}});
  if (faded.isEmpty()) return frame;
  return orElse(faded.applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", frame}}),
                frame);
}

// Screen gives 1 − (1 − a)(1 − b), so it can only brighten values in 0…1: 0.5 over 0.4 gives 0.7.
// The output may be empty, which the callers check.
ci::Image screenOver(const ci::Image& layer, const ci::Image& frame) {
  return layer.applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", frame}});
}

}  // namespace

double scaledRadius(double radius, float scale) {
  const double r = std::round(radius * scale);
  // Also turns NaN into 0, as the comparison is then false. A small radius can vanish: 0.8 at
  // scale 0.5 is 0.4 and rounds to 0.
  return r > 0 ? r : 0;
}

ci::Image filmBlur(const ci::Image& image, const VideoEffectValues& v) {
  // Written as a negated comparison so that NaN counts as off too.
  if (!(v.filmBlur > 0)) return image;
  const float s = RenderContext::currentScale();
  const ci::Image half = image.applyingFilter(
      "CILanczosScaleTransform", {{"inputScale", 0.5}, {"inputAspectRatio", 1.0}});
  if (half.isEmpty()) return image;
  const auto blur = HomogeneousColorBlur::make();
  blur->setValue(half, "inputImage");
  // Halved because the picture is: a filmBlur of 10 at scale 1 blurs the half-size picture by 5,
  // which spans 10 pixels once it is enlarged again.
  blur->setValue(scaledRadius(v.filmBlur * 0.5, s), "inputRadius");
  const auto blurred = blur->outputImage();
  if (!blurred || blurred->isEmpty()) return image;
  const ci::Image full = blurred->applyingFilter(
      "CILanczosScaleTransform", {{"inputScale", 2.0}, {"inputAspectRatio", 1.0}});
  if (full.isEmpty()) return image;
  // The crop drops what blurring and resizing added outside the frame; the frame underneath fills
  // pixels the blur left partly transparent near the edges.
  return orElse(full.cropped(image.extent())
                    .applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", image}}),
                image);
}

ci::Image noFocus(const ci::Image& image, const VideoEffectValues& v) {
  if (!(v.focus > 0)) return image;
  const ci::Image blurred = gaussian(image, scaledRadius(v.focus, RenderContext::currentScale()));
  if (blurred.isEmpty()) return image;
  return orElse(
      blurred.applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", image}}), image);
}

ci::Image vintageGlow(const ci::Image& image, const VideoEffectValues& v) {
  if (!(v.smearIntensity > 0)) return image;
  // One radius serves both the bloom and the blur after it.
  const double r = scaledRadius(v.smearRadius, RenderContext::currentScale());
  const ci::Image bloom = image.applyingFilter(
      "CIBloom", {{"inputIntensity", v.smearIntensity}, {"inputRadius", r}});
  if (bloom.isEmpty()) return image;
  const ci::Image blurred = gaussian(bloom, r);
  if (blurred.isEmpty()) return image;
  const ci::Image screened = screenOver(blurred, image);
  if (screened.isEmpty()) return image;
  // The smear intensity acts twice, first inside the bloom and again here, so the glow falls off
  // faster than the value does.
  return fadeOver(screened, image, v.smearIntensity);
}

// The mask is a steep ramp: a grey of 0.75 gives red (0.75 − 0.7) / 0.1 = 0.5 and green 0.08. Red
// is clamped at 1 from 0.8 upwards while green keeps rising, so white gives red 1 and green 0.48,
// a more orange tint.
ci::Image halation(const ci::Image& image, const VideoEffectValues& v) {
  if (!(v.halationAmount > 0)) return image;
  // red = (0.6 R + 0.3 G + 0.1 B − 0.7) / 0.1, green = 0.16 × red, blue 0.
  const ci::Image mask =
      image
          .applyingFilter("CIColorMatrix",
                          {{"inputRVector", ci::Vector(0.6 / 0.1, 0.3 / 0.1, 0.1 / 0.1, 0)},
                           {"inputGVector", ci::Vector(0.16 * (0.6 / 0.1), 0.16 * (0.3 / 0.1),
                                                       0.16 * (0.1 / 0.1), 0)},
                           {"inputBVector", ci::Vector(0, 0, 0, 0)},
                           {"inputAVector", ci::Vector(0, 0, 0, 1)},
                           {"inputBiasVector", ci::Vector(-0.7 / 0.1, 0.16 * (-0.7 / 0.1), 0, 0)}})
          .applyingFilter("CIColorClamp", {{"inputMinComponents", ci::Vector(0, 0, 0, 0)},
                                           {"inputMaxComponents", ci::Vector(1, 1, 1, 1)}});
  if (mask.isEmpty()) return image;
  ci::Image glow = gaussian(mask, scaledRadius(v.halationSpread, RenderContext::currentScale()));
  if (glow.isEmpty()) return image;
  // A saturation of 1 or more leaves the glow as it is, and a negative one counts as 0. If this
  // step fails, the undimmed colour is kept rather than dropping the effect.
  if (v.glowSaturation < 1)
    glow = orElse(glow.applyingFilter("CIColorControls",
                                      {{"inputSaturation", std::max(v.glowSaturation, 0.0f)}}),
                  glow);
  const ci::Image screened = screenOver(glow, image);
  if (screened.isEmpty()) return image;
  return fadeOver(screened, image, v.halationAmount);
}

}  // namespace mirvok::blur
