/*
 * Cuts the frame to an inset rounded rectangle and fills the border with white or nothing. apply
 * turns the extent and edge inset into a rectangle and radius, fetches a mask of that size from
 * the cache, moves it into place and blends the picture over the background through it. A step
 * that can't be done returns the input image. Masks are drawn at the origin, so frames that differ
 * only in position share one.
 */
#include "render/video/RoundedFrameClipEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Value.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "render/video/FrameOverlay.h"

namespace mirvok {

std::string RoundedMaskCache::key(std::int64_t width, std::int64_t height, std::int64_t radius) {
  return std::to_string(width) + "x" + std::to_string(height) + "r" + std::to_string(radius);
}

std::optional<ci::Image> PictureCache::get(const std::string& key,
                                           const std::function<std::optional<ci::Image>()>& make) {
  // The lock is held while `make` draws, so two threads asking for one key draw it once. `make`
  // must not call back into the same cache, as the mutex is not recursive.
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == key) {
      // splice relinks the entry at the front without copying it, which keeps the list in order of
      // use.
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().second;
    }
  const auto image = make();
  if (!image) return std::nullopt;
  entries_.emplace_front(key, *image);
  // The new entry is at the front, so the one dropped is the least recently used.
  if (entries_.size() > capacity_) entries_.pop_back();
  return image;
}

std::optional<ci::Image> RoundedMaskCache::mask(std::int64_t width, std::int64_t height,
                                                std::int64_t radius) {
  const std::int64_t w = std::max<std::int64_t>(width, 1), h = std::max<std::int64_t>(height, 1);
  const std::int64_t r = radius < 0 ? 0 : std::min(radius, std::min(w, h) / 2);
  // The key uses the held values, so a 20 × 10 mask asked for with radius 50 is shared with radius
  // 5 as "20x10r5".
  return pictures_.get(key(w, h, r), [&]() -> std::optional<ci::Image> {
  const cg::ImageRef picture =
      cg::ImageRenderer({double(w), double(h)}, {1, true}).image([&](cg::Context& c) {
        c.setFillColor(cg::Color::white(0));
        c.fill(cg::Rect(0, 0, w, h));
        c.setFillColor(cg::Color::white(1));
        c.beginPath();
        c.addPath(cg::Path::roundedRect(cg::Rect(0, 0, w, h), double(r)));
        c.fillPath(cg::FillRule::Winding);
      });
  if (!picture) return std::nullopt;
  return ci::Image::fromCGImage(picture);
  });
}

std::optional<VideoRoundedFrameClipEffect::Geometry> VideoRoundedFrameClipEffect::geometry(
    const cg::Rect& e, float inset) {
  // NaN is tested first because clamp would let it through to the rounding below.
  const float held = std::isnan(inset) ? 0.0f : std::clamp(inset, 0.0f, 1.0f);
  const float f = held * 0.8f + 0.2f;
  // At 1280 × 720 and inset 0.5, f is 0.6: the border is round(21.6) = 22, the inner rectangle
  // 1236 × 676 and the radius round(40.56) = 41.
  const double d = std::round(std::min(e.width(), e.height()) * 0.05 * f);
  const cg::Rect inner = e.insetBy(d, d);
  if (!(inner.width() > 1) || !(inner.height() > 1)) return std::nullopt;
  return Geometry{inner,
                  std::int64_t(std::round(std::min(inner.width(), inner.height()) * 0.1 * f))};
}

ci::Image VideoRoundedFrameClipEffect::apply(const ci::Image& image, std::uint64_t, av::Time,
                                             const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  if (e.isEmpty() || e.isInfinite()) return image;
  const auto row = FrameOverlay::find(FrameOverlayCategory::frames, v.frameID);
  if (!row || row->kind != FrameOverlayKind::roundedFrame) return image;
  const auto g = geometry(e, v.edgeInset);
  if (!g) return image;
  const auto mask = masks_.mask(std::int64_t(std::round(g->inner.width())),
                                std::int64_t(std::round(g->inner.height())), g->radius);
  if (!mask) return image;
  // The mask covers just the inner rectangle; laying it over black extends it to the whole frame,
  // so the border takes the background.
  const ci::Image placed =
      mask->transformed(cg::AffineTransform::translation(g->inner.minX(), g->inner.minY()))
          .composited(ci::Image::constantColor(ci::Color::black()).cropped(e))
          .cropped(e);
  const ci::Image background =
      ci::Image::constantColor(row->roundedFrameFillWhite ? ci::Color{1, 1, 1, 1}
                                                          : ci::Color{0, 0, 0, 0})
          .cropped(e);
  const ci::Image out = image.applyingFilter(
      "CIBlendWithMask", {{"inputBackgroundImage", background}, {"inputMaskImage", placed}});
  return (out.isEmpty() ? image : out).cropped(e);
}

}  // namespace mirvok
