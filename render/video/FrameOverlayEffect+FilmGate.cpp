// The film-gate looks of the frames rows: frame lines with slivers of the neighbouring frames
// ("35mm", "8mm") and the chromatic fringe along the rounded border ("Rounded I", "II").
#include <algorithm>
#include <cmath>

#include "platform/coreimage/Value.h"
#include "render/photo/RenderContext.h"
#include "render/video/ChromaticEffect.h"
#include "render/video/FrameOverlayEffect.h"

namespace mirvok {
namespace {

bool drawable(const cg::Rect& r) { return !r.isEmpty() && !r.isInfinite(); }

ci::Image moved(const ci::Image& image, double dx, double dy) {
  return image.transformed(cg::AffineTransform::translation(dx, dy));
}

// A divider picture scaled to the frame width; none when the bundle lacks it.
std::optional<ci::Image> divider(const std::string& name, double width) {
  const auto& picture = VideoFrameOverlayEffect::bundleOverlay(name);
  if (!picture || !(picture->extent().width() > 0)) return std::nullopt;
  const double k = width / picture->extent().width();
  const ci::Image scaled = picture->transformed(cg::AffineTransform::scale(k, k));
  return moved(scaled, -scaled.extent().minX(), -scaled.extent().minY());
}

ci::Image black(const cg::Rect& e) { return ci::Image::constantColor(ci::Color::black()).cropped(e); }

}  // namespace

VideoFrameOverlayEffect::Shake VideoFrameOverlayEffect::linkedJitterOffset(
    const VideoEffectValues& v) const {
  const auto row = FrameOverlay::find(FrameOverlayCategory::distortion, v.distortionID);
  std::shared_ptr<VideoFrameOverlayEffect> linked;
  {
    std::lock_guard lock(mutex_);
    linked = linkedJitter_.lock();
  }
  if (!linked || !row || row->kind != FrameOverlayKind::jitter) return {};
  const Shake shake = linked->jitterShake();
  const double r = RenderContext::currentScale();
  return {0.3 * r * shake.x, 0.3 * r * shake.y};
}

ci::Image VideoFrameOverlayEffect::filmGate(const ci::Image& image, const FrameOverlay& row,
                                            double strength, const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  if (!drawable(e)) return image;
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
      const double band = s * h * 0.08;
      const Shake j = linkedJitterOffset(v);
      ci::Image result = image;
      bool layered = false;
      if (band > 0.5) {
        // The neighbouring frames: the bottom band shows at the top and the top band below.
        result = moved(image.cropped(cg::Rect(x0, y0, w, band)), j.x, h - band + j.y)
                     .composited(result);
        result = moved(image.cropped(cg::Rect(x0, maxY - band, w, band)), j.x, j.y - (h - band))
                     .composited(result);
        layered = true;
      }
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
      place(top, x0 + j.x, maxY - band - hq + j.y);
      place(bottom, x0 + j.x, y0 + band - hr + j.y);
      return layered ? result.cropped(e) : image;
    }
    case FrameOverlayKind::roundedFrame: {
      const double f = float(s * 0.8 + 0.2);
      const double shortSide = std::min(w, h);
      const double d = std::round(shortSide * 0.05 * f);
      const cg::Rect inner = e.insetBy(d, d);
      if (!(inner.width() > 1) || !(inner.height() > 1)) return image;
      const double l = f * 0.2667 + 0.8;
      const double b1 = std::max(std::round(l * shortSide * 0.0025), 1.0);
      const double j = std::max(std::round(l * shortSide * 0.004), 2 * b1);
      const double amount = std::max(std::round(l * 3.5 * RenderContext::currentScale()), 0.0);
      if (!(amount > 0)) return image;
      const ci::Image fringed = chromatic::transverse(image, amount, 0.2);
      const auto radius =
          static_cast<std::int64_t>(std::round(std::min(inner.width(), inner.height()) * 0.1 * f));
      const auto outer = roundedMasks_.mask(std::int64_t(std::round(inner.width())),
                                            std::int64_t(std::round(inner.height())), radius);
      if (!outer) return image;
      auto blurred = [&](const ci::Image& m, double r) {
        const ci::Image b = m.clampedToExtent()
                                .applyingFilter("CIGaussianBlur", {{"inputRadius", r}})
                                .cropped(e);
        return b.isEmpty() ? m : b;
      };
      ci::Image ring = blurred(
          moved(*outer, inner.minX(), inner.minY()).composited(black(e)).cropped(e), b1);
      const cg::Rect inner2 = inner.insetBy(j, j);
      if (inner2.width() > 1 && inner2.height() > 1) {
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
      const ci::Image out = fringed.applyingFilter(
          "CIBlendWithMask", {{"inputBackgroundImage", image}, {"inputMaskImage", ring}});
      return (out.isEmpty() ? image : out).cropped(e);
    }
    default:
      return image;
  }
}

}  // namespace mirvok
