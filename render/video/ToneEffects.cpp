/*
 * Maps the tone and colour values onto Core Image filters, one function per effect. Each function
 * first compares its values with their neutral setting and returns the input itself there, which
 * saves a filter pass and keeps the pixels exact. Otherwise it builds the filter and passes the
 * result through orFrame. Nothing is kept between calls, so the functions fit the stateless effect
 * template.
 */
#include "render/video/ToneEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"

namespace mirvok::tone {
namespace {

// The filter's output, or the frame when it gives none.
ci::Image orFrame(const ci::Image& out, const ci::Image& frame) {
  // An empty output is replaced only when the frame has content; for an empty frame the result is
  // empty either way.
  return out.isEmpty() && !frame.isEmpty() ? frame : out;
}

// Contrast and saturation share this filter. Each caller passes 1 for the other's value, so the
// two effects stay independent.
ci::Image colorControls(const ci::Image& image, float saturation, float contrast) {
  return orFrame(image.applyingFilter("CIColorControls", {{"inputSaturation", saturation},
                                                          {"inputContrast", contrast},
                                                          {"inputBrightness", 0.0}}),
                 image);
}

}  // namespace

float exposureGain(float brightness) {
  // Both branches meet at gain 1, so there is no jump at zero. Brightening is steeper than
  // darkening: 1.5 gives 2, while −1 gives 0.75.
  return brightness >= 0 ? 1 + brightness / 1.5f : 1 + brightness * 0.25f;
}

ci::Image exposure(const ci::Image& image, const VideoEffectValues& v) {
  if (v.brightness == 0) return image;
  const double g = exposureGain(v.brightness);
  // An equal gain on the three colour rows keeps their ratios, and the alpha row leaves opacity as
  // it is.
  return orFrame(image.applyingFilter("CIColorMatrix", {{"inputRVector", ci::Vector(g, 0, 0, 0)},
                                                        {"inputGVector", ci::Vector(0, g, 0, 0)},
                                                        {"inputBVector", ci::Vector(0, 0, g, 0)},
                                                        {"inputAVector", ci::Vector(0, 0, 0, 1)}}),
                 image);
}

ci::Image contrast(const ci::Image& image, const VideoEffectValues& v) {
  return v.contrast == 1 ? image : colorControls(image, 1, v.contrast);
}

ci::Image saturation(const ci::Image& image, const VideoEffectValues& v) {
  return v.saturation == 1 ? image : colorControls(image, v.saturation, 1);
}

ci::Image vibrance(const ci::Image& image, const VideoEffectValues& v) {
  if (v.vibrance == 0) return image;
  return orFrame(image.applyingFilter("CIVibrance", {{"inputAmount", v.vibrance}}), image);
}

ci::Image highlightShadow(const ci::Image& image, const VideoEffectValues& v) {
  // Both values must be neutral to skip the filter; a shadow of 0.3 with highlight 1 still runs
  // it.
  if (v.highlight == 1 && v.shadow == 0) return image;
  return orFrame(image.applyingFilter("CIHighlightShadowAdjust",
                                      {{"inputHighlightAmount", v.highlight},
                                       {"inputShadowAmount", v.shadow}}),
                 image);
}

ci::Image sharpen(const ci::Image& image, const VideoEffectValues& v) {
  if (v.sharpen == 0) return image;
  return orFrame(image.applyingFilter("CISharpenLuminance", {{"inputSharpness", v.sharpen}}),
                 image);
}

ci::Image vignette(const ci::Image& image, const VideoEffectValues& v) {
  // Written as a negation so that NaN also counts as off.
  if (!(v.vignette > 0)) return image;
  return orFrame(image.applyingFilter("CIVignette", {{"inputIntensity", v.vignette},
                                                     {"inputRadius", 4 * v.vignette}}),
                 image);
}

ci::Image whiteBalance(const ci::Image& image, const VideoEffectValues& v) {
  if (v.whiteBalance == 6500 && v.tint == 0) return image;
  return orFrame(image.applyingFilter("CITemperatureAndTint",
                                      {{"inputNeutral", ci::Vector(v.whiteBalance, v.tint)}}),
                 image);
}

ci::Color colorToneColor(int id) {
  // Scales 8-bit channels to 0…1: 227 becomes about 0.89.
  auto rgb = [](double r, double g, double b) { return ci::Color{r / 255, g / 255, b / 255, 1}; };
  switch (id) {
    case 1: return rgb(227, 182, 122);
    case 2: return rgb(76, 111, 188);
    case 3: return rgb(140, 78, 57);
    case 4: return rgb(161, 182, 163);
    default: return ci::Color::black();
  }
}

ci::Image colorTone(const ci::Image& image, const VideoEffectValues& v) {
  // Only id 0 is off. Another unknown id, such as 9, goes on and blends a black layer.
  if (v.colorToneID == 0) return image;
  const cg::Rect e = image.extent();
  if (e.isEmpty()) return image;
  // NaN is tested first because std::clamp would hand it through. An intensity of 1.7 becomes 1
  // and −0.2 becomes 0.
  const double x = std::isnan(v.colorToneIntensity)
                       ? 0.0
                       : std::clamp(double(v.colorToneIntensity), 0.0, 1.0);
  // A constant colour has no bounds of its own, so it is cropped to the frame before its alpha, 1
  // at the start, is scaled to x.
  const ci::Image layer = ci::Image::constantColor(colorToneColor(v.colorToneID))
                              .cropped(e)
                              .applyingFilter("CIColorMatrix",
                                              {{"inputAVector", ci::Vector(0, 0, 0, x)}});
  if (layer.isEmpty()) return image;
  return orFrame(layer.applyingFilter("CISoftLightBlendMode", {{"inputBackgroundImage", image}}),
                 image);
}

}  // namespace mirvok::tone
