/*
 * Burns a running timecode box into frames for as long as the values select it. Every frame passes
 * through the timed apply, which under the mutex notes an on or off change, keeps or picks the
 * start minute, and redraws the box when its text or the frame's extent differs from the cached
 * one. Fading and compositing then work on a local copy outside the lock. The end of a run is
 * noticed only when a frame arrives with the effect off.
 */
#include "render/video/SourceTimecodeEffect.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "platform/coreimage/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"

namespace mirvok {
namespace {

// The box of `text` for a frame of `extent`, placed 7 % of the short side above its bottom.
std::optional<ci::Image> renderOverlay(const std::string& text, const cg::Rect& e) {
  const double shortSide = std::min(e.width(), e.height());
  // The other measures derive from this size, so the box scales with the frame: a short side of
  // 1080 gives 30.24, a side padding of 12.1 and a kern of 1.8.
  const double g = shortSide * 0.028;
  cg::TextAttributes attributes(cg::Font::systemFont(g));
  attributes.foregroundColor = cg::Color::white(1);
  attributes.kern = 0.06 * g;
  attributes.monospacedDigits = true;
  const cg::AttributedString string(text, attributes);
  const unsigned options = cg::kStringDrawingUsesLineFragmentOrigin | cg::kStringDrawingUsesFontLeading;
  // The practically unbounded area keeps the string from wrapping while it is measured.
  const cg::Rect measured = string.boundingRect({1e9, 1e9}, options);
  const double tw = std::ceil(measured.width()), th = std::ceil(measured.height());
  const double px = 0.4 * g, py = 0.12 * g;
  const double w = std::ceil(tw + 2 * px), h = std::ceil(0.5 * g + py + th);
  const cg::ImageRef box = cg::ImageRenderer({w, h}, {1, false}).image([&](cg::Context& c) {
    c.setFillColor(cg::Color::white(0));
    c.beginPath();
    c.addPath(cg::Path::roundedRect(cg::Rect(0, 0, w, h), 1));
    c.fillPath(cg::FillRule::Winding);
    string.draw(c, cg::Point{px, py});  // one line: the box was measured for it
  });
  if (!box) return std::nullopt;
  // Whole-pixel offsets keep the text from being resampled between pixels. For a 1920 × 1080 frame
  // at the origin the box starts at y = floor(75.6) = 75.
  return ci::Image::fromCGImage(box).transformed(cg::AffineTransform::translation(
      std::floor(e.midX() - w / 2), std::floor(e.minY() + 0.07 * shortSide)));
}

}  // namespace

std::int64_t VideoSRCTCEffect::randomMinute() {
  // One generator per thread, seeded on first use, so concurrent callers need no lock.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return std::uniform_int_distribution<std::int64_t>(0, 59)(random);
}

std::string VideoSRCTCEffect::timecodeText(std::int64_t startMinute, double seconds) {
  // Counts in whole hundredths: minute 17 and 4.523 s give 102000 + 452 = 102452, which splits
  // into 00:17:04:52.
  const std::int64_t c = startMinute * 6000 + static_cast<std::int64_t>(std::floor(seconds * 100));
  char text[48];
  std::snprintf(text, sizeof text, "SRC TC: %02d:%02d:%02d:%02d", int((c / 360000) % 100),
                int((c / 6000) % 60), int((c / 100) % 60), int(c % 100));
  return text;
}

std::optional<std::int64_t> VideoSRCTCEffect::startMinute() const {
  std::lock_guard lock(mutex_);
  return startMM_;
}

bool VideoSRCTCEffect::isOn(const VideoEffectValues& v) { return v.frameID == 7; }

ci::Image VideoSRCTCEffect::apply(const ci::Image& image, std::uint64_t, av::Time time,
                                  const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  std::optional<ci::Image> box;
  {
    std::lock_guard lock(mutex_);
    // Compares with the previous frame's state, so it must run before enabled_ is overwritten.
    if (enabled_ && !isOn(v)) {
      // Switched off: the next run picks a new start minute.
      startMM_.reset();
      cachedOverlay_.reset();
      cachedDisplayString_.reset();
      cachedExtent_ = cg::Rect::null();
    }
    enabled_ = isOn(v);
    // A strength near zero or NaN leaves the frame alone but does not end the run: the start
    // minute stays.
    if (e.isEmpty() || e.isInfinite() || !enabled_ || !(v.edgeInset > 0.001f)) return image;
    if (!startMM_) startMM_ = pickMinute_();
    const double t = time.seconds();
    // Negative, infinite and NaN times show the start minute itself.
    const std::string text = timecodeText(*startMM_, std::isfinite(t) && t > 0 ? t : 0);
    if (!cachedOverlay_ || cachedExtent_ != e || cachedDisplayString_ != text) {
      const auto rendered = renderOverlay(text, e);
      // Nothing is cached on failure, so the next frame tries again.
      if (!rendered) return image;
      cachedOverlay_ = rendered;
      cachedExtent_ = e;
      cachedDisplayString_ = text;
    }
    box = cachedOverlay_;
  }
  if (!(v.edgeInset >= 0.999f)) {
    const double a = v.edgeInset < 0 ? 0.0 : v.edgeInset;
    const ci::Image faded =
        box->applyingFilter("CIColorMatrix", {{"inputAVector", ci::Vector(0, 0, 0, a)}});
    if (!faded.isEmpty()) box = faded;
  }
  const ci::Image out =
      box->applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", image}});
  // Cropping keeps the frame's extent even where the box is wider than a narrow frame.
  return (out.isEmpty() ? image : out).cropped(e);
}

}  // namespace mirvok
