// The adjustment chain: each stage builds filters over the current image and replaces it with
// their output; a stage whose filter yields no image leaves the current image as it was.
#include <charconv>
#include <cmath>
#include <mutex>

#include "platform/coreimage/Filter.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Image.h"
#include "render/photo/HomogeneousColorBlur.h"
#include "render/photo/KeptLayers.h"
#include "render/photo/ImageOpacity.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/MotionBlurKernels.h"
#include "render/photo/MultiBandHSV.h"
#include "render/photo/PhotoKernels.h"
#include "render/photo/TransverseChromaticAberration.h"
#include "render/photo/MirvokHSLKernel.h"

namespace mirvok {
namespace {

using Params = std::vector<std::pair<std::string, ci::Value>>;

// The named filter's output, or nothing when the filter is unknown, refuses a parameter or
// yields no image (an empty output counts as none unless the input was empty too).
std::optional<ci::Image> run(const std::string& name, const Params& params) {
  auto f = ci::Filter::make(name);
  if (!f) return std::nullopt;
  try {
    for (const auto& [key, value] : params) f->setValue(value, key);
    auto out = f->outputImage();
    if (!out) return std::nullopt;
    // The input image has to come first in a parameter list, because it is read from the front
    // here to tell a failed filter from one that was fed an empty picture. With no image in front,
    // as for a generator, an empty output counts as a failure.
    if (out->extent().isNull()) {
      const ci::Image* in = params.empty() ? nullptr : params.front().second.get<ci::Image>();
      if (!in || !in->extent().isNull()) return std::nullopt;
    }
    return out;
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
}

// Runs a filter object the caller has already made. One refused parameter ends the stage, as in
// run, but an output with an empty extent is handed back as it is.
std::optional<ci::Image> custom(ci::Filter& f, const Params& params) {
  try {
    for (const auto& [key, value] : params) f.setValue(value, key);
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
  return f.outputImage();
}

// a over b.
std::optional<ci::Image> over(const ci::Image& a, const ci::Image& b) {
  return run("CISourceOverCompositing", {{"inputImage", a}, {"inputBackgroundImage", b}});
}

// The input is the upper layer and the background lies beneath it. Soft light and overlay give
// another result when the two are swapped, so the argument order matters.
std::optional<ci::Image> blend(const char* mode, const ci::Image& input,
                               const ci::Image& background) {
  return run(mode, {{"inputImage", input}, {"inputBackgroundImage", background}});
}

std::optional<ci::Image> shifted(const ci::Image& image, double dx, double dy) {
  return run("CIAffineTransform",
             {{"inputImage", image}, {"inputTransform", cg::AffineTransform::translation(dx, dy)}});
}

// Loads a kernel on first use, with concurrent callers waiting for the one load. A null result is
// kept too and not tried again. The flag and slot must belong together and outlive all calls, so
// each kernel function below has its own static pair; a shared flag would leave the second slot
// null.
std::shared_ptr<ci::Kernel> libraryKernel(const char* name, std::once_flag& once,
                                          std::shared_ptr<ci::Kernel>& slot) {
  std::call_once(once, [&] { slot = loadLibraryKernel(name); });
  return slot;
}

std::shared_ptr<ci::Kernel> shoulderRolloffKernel() {
  static std::once_flag once;
  static std::shared_ptr<ci::Kernel> k;
  return libraryKernel("shoulderRolloff", once, k);
}
std::shared_ptr<ci::Kernel> colorBleedKernel() {
  static std::once_flag once;
  static std::shared_ptr<ci::Kernel> k;
  return libraryKernel("chromaticVHSBleed", once, k);
}
std::shared_ptr<ci::Kernel> redBlueFringeKernel() {
  static std::once_flag once;
  static std::shared_ptr<ci::Kernel> k;
  return libraryKernel("chromaticRedBlueFringe", once, k);
}

// Guards the kernel stages that clamp their input: clamping makes the extent endless, so they need
// a bounded, non-empty rectangle to crop back to.
bool finite(const cg::Rect& e) { return !e.isEmpty() && !e.isInfinite(); }

// A missing key means off. The setting is read again on each call, so a change takes effect at the
// next render without rebuilding anything.
bool motionFlowModesEnabled() {
  auto defaults = fnd::UserDefaults::standard();
  if (!defaults->object("motionFlowModes")) return false;
  return defaults->boolean("motionFlowModes");
}

// Shortest round-trip text of a double, with ".0" on whole numbers ("2.0", "0.075").
std::string decimal(double v) {
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
  // so the conversion cannot run out of room.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // Text with an exponent, such as "1e+20", is left alone, and the finite check keeps "inf" and
  // "nan" from gaining a ".0".
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// The mask picture as a Core Image image, redrawn into a bitmap first.
std::optional<ci::Image> maskImageOf(const ui::Image& mask) {
  // Rejecting empty sizes here also protects the caller, which divides by the mask's width and
  // height.
  if (mask.pixelWidth() <= 0 || mask.pixelHeight() <= 0) return std::nullopt;
  const auto& px = mask.pixels();
  // Rows are read as tightly packed, four bytes a pixel, so a shorter buffer would be read past
  // its end. A longer one is accepted and its tail ignored.
  if (px.size() < size_t(mask.pixelWidth() * mask.pixelHeight() * 4)) return std::nullopt;
  return ci::Image::fromBitmapData(px, size_t(mask.pixelWidth()) * 4,
                                   {double(mask.pixelWidth()), double(mask.pixelHeight())},
                                   ci::Format::RGBA8, cg::ColorSpace::sRGB());
}

}  // namespace

std::optional<ci::Image> LAdjustments::motionFlowLayer(const ci::Image& image) const {
  if (!motionFlowModesEnabled()) return std::nullopt;
  // No layer, whether from the switch being off or a mode outside 1 to 3, tells apply to draw the
  // classic motion blur instead.
  switch (motionMode) {
    case 1:
      return renderLinearFlowBlur(image, flowMotionBlurKernel(), motionAngle,
                                  double(motionRadius) * 2 * scale);
    case 2:
      // This amount leaves out the render scale, unlike the lengths in the other two modes: a
      // radius of 50 passes about 0.2618 at any render size.
      return renderRadialFlowBlur(image, flowMotionBlurKernel(), motionCenter,
                                  double(motionRadius) / 100 * 0.5235987755982988);
    case 3:
      return renderPathFlowBlur(image, motionPath, pathFieldBlurKernel(),
                                double(motionRadius) * 2 * scale);
    default:
      return std::nullopt;
  }
}

// Threads one image, cur, through the stages in a fixed order; each reads what the previous ones
// left, so moving a stage changes the picture. A stage is skipped at its neutral value, and with
// all of them skipped the caller gets its own image back with no filter added. Lengths in pixels
// are multiplied by the render scale so that a small preview looks like the full render made
// small. Lo-res and grain also measure the image as given, not cur alone.
ci::Image LAdjustments::apply(const ci::Image& image) const {
  ci::Image cur = image;
  const float s = float(scale);
  auto take = [&cur](const std::optional<ci::Image>& out) {
    if (out) cur = *out;
  };

  // HSL.
  const float hsl[24] = {
      hslRedHue,           hslRedSaturation,   hslRedLightness,      hslOrangeHue,
      hslOrangeSaturation, hslOrangeLightness, hslYellowHue,         hslYellowSaturation,
      hslYellowLightness,  hslGreenHue,        hslGreenSaturation,   hslGreenLightness,
      hslAquaHue,          hslAquaSaturation,  hslAquaLightness,     hslBlueHue,
      hslBlueSaturation,   hslBlueLightness,   hslPurpleHue,         hslPurpleSaturation,
      hslPurpleLightness,  hslMagentaHue,      hslMagentaSaturation, hslMagentaLightness};
  // The array holds hue, saturation and lightness for each band in turn, so band b starts at b *
  // 3. Neutral is exactly 0, 100, 100.
  bool hslNeutral = true;
  for (int b = 0; b < 8; ++b)
    hslNeutral = hslNeutral && hsl[b * 3] == 0 && hsl[b * 3 + 1] == 100 && hsl[b * 3 + 2] == 100;
  if (!hslNeutral) {
    if (const auto& kernel = MirvokHSLKernel::shared().kernel()) {
      // Kernel arguments go by position: the image, then the eight band vectors from red to
      // magenta. Reordering the array above would apply one band's values to another.
      std::vector<ci::KernelArgument> args{cur};
      // Dividing by 100 turns the neutral 0, 100, 100 into 0, 1, 1; green saturation at 0 arrives
      // as 0, 0, 1.
      for (int b = 0; b < 8; ++b)
        args.push_back(
            ci::Vector(hsl[b * 3] / 100.0f, hsl[b * 3 + 1] / 100.0f, hsl[b * 3 + 2] / 100.0f));
      take(kernel->apply(cur.extent(), args));
    }
  }

  // Skin tone: the red band's hue alone.
  if (skinTone != 0) {
    auto f = MultiBandHSV::make();
    take(custom(*f, {{"inputImage", cur}, {"inputRedShift", ci::Vector(skinTone, 1, 1)}}));
  }

  // Brightness as a gain.
  if (brightness != 0) {
    const float b = brightness;
    // Both branches meet at a gain of 1 for b = 0 but differ in slope: 1.5 doubles the picture, -2
    // halves it and -4 makes it black.
    const float m = b < 0 ? 1 + b * 0.25f : 1 + b / 1.5f;
    // Widening before the division keeps the text short: 1.5 prints 0.075, while a float quotient
    // widened afterwards would show its rounding error. Both values here are only logged text, and
    // the tests compare it exactly.
    fnd::print("bias: " + decimal(double(b) / 20));
    fnd::print("matrix: " + decimal(double(m)));
    take(run("CIColorMatrix", {{"inputImage", cur},
                               {"inputRVector", ci::Vector(m, 0, 0, 0)},
                               {"inputGVector", ci::Vector(0, m, 0, 0)},
                               {"inputBVector", ci::Vector(0, 0, m, 0)},
                               {"inputAVector", ci::Vector(0, 0, 0, 1)}}));
  }

  // The neutral values tested from here to sharpen have to match the defaults of LAdjustments, or
  // an untouched picture would go through needless filters. They are 1 for saturation, contrast
  // and highlight, 6500 for white balance and 0 for the rest.
  if (saturation != 1 || contrast != 1)
    take(run("CIColorControls",
             {{"inputImage", cur}, {"inputSaturation", saturation}, {"inputContrast", contrast}}));
  if (vibrance != 0) take(run("CIVibrance", {{"inputImage", cur}, {"inputAmount", vibrance}}));
  if (whiteBalance != 6500 || tint != 0)
    take(run("CITemperatureAndTint",
             {{"inputImage", cur}, {"inputNeutral", ci::Vector(whiteBalance, tint)}}));
  if (highlight != 1 || shadow != 0)
    take(run(
        "CIHighlightShadowAdjust",
        {{"inputImage", cur}, {"inputHighlightAmount", highlight}, {"inputShadowAmount", shadow}}));
  if (sharpen != 0)
    take(run("CISharpenLuminance", {{"inputImage", cur}, {"inputSharpness", sharpen}}));

  // Colour tone: a flat colour by soft light.
  if (colorToneID != 0) {
    // Black stays in place for an unknown ID, which is logged but still blended, so the picture
    // gets darker.
    ci::Color tone = ci::Color::black();
    switch (colorToneID) {
      case 1:
        tone = {227 / 255.0, 182 / 255.0, 122 / 255.0, 1};
        break;
      case 2:
        tone = {76 / 255.0, 111 / 255.0, 188 / 255.0, 1};
        break;
      case 3:
        tone = {140 / 255.0, 78 / 255.0, 57 / 255.0, 1};
        break;
      case 4:
        tone = {161 / 255.0, 182 / 255.0, 163 / 255.0, 1};
        break;
      default:
        fnd::print("No Color Tone ID");
    }
    auto colour = run("CIConstantColorGenerator", {{"inputColor", tone}});
    // The generated colour has no bounds, so it is cut to the picture. If the generator fails, the
    // picture itself becomes the layer and is blended with itself.
    const ci::Image layer = colour ? colour->cropped(cur.extent()) : cur;
    take(blend("CISoftLightBlendMode", withOpacity(layer, colorToneIntensity), cur));
  }

  if (filmBlur > 0) {
    auto f = HomogeneousColorBlur::make();
    // A blur fades to transparent at the picture's borders. Laying it over the sharp image fills
    // those borders, so an opaque picture stays opaque; the focus stage below does the same.
    if (auto blurred = custom(*f, {{"inputImage", cur}, {"inputRadius", double(filmBlur * s)}}))
      take(over(*blurred, cur));
  }

  if (focus > 0) {
    if (auto blurred = run("CIGaussianBlur", {{"inputImage", cur}, {"inputRadius", focus * s}}))
      take(over(*blurred, cur));
  }

  // Motion blur, limited to the painted mask when there is one.
  if (motionRadius > 0) {
    // The picture before the blur is kept because the mask blend needs both it and the blurred
    // result.
    const ci::Image base = cur;
    std::optional<ci::Image> layer = motionFlowLayer(base);
    if (!layer) {
      // The blurred copy is made slightly transparent and moved by its own radius along the angle,
      // which is in radians. Radius 12 at angle 0.5 and scale 1 moves it by about 10.5 across and
      // 5.8 up.
      const float r = motionRadius * s;
      if (auto blurred =
              run("CIMotionBlur",
                  {{"inputImage", base}, {"inputAngle", motionAngle}, {"inputRadius", r}}))
        layer = shifted(withOpacity(*blurred, 0.9f), std::cos(motionAngle) * r,
                        std::sin(motionAngle) * r);
    }
    if (layer) {
      const ci::Image result = over(*layer, base).value_or(base);
      // Set before the mask is looked at, so that a missing or unusable mask picture leaves the
      // blur over the whole image.
      cur = result;
      const auto maskPicture = drawingView ? drawingView->maskImage() : nullptr;
      if (maskPicture) {
        if (auto mask = maskImageOf(*maskPicture)) {
          // The mask is stretched to the picture on each axis separately: a 12 × 8 mask over a 24
          // × 16 picture is scaled by 2 both ways.
          const cg::Rect be = base.extent(), me = mask->extent();
          ci::Image m = mask->transformed(cg::AffineTransform::scale(be.width() / me.width(),
                                                                     be.height() / me.height()))
                            .cropped(be);
          if (drawingView->inverted()) m = run("CIColorInvert", {{"inputImage", m}}).value_or(m);
          // White in the mask shows the blurred result and black shows the base, which is why
          // inverting the mask swaps the two areas.
          take(
              run("CIBlendWithMask",
                  {{"inputImage", result}, {"inputBackgroundImage", base}, {"inputMaskImage", m}}));
        }
      }
    }
  }

  // Glow.
  if (smearIntensity > 0) {
    const float r = smearRadius * s;
    auto bloom = run("CIBloom",
                     {{"inputImage", cur}, {"inputIntensity", smearIntensity}, {"inputRadius", r}});
    // Each glow step runs only if the one before gave an image, so a failure anywhere drops the
    // whole glow. The intensity counts twice, in the bloom and again as the layer's opacity.
    auto blurred =
        bloom ? run("CIGaussianBlur", {{"inputImage", *bloom}, {"inputRadius", r}}) : std::nullopt;
    auto screened = blurred ? blend("CIScreenBlendMode", *blurred, cur) : std::nullopt;
    if (screened) take(over(withOpacity(*screened, smearIntensity), cur));
  }

  // Halation: the brightest parts, red-orange, blurred and screened back.
  if (halationAmount > 0) {
    // Red becomes 6R + 3G + B - 7 and green 0.16 times the same weights less 1.12, so a grey has
    // to exceed 0.7 to glow. Grey 0.8 gives red 1 and green 0.16; white gives 3 and 0.48.
    auto glow = run(
        "CIColorMatrix",
        {{"inputImage", cur},
         {"inputRVector", ci::Vector(5.999999999999999, 2.9999999999999996, 0.9999999999999999, 0)},
         {"inputGVector",
          ci::Vector(0.9599999999999999, 0.4799999999999999, 0.15999999999999998, 0)},
         {"inputBVector", ci::Vector(0, 0, 0, 0)},
         {"inputAVector", ci::Vector(0, 0, 0, 1)},
         {"inputBiasVector", ci::Vector(-6.999999999999998, -1.1199999999999997, -0.0, 0)}});
    // Dark pixels come out of the matrix well below zero. Without the clamp the blur would spread
    // those negative values and eat away the glow around bright areas.
    if (glow)
      glow = run("CIColorClamp", {{"inputImage", *glow},
                                  {"inputMinComponents", ci::Vector(0, 0, 0, 0)},
                                  {"inputMaxComponents", ci::Vector(1, 1, 1, 1)}});
    if (glow) {
      // The radius is a whole number of pixels: a spread of 16 at scale 0.25 gives 4, and a spread
      // of 1 at that scale gives 0.
      const double radius = std::max(0.0, double(std::lround(double(halationSpread * s))));
      glow = run("CIGaussianBlur", {{"inputImage", *glow}, {"inputRadius", radius}});
    }
    if (glow) {
      // The glow is coloured after the picture was desaturated, so it has to lose colour to match,
      // or a grey picture would get red halos. A saturation above 1 does not strengthen it.
      if (isBlackAndWhiteFilterActive)
        glow = run("CIColorControls", {{"inputImage", *glow}, {"inputSaturation", 0.0}})
                   .value_or(*glow);
      else if (saturation < 1)
        glow = run("CIColorControls",
                   {{"inputImage", *glow}, {"inputSaturation", std::max(0.0f, saturation)}})
                   .value_or(*glow);
      if (auto screened = blend("CIScreenBlendMode", *glow, cur))
        take(over(withOpacity(*screened, halationAmount), cur));
    }
  }

  // Tone shoulder.
  if (shoulder > 0 && finite(cur.extent())) {
    if (auto kernel = shoulderRolloffKernel()) {
      const cg::Rect e = cur.extent();
      // The region callback returns its rectangle unchanged, which tells Core Image that each
      // output pixel needs input from its own place only.
      if (auto out = kernel->apply(e, [](int, const cg::Rect& d) { return d; },
                                   {cur.clampedToExtent(), shoulder}))
        cur = out->cropped(e);
    }
  }

  // Lo-res: pixelated, smeared and shifted over the image.
  if (loRes != 0) {
    // The size comes from the image as given, because earlier blurs can enlarge the extent of cur
    // and would move the centre of the pixel grid.
    const cg::Rect given = image.extent();
    // The added 0.1 keeps the cell size above zero for very small positive values. A loRes of 3 at
    // scale 1 gives cells of 1.55, a blur radius of 0.67 and a shift of 1 pixel to the right.
    const ci::Image pixelated =
        run("CIPixellate", {{"inputImage", cur},
                            {"inputCenter", ci::Vector(given.width() * 0.5, given.height() * 0.5)},
                            {"inputScale", (loRes * s + 0.1f) * 0.5f}})
            .value_or(cur);
    auto blurred =
        run("CIGaussianBlur", {{"inputImage", pixelated}, {"inputRadius", loRes / 4.5f * s}});
    auto moved = blurred ? shifted(*blurred, loRes / 3 * s, 0) : std::nullopt;
    if (moved) take(over(*moved, cur));
  }

  // Chromatic aberration.
  if (cromatic > 0) {
    if (chromaticID == 2 || chromaticID == 3) {
      // The two kernels take the same arguments and differ only in the function loaded; every
      // other ID uses the transverse filter below.
      auto kernel = chromaticID == 2 ? colorBleedKernel() : redBlueFringeKernel();
      const cg::Rect e = cur.extent();
      if (kernel && finite(e)) {
        const float a = cromatic * 0.2f * s;
        // The kernel reads sideways by up to the shift, so the region is widened left and right by
        // that much plus one pixel, or samples near a tile's edge could be missing. With cromatic
        // 10 at scale 1 the shift is 2 and the margin 3.
        const double grow = std::ceil(double(a)) + 1;
        if (auto out =
                kernel->apply(e, [grow](int, const cg::Rect& d) { return d.insetBy(-grow, 0); },
                              {cur.clampedToExtent(), a}))
          cur = out->cropped(e);
      }
    } else {
      auto f = TransverseChromaticAberration::make();
      take(custom(*f, {{"inputImage", cur}, {"inputBlur", scale * double(cromatic)}}));
    }
  }

  // Vignette: positive darkens the corners, negative brightens them.
  if (vignette != 0) {
    if (vignette > 0) {
      take(run("CIVignette",
               {{"inputImage", cur}, {"inputIntensity", vignette}, {"inputRadius", vignette * 4}}));
    } else {
      const float v = std::fabs(vignette);
      const cg::Rect e = cur.extent();
      // Brightening draws the vignette on plain white and inverts it, giving black in the middle
      // and light corners. Screening with black changes nothing, while a corner of 0.3 lifts a
      // pixel of 0.2 to 0.44.
      const ci::Image white = ci::Image::constantColor(ci::Color::white()).cropped(e);
      const ci::Image shaded =
          run("CIVignette", {{"inputImage", white}, {"inputIntensity", v}, {"inputRadius", v * 4}})
              .value_or(white);
      const ci::Image inverted = run("CIColorInvert", {{"inputImage", shaded}}).value_or(shaded);
      take(blend("CIScreenBlendMode", inverted.cropped(e), cur));
    }
  }

  // Grain: hexagonal noise sized from the original's width, the same for every picture of an
  // extent, so it is kept between renders. The width is the original's, or what the picture
  // drawn is at full size when that is more (a copy made small for a thumbnail, drawn at the
  // thumbnail's scale of the original), so a thumbnail's grain is the preview's made small.
  if (grainAmount > 0) {
    // A picture drawn larger than this many times its size keeps grain of this many: a tiny
    // picture on a large preview gets cells a few pixels wide, not a few hundred.
    constexpr double kMostGrainMagnification = 4;
    // Noise made smaller than this is made this small and its contrast lowered for the rest: a
    // mean of n noise pixels varies by 1/sqrt(n) of one, as the resampling's would, while the
    // resampling would read 1/scale² noise pixels for each one drawn.
    constexpr double kSmallestNoiseScale = 0.25;
    // A zero, negative or non-finite scale counts as 1, since the width below is divided by it.
    const double drawnScale = scale > 0 && std::isfinite(scale) ? double(scale) : 1.0;
    const double original = inputImageSize.width > 0
                                ? inputImageSize.width
                                : (inputImage ? inputImage->size().width : 0);
    const double w = std::max(original, image.extent().width() / drawnScale);
    // Widths up to 1000 all use factor 1. Above that the factor follows the width and starts with
    // a step: 1001 gives about 1.25 and 4000 gives 5.
    const double f = w > 1000 ? w / 800 : 1;
    const double k = grainSize == 0 ? 0.3 : grainSize == 2 ? 0.8 : 0.5;
    const double grainScale = std::min(drawnScale, kMostGrainMagnification);
    // One resampling by the product of the two factors: the same grain as scaling by f × k
    // and then by the render scale, at the cost of one pass over the output size.
    const double noiseScale = f * k * grainScale;
    // A 4000-pixel original at medium size and scale 0.05 asks for 5 × 0.5 × 0.05 = 0.125. The
    // noise is scaled by 0.25 instead and its contrast multiplied by 0.5.
    const double resampling = std::max(noiseScale, kSmallestNoiseScale);
    const double noiseContrast = noiseScale / resampling;
    // The cell follows the wanted scale, not the raised one, so the size of the hexagons is not
    // affected by the lower limit.
    const float cell = float(f * grainScale * k) * 1.5f;
    const int64_t colour = grainColor;
    const float rotation = grainRotation;
    // Builds the layer on demand. It captures locals by reference, so it must not be stored or
    // called after apply returns.
    auto make = [&]() -> std::optional<ci::Image> {
      auto grey = run("CIConstantColorGenerator", {{"inputColor", ci::Color{0.65, 0.65, 0.65, 1}}});
      auto noise = run("CIRandomGenerator", {});
      if (!grey || !noise) return std::nullopt;
      // Turned before scaling; the noise has no bounds, so no empty corners appear.
      if (rotation != 0) noise = noise->transformed(cg::AffineTransform::rotation(rotation));
      if (auto scaled =
              run("CILanczosScaleTransform", {{"inputImage", *noise}, {"inputScale", resampling}}))
        noise = scaled;
      if (noiseContrast < 1) {
        // The bias keeps middle grey in place while the range shrinks: at c = 0.5, 0 becomes 0.25,
        // 0.5 stays 0.5 and 1 becomes 0.75.
        const double c = noiseContrast, bias = (1 - c) * 0.5;
        noise = run("CIColorMatrix", {{"inputImage", *noise},
                                      {"inputRVector", ci::Vector(c, 0, 0, 0)},
                                      {"inputGVector", ci::Vector(0, c, 0, 0)},
                                      {"inputBVector", ci::Vector(0, 0, c, 0)},
                                      {"inputAVector", ci::Vector(0, 0, 0, 1)},
                                      {"inputBiasVector", ci::Vector(bias, bias, bias, 0)}})
                    .value_or(*noise);
      }
      auto hex = run("CIHexagonalPixellate", {{"inputImage", *noise}, {"inputScale", cell}});
      auto mono =
          hex ? run("CIColorControls",
                    {{"inputImage", *hex}, {"inputSaturation", 0.0}, {"inputContrast", 1.0}})
              : std::nullopt;
      auto overlay = mono ? blend("CIOverlayBlendMode", *mono, *grey) : std::nullopt;
      auto inverted = overlay ? run("CIColorInvert", {{"inputImage", *overlay}}) : std::nullopt;
      if (!hex || !mono || !inverted) return std::nullopt;
      // Colour 0 takes the inverted overlay, 1 the grey noise and anything else the coloured
      // noise.
      return colour == 0 ? *inverted : colour == 1 ? *mono : *hex;
    };
    // The key has to name everything that make depends on, or a layer kept for other settings
    // would be reused. The resampling and contrast follow from the noise scale, and the extent is
    // passed separately. The grain amount is left out because it is applied afterwards as opacity,
    // so changing it reuses the layer.
    const std::string key = "grain colour " + std::to_string(colour) + " rotation " +
                            decimal(rotation) + " scale " + decimal(noiseScale) + " cell " +
                            decimal(cell);
    if (auto layer = KeptLayers::shared().layer(key, cur.extent(), make))
      take(blend("CISoftLightBlendMode", withOpacity(*layer, grainAmount), cur));
  }

  return cur;
}

}  // namespace mirvok
