/*
 * Draws film grain by making one large noise picture and turning and shifting it differently for
 * each seed. The noise is rendered to bytes once and kept in a single cache slot, so frames with
 * the same size, colour, extent and scale only pay for placement and blending. Preparing ahead
 * fills that slot at render scale 1, and applying at another scale replaces it. The cache is
 * guarded by a mutex.
 */
#include "render/video/FilmGrainEffect.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "platform/graphics/ColorSpace.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

std::optional<ci::Image> makeBase(int size, int color, const cg::Rect& extent, float s) {
  const ci::Image grey = ci::Image::constantColor({0.65, 0.65, 0.65, 1});
  const auto generator = ci::Filter::make("CIRandomGenerator");
  const auto generated = generator ? generator->outputImage() : std::nullopt;
  if (!generated) return std::nullopt;
  const ci::Image& noise = *generated;
  const double unit = VideoGrainEffect::grainUnit(extent.width(), s);
  // For a 1920-pixel frame at scale 1 the unit is 2.4, so sizes 0 and 2 give 0.72 and 1.92, and
  // any other size gives 1.2.
  const double g = unit * (size == 0 ? 0.3 : size == 2 ? 0.8 : 0.5);
  ci::Image scaled = noise.applyingFilter("CILanczosScaleTransform",
                                          {{"inputScale", g}, {"inputAspectRatio", 1.0}});
  if (scaled.isEmpty()) scaled = noise;
  const ci::Image colour = scaled.applyingFilter("CIHexagonalPixellate", {{"inputScale", g * 1.5}});
  const ci::Image mono = colour.applyingFilter("CIColorControls",
                                               {{"inputSaturation", 0.0}, {"inputContrast", 1.0}});
  const ci::Image inverted =
      mono.applyingFilter("CIOverlayBlendMode", {{"inputBackgroundImage", grey}})
          .applyingFilter("CIColorInvert");
  // Colour 0 is the inverted overlay, 1 the plain grey noise, and any other value the coloured
  // noise.
  const ci::Image& choice = color == 0 ? inverted : color == 1 ? mono : colour;
  if (choice.isEmpty()) return std::nullopt;

  // A square covering the frame at any rotation and offset.
  const double w = extent.width(), h = extent.height();
  // The shift is at most 32 × s along each axis, so the farthest corner lies this hypotenuse from
  // the centre. A 1920 × 1080 frame at scale 1 needs a side of 2291 pixels.
  const double side = std::ceil(2 * std::hypot(w / 2 + 32 * s, h / 2 + 32 * s));
  const double cx = extent.minX() + w / 2, cy = extent.minY() + h / 2;
  const cg::Rect square(std::floor(cx - side / 2), std::floor(cy - side / 2), side, side);
  const auto n = static_cast<std::size_t>(side);
  std::vector<std::uint8_t> bytes(n * n * 4);
  const auto space = cg::ColorSpace::linearSRGB();
  // Rendering here fixes the noise as pixels, so later frames don't run the generator and its
  // filters again.
  RenderContext::videoContext()->render(choice, bytes.data(), n * 4, square, ci::Format::RGBA8,
                                         space);
  // Bitmap images start at the origin; this moves the square back around the frame's centre.
  const auto at = cg::AffineTransform::translation(square.minX(), square.minY());
  // Grey opaque grain keeps one byte a pixel.
  bool opaqueGrey = true;
  // Stops at the first coloured or translucent pixel. For a side of 2291, the grey form takes
  // about 5 MB instead of 21.
  for (std::size_t i = 0; opaqueGrey && i < bytes.size(); i += 4)
    opaqueGrey = bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2] && bytes[i + 3] == 255;
  if (opaqueGrey) {
    std::vector<std::uint8_t> levels(n * n);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = bytes[i * 4];
    bytes = {};
    return ci::Image::fromGreyLevels(std::move(levels), int(n), int(n)).transformed(at);
  }
  return ci::Image::fromBitmapData(std::move(bytes), n * 4, {side, side}, ci::Format::RGBA8, space)
      .transformed(at);
}

}  // namespace

std::array<float, 3> VideoGrainEffect::placementNumbers(std::uint64_t seed) {
  std::array<float, 3> u{};
  for (std::uint64_t k = 2; k <= 4; ++k) {
    std::uint64_t z = seed + k * 0x9E3779B97F4A7C15ull;
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    u[k - 2] = static_cast<float>(z >> 40) * 0x1p-24f;
  }
  return u;
}

// Measures the width at full size, so a preview gets the export's grain scaled down: 480 pixels at
// scale 0.25 count as 1920 and give 2.4 × 0.25 = 0.6. Up to a full width of 1000 the unit is just
// the scale. The lower bound on the scale avoids a division by zero.
double VideoGrainEffect::grainUnit(double width, float scale) {
  const double s = std::max(double(scale), 0.0001);
  const double full = width / s;
  return full > 1000 ? full / 800 * s : s;
}

std::optional<ci::Image> VideoGrainEffect::base(const CacheKey& key) {
  // Held while the picture is made, so a second caller waits for it instead of making its own.
  std::lock_guard lock(mutex_);
  if (cacheKey_ != key) {
    // A failed attempt is stored as well: the same key then gives no grain without trying again.
    // Alternating between two keys remakes the picture each time.
    cachedBase_ = makeBase(key.size, key.color, key.extent, key.renderScale);
    cacheKey_ = key;
  }
  return cachedBase_;
}

void VideoGrainEffect::prepare(const cg::Rect& extent, const VideoEffectValues& v) {
  if (v.grainAmount > 0 && !extent.isEmpty() && !extent.isInfinite())
    base({v.grainSize, v.grainColor, extent, 1.0f});
}

ci::Image VideoGrainEffect::apply(const ci::Image& image, std::uint64_t seed, av::Time,
                                  const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  if (!(v.grainAmount > 0) || e.isEmpty() || e.isInfinite()) return image;
  const float s = RenderContext::currentScale();
  const std::optional<ci::Image> base = this->base({v.grainSize, v.grainColor, e, s});
  if (!base) return image;

  const auto u = placementNumbers(seed);
  const double angle = u[0] * 2 * std::numbers::pi;
  const double dx = (u[1] - 0.5) * 64 * s, dy = (u[2] - 0.5) * 64 * s;
  const double cx = e.minX() + e.width() / 2, cy = e.minY() + e.height() / 2;
  // The order matters: the centre goes to the origin, the picture turns there, then it moves back
  // with the shift added. Rotating first would swing it around the origin and could leave the
  // frame uncovered.
  const auto place = cg::AffineTransform::translation(-cx, -cy)
                         .concatenating(cg::AffineTransform::rotation(angle))
                         .concatenating(cg::AffineTransform::translation(cx + dx, cy + dy));
  // Scaling the grain's alpha sets its strength, since the blend lets the frame through where the
  // grain is transparent.
  const ci::Image grain =
      base->transformed(place).cropped(e).applyingFilter(
          "CIColorMatrix", {{"inputAVector", ci::Vector(0, 0, 0, v.grainAmount)}});
  const ci::Image out = grain.applyingFilter("CISoftLightBlendMode", {{"inputBackgroundImage", image}});
  return out.isEmpty() ? image : out;
}

}  // namespace mirvok
