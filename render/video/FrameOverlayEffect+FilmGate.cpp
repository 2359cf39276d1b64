// The film-gate looks of the frames rows: frame lines with slivers of the neighbouring frames
// ("35mm", "8mm", "Overscan") and the chromatic fringe along the rounded border ("Rounded I", "II").
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/Context.h"

#include "platform/coreimage/Value.h"
#include "render/photo/RenderContext.h"
#include "render/video/ChromaticEffect.h"
#include "render/video/FrameOverlayEffect.h"

namespace mirvok {
namespace {

// An infinite extent, such as a constant colour has, or an empty one gives no usable size for the
// arithmetic below.
bool drawable(const cg::Rect& r) { return !r.isEmpty() && !r.isInfinite(); }

ci::Image moved(const ci::Image& image, double dx, double dy) {
  return image.transformed(cg::AffineTransform::translation(dx, dy));
}

// A divider picture scaled to the frame width; none when the bundle lacks it.
std::optional<ci::Image> divider(const std::string& name, double width) {
  const auto& picture = VideoFrameOverlayEffect::bundleOverlay(name);
  // The negated comparison also refuses a NaN width, which the next line would divide by.
  if (!picture || !(picture->extent().width() > 0)) return std::nullopt;
  const double k = width / picture->extent().width();
  const ci::Image scaled = picture->transformed(cg::AffineTransform::scale(k, k));
  // The lower-left corner goes to the origin, so the offset a caller adds later is the final
  // position.
  return moved(scaled, -scaled.extent().minX(), -scaled.extent().minY());
}

// A constant colour is unbounded, so it is cropped to make a finite background.
ci::Image black(const cg::Rect& e) { return ci::Image::constantColor(ci::Color::black()).cropped(e); }

}  // namespace

// Lets the gate follow the linked effect's jitter at 30% of its size. jitterShake() is the shake
// before the render scale, so the scale is applied here, as jitter() does for the frame: a shake
// of 4 at scale 2 moves the frame 8 pixels and the gate 2.4. Other distortion rows, or a linked
// effect that is gone, give no offset.
VideoFrameOverlayEffect::Shake VideoFrameOverlayEffect::linkedJitterOffset(
    const VideoEffectValues& v) const {
  const auto row = FrameOverlay::find(FrameOverlayCategory::distortion, v.distortionID);
  std::shared_ptr<VideoFrameOverlayEffect> linked;
  {
    // The lock covers just the copy of the link. jitterShake() takes the linked effect's own
    // mutex, and holding both could deadlock if two effects were linked to each other.
    std::lock_guard lock(mutex_);
    linked = linkedJitter_.lock();
  }
  if (!linked || !row || row->kind != FrameOverlayKind::jitter) return {};
  const Shake shake = linked->jitterShake();
  const double r = RenderContext::currentScale();
  return {0.3 * r * shake.x, 0.3 * r * shake.y};
}

ci::Image VideoFrameOverlayEffect::filmGate(const ci::Image& image, const FrameOverlay& row,
                                            double strength, double t,
                                            const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  if (!drawable(e)) return image;
  // std::clamp passes NaN through, hence the separate test.
  const double s = std::isnan(strength) ? 0 : std::clamp(strength, 0.0, 1.0);
  const double x0 = e.minX(), y0 = e.minY(), w = e.width(), h = e.height(), maxY = e.maxY();
  switch (row.kind) {
    case FrameOverlayKind::strip:
    case FrameOverlayKind::eightMM: {
      const bool strip = row.kind == FrameOverlayKind::strip;
      const auto top = divider(strip ? "strip-divider-top" : "eightmm-divider-top", w);
      const auto bottom = divider(strip ? "strip-divider-bottom" : "eightmm-divider-bottom", w);
      const double hq = top ? top->extent().height() / 2 : 0;
      const double hr = bottom ? bottom->extent().height() / 2 : 0;
      // At full strength a frame 1000 high gets bands of 80 pixels.
      const double band = s * h * 0.08;
      const Shake j = linkedJitterOffset(v);
      ci::Image result = image;
      bool layered = false;
      // Under half a pixel the slivers are left out, but the dividers are still placed.
      if (band > 0.5) {
        // The neighbouring frames: the bottom band shows at the top and the top band below.
        result = moved(image.cropped(cg::Rect(x0, y0, w, band)), j.x, h - band + j.y)
                     .composited(result);
        // With y pointing up, a frame from 0 to 1000 and a band of 80, the cut above moved rows 0
        // to 80 to 920 to 1000; this one moves 920 to 1000 down to 0 to 80.
        result = moved(image.cropped(cg::Rect(x0, maxY - band, w, band)), j.x, j.y - (h - band))
                     .composited(result);
        layered = true;
      }
      // Adds one graded divider to the result: laid over it for the strip, multiplied into it for
      // 8mm. A missing picture or an empty blend leaves the result as it was.
      auto place = [&](const std::optional<ci::Image>& d, double x, double y) {
        if (!d) return;
        const ci::Image graded = moved(gradeOverlay(*d, v), x, y);
        if (strip) {
          result = graded.composited(result);
        } else {
          const ci::Image out =
              graded.applyingFilter("CIMultiplyBlendMode", {{"inputBackgroundImage", result}});
          if (!out.isEmpty()) result = out;
        }
        layered = true;
      };
      // Offsets refer to the divider's lower edge, so subtracting half its height centres it on
      // the inner edge of the band. The same jitter moves slivers and dividers, which keeps them
      // together.
      place(top, x0 + j.x, maxY - band - hq + j.y);
      place(bottom, x0 + j.x, y0 + band - hr + j.y);
      // The crop removes whatever the jitter pushed past the frame.
      return layered ? result.cropped(e) : image;
    }
    case FrameOverlayKind::roundedFrame: {
      // Runs from 0.2 to 1, so the border is still there at strength 0. With a short side of 1080
      // the inset d goes from 11 to 54 pixels.
      const double f = float(s * 0.8 + 0.2);
      const double shortSide = std::min(w, h);
      const double d = std::round(shortSide * 0.05 * f);
      const cg::Rect inner = e.insetBy(d, d);
      if (!(inner.width() > 1) || !(inner.height() > 1)) return image;
      const double l = f * 0.2667 + 0.8;
      const double b1 = std::max(std::round(l * shortSide * 0.0025), 1.0);
      // The ring is at least twice as wide as its blur radius, so the blur does not wash it out.
      // For a short side of 1080 at full strength b1 is 3, and j is raised from 5 to 6.
      const double j = std::max(std::round(l * shortSide * 0.004), 2 * b1);
      // Rounds to 0 at a small render scale; at strength 0 and scale 0.1 it is 0.3 before
      // rounding, and the frame is returned without a fringe.
      const double amount = std::max(std::round(l * 3.5 * RenderContext::currentScale()), 0.0);
      if (!(amount > 0)) return image;
      const ci::Image fringed = chromatic::transverse(image, amount, 0.2);
      const auto radius =
          static_cast<std::int64_t>(std::round(std::min(inner.width(), inner.height()) * 0.1 * f));
      const auto outer = roundedMasks_.mask(std::int64_t(std::round(inner.width())),
                                            std::int64_t(std::round(inner.height())), radius);
      if (!outer) return image;
      // Clamping first lets the blur read repeated edge pixels instead of transparency at the
      // frame border. The clamped image is unbounded, so the crop has to follow.
      auto blurred = [&](const ci::Image& m, double r) {
        const ci::Image b = m.clampedToExtent()
                                .applyingFilter("CIGaussianBlur", {{"inputRadius", r}})
                                .cropped(e);
        return b.isEmpty() ? m : b;
      };
      // The mask is laid over black so that the area outside the rounded rectangle counts as
      // masked out.
      ci::Image ring = blurred(
          moved(*outer, inner.minX(), inner.minY()).composited(black(e)).cropped(e), b1);
      const cg::Rect inner2 = inner.insetBy(j, j);
      // Subtracting a smaller, softer rectangle leaves a band along the border that fades inwards.
      // If the frame is too small for it or no mask comes back, the fringe covers the whole inner
      // rectangle.
      if (inner2.width() > 1 && inner2.height() > 1) {
        // Taking the inset off the corner radius keeps both corners concentric; the radius stops
        // at 0.
        const auto hole = roundedMasks_.mask(std::int64_t(std::round(inner2.width())),
                                             std::int64_t(std::round(inner2.height())),
                                             std::max<std::int64_t>(radius - std::int64_t(j), 0));
        if (hole) {
          const ci::Image h2 =
              blurred(moved(*hole, inner2.minX(), inner2.minY()).composited(black(e)).cropped(e),
                      std::max(std::round(l * shortSide * 0.008), 1.0));
          const ci::Image cut =
              h2.applyingFilter("CISubtractBlendMode", {{"inputBackgroundImage", ring}});
          if (!cut.isEmpty()) ring = cut.cropped(e);
        }
      }
      // The fringed picture shows where the ring is bright, the untouched one elsewhere.
      const ci::Image out = fringed.applyingFilter(
          "CIBlendWithMask", {{"inputBackgroundImage", image}, {"inputMaskImage", ring}});
      return (out.isEmpty() ? image : out).cropped(e);
    }
    case FrameOverlayKind::superEight: return superEight(image, s, t, v);
    default:
      return image;
  }
}

std::optional<ci::Image> VideoFrameOverlayEffect::superEightMask(std::int64_t width,
                                                                 std::int64_t height, bool top) {
  const std::int64_t w = std::max<std::int64_t>(width, 1), h = std::max<std::int64_t>(height, 1);
  // The key holds the size and the edge, since all three change the drawn picture.
  const std::string key =
      "s8mask-" + std::to_string(w) + "x" + std::to_string(h) + "-" + (top ? "t" : "b");
  return superEightMasks_.get(key, [&]() -> std::optional<ci::Image> {
    std::vector<cg::Color> colors;
    std::vector<double> locations;
    for (int i = 0; i <= 16; ++i) {
      const double x = i / 16.0;
      // Seventeen stops approximate a smoothstep from white to black: 1 at x = 0, 0.84 at 0.25,
      // 0.5 at the middle and 0 at 1.
      colors.push_back(cg::Color::white(1 - x * x * (3 - 2 * x)));
      locations.push_back(x);
    }
    const auto gradient = cg::Gradient::make(colors, locations, cg::ColorSpace::deviceGray());
    if (!gradient) return std::nullopt;
    const double H = double(h);
    const cg::ImageRef picture =
        cg::ImageRenderer({double(w), H}, {1, true}).image([&](cg::Context& c) {
          c.setFillColor(cg::Color::white(0));
          c.fill(cg::Rect(0, 0, double(w), H));
          // The fade fills the middle 30% of the height, mirrored between the two edges. Its
          // midpoint is at half height, which superEight() relies on when it sets k to 0.5 for
          // these masks.
          const double from = top ? 0.35 * H : H - 0.35 * H, to = top ? 0.65 * H : H - 0.65 * H;
          c.drawLinearGradient(*gradient, {0, from}, {0, to}, cg::kGradientDrawsBeforeStartLocation);
        });
    if (!picture) return std::nullopt;
    return ci::Image::fromCGImage(picture);
  });
}

// Shows the frame through soft masks, with the neighbouring frames screened in above and below.
// Everything depends on t, the values and the linked shake, so equal input gives an equal picture.
ci::Image VideoFrameOverlayEffect::superEight(const ci::Image& image, double s, double t,
                                              const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  const double x0 = e.minX(), y0 = e.minY(), w = e.width(), h = e.height(), maxY = e.maxY();
  // Taller frames get a larger gate: the factor rises from 1 for a square to 1.35 at 16:9 upright
  // and stays there. A frame of 1080 by 1920 gives m = 1458, and at full strength o = 175 and T =
  // 233.
  const double p = h > w ? 1 + 0.35 * std::min((h / w - 1) / (7.0 / 9), 1.0) : 1.0;
  const double m = std::min(w, h) * p;
  const double o = std::round((s * 0.1 + 0.02) * m), T = std::round(0.16 * m);
  if (!(o > 0.5) || !(T > 0.5)) return image;
  std::optional<ci::Image> top = bundleOverlay("super8-mask-top");
  std::optional<ci::Image> bottom = bundleOverlay("super8-mask-bottom");
  double k = 0.37;
  // Both masks come from the same source, because k, the place of the fade line as a share of the
  // mask height, differs between bundle pictures and drawn masks.
  if (!top || !bottom) {
    top = superEightMask(std::int64_t(std::round(w)), std::int64_t(T), true);
    bottom = superEightMask(std::int64_t(std::round(w)), std::int64_t(T), false);
    k = 0.5;
    if (!top || !bottom) return image;
  }
  if (top->isEmpty() || bottom->isEmpty()) return image;
  // At each edge the neighbour's fade line and the main frame's lie u apart before any wobble; Y
  // shifts the neighbour's by half of that.
  const double u = std::round(0.035 * m), Y = u / 2;
  const Shake j = linkedJitterOffset(v);
  // Wobble changes 16 times a second: t = 1.03 gives step 16, held until 1.0625.
  const double q = std::floor(t * 16);
  auto H = [q](double c) {
    const double x = std::sin((q + c) * 12.9898) * 43758.5453;
    return ((x - std::floor(x)) * 2 - 1) * 0.7;
  };
  // A stepped part of up to 0.7 plus a smooth part of up to 0.3, so the amplitudes below are true
  // maxima.
  auto A = [&](double c1, double c2) { return H(c1) + 0.3 * valueNoise(t * 5, c2); };
  const double F3 = 0.003 * m, G = 0.4 * F3, S9 = 0.009 * m;
  const double X1 = std::round(j.x + std::round(G * A(252.6, 230.4)));
  const double X2 = std::round(j.x + std::round(G * A(349.2, 327)));
  const double Y1 = std::round(j.y + std::round(F3 * A(211.3, 219)));
  const double Y2 = std::round(j.y + std::round(F3 * A(307.9, 315.6)));
  const double V = std::round(0.0015 * m * A(137.7, 145.4));
  const double H1 = std::round(S9 * A(401.1, 408.8)), H2 = std::round(S9 * A(523.5, 531.2));
  const double L1 = maxY - o, L2 = y0 + o, kmax = std::max(std::round(0.075 * m), 1.0);
  // Stretches a mask to the frame width and T high, then puts its lower-left corner at x, y.
  // Clamping beforehand extends its outer rows over the rest of the frame; otherwise everything
  // beyond the strip would be masked out.
  auto place = [&](const ci::Image& mask, double x, double y) {
    const cg::Rect me = mask.extent();
    return mask.clampedToExtent()
        .transformed(cg::AffineTransform::translation(-me.minX(), -me.minY())
                         .concatenating(cg::AffineTransform::scale(w / me.width(), T / me.height()))
                         .concatenating(cg::AffineTransform::translation(x, y)))
        .cropped(e);
  };
  const ci::Image MT = place(*top, x0 + X1, Y1 + L1 - Y - T * (1 - k));
  const ci::Image MB = place(*bottom, x0 + X2, Y2 + L2 + Y - T * k);
  // Y1 cancels out inside the clamp, so the main frame's edge follows V and H1 rather than its
  // neighbour. The clamp keeps the two lines between 1 pixel and kmax apart.
  const ci::Image GB = place(*bottom, x0, Y1 + L1 - Y + std::clamp(u + V + H1 - Y1, 1.0, kmax) - T * k);
  const ci::Image GT =
      place(*top, x0, Y2 + L2 + Y - std::clamp(u + Y2 - V - H2, 1.0, kmax) - T * (1 - k));
  // The product passes the main frame only where both its upper and lower mask do.
  ci::Image W = GB.applyingFilter("CIMultiplyBlendMode", {{"inputBackgroundImage", GT}});
  W = W.isEmpty() ? GB : W.cropped(e);
  const double a = std::round(Y + 0.5 * T);
  // Tall enough to run from a pixels inside the edge line to the frame border, with reserve for
  // wobble and jitter. A square of 1080 at full strength without jitter gives 130 + 106 + 4 + 0 +
  // 2 = 242.
  const double B = std::min(o + a + std::ceil(F3) + std::ceil(std::abs(j.y)) + 2, h);
  const ci::Image clamped = image.clampedToExtent();
  // The neighbour above shows its bottom rows, so they are cut from the bottom of this frame and
  // moved up; the lower sliver mirrors this.
  const ci::Image upper = clamped.cropped(cg::Rect(x0, y0, w, B)).clampedToExtent()
                              .transformed(cg::AffineTransform::translation(X1, Y1 + L1 - a - y0))
                              .cropped(e);
  const ci::Image lower = clamped.cropped(cg::Rect(x0, maxY - B, w, B)).clampedToExtent()
                              .transformed(cg::AffineTransform::translation(X2, Y2 + a + L2 - maxY))
                              .cropped(e);
  const ci::Image main =
      V == 0 ? image : clamped.transformed(cg::AffineTransform::translation(0, V)).cropped(e);
  const ci::Image dark = black(e);
  auto through = [&](const ci::Image& input, const ci::Image& mask) {
    const ci::Image out = input.applyingFilter(
        "CIBlendWithMask", {{"inputBackgroundImage", dark}, {"inputMaskImage", mask}});
    // Black is neutral in the screen blends below, so a failed sliver adds nothing.
    return out.isEmpty() ? dark : out;
  };
  ci::Image result = through(main, W);
  // Screening lets overlapping frames brighten each other like a double exposure: 0.5 over 0.5
  // gives 0.75.
  const ci::Image withUpper =
      through(upper, MT).applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", result}});
  if (!withUpper.isEmpty()) result = withUpper;
  const ci::Image withLower =
      through(lower, MB).applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", result}});
  if (!withLower.isEmpty()) result = withLower;
  return result.cropped(e);
}


}  // namespace mirvok
