/*
 * Builds an image filter that separates and smears the colour channels along lines through the
 * centre, more strongly towards the edges. The effect exists twice, as kernel source text and as a
 * C++ tile function registered under the same name, and a change to one has to be made in the
 * other. The filter reads its inputs, widens the source region by the farthest sample distance and
 * hands both to the kernel.
 */
#include "render/photo/TransverseChromaticAberration.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace mirvok {
namespace {

const char* const kSource = R"(kernel vec4 transverseChromaticAberration(sampler src, vec2 size,
                                           float sampleCount, float start, float blur) {
  vec2 d = destCoord();
  float distance = length(d / size - 0.5) * 2.0;
  float strength = clamp((distance - start) / (1.0 - start), 0.0, 1.0);
  vec2 direction = normalize((d - size / 2.0) / size);
  vec2 velocity = direction * strength * blur;
  vec2 redOffset = -direction * strength * blur;
  vec2 greenOffset = redOffset * 1.5;
  vec2 blueOffset = redOffset * 2.0;
  int n = int(sampleCount);
  vec3 sum = vec3(0.0);
  for (int i = 0; i < n; i++) {
    sum.r += sample(src, samplerTransform(src, d + redOffset)).r;
    redOffset -= velocity / sampleCount;
    sum.g += sample(src, samplerTransform(src, d + greenOffset)).g;
    greenOffset -= velocity / sampleCount;
    sum.b += sample(src, samplerTransform(src, d + blueOffset)).b;
    blueOffset -= velocity / sampleCount;
  }
  return vec4(sum / float(n), 1.0);
}
)";

// Args: size (vec2), samples, falloff, blur.
void transverseChromaticAberration(const ci::KernelTile& t) {
  const ci::KernelSampler& src = t.samplers[0];
  // Each argument takes up four floats whatever its type, so the values start at 0, 4, 8 and 12.
  const float w = t.args[0], h = t.args[1];
  // At least one sample keeps the divisions below away from zero.
  const float samples = std::max(t.args[4], 1.0f), start = t.args[8], blur = t.args[12];
  const int n = std::max(1, int(samples));
  float s[4];
  for (int j = 0; j < t.h; ++j) {
    float* out = t.out + j * t.stride;
    for (int i = 0; i < t.w; ++i, out += 4) {
      // Pixel centres lie half a unit in, so 0.5 is added to the tile position.
      const float dx = t.x + i + 0.5f, dy = t.y + j + 0.5f;
      const float ux = dx / w - 0.5f, uy = dy / h - 0.5f;
      // The result is 0 at the centre, 1 at the middle of a side and about 1.41 in a corner.
      const float distance = std::sqrt(ux * ux + uy * uy) * 2.0f;
      // No effect up to start, then a linear rise: with start 0.2, a distance of 0.6 gives 0.4 /
      // 0.8 = 0.5.
      const float strength = std::clamp((distance - start) / (1.0f - start), 0.0f, 1.0f);
      float vx = (dx - w / 2) / w, vy = (dy - h / 2) / h;
      const float len = std::sqrt(vx * vx + vy * vy);
      // At the exact centre the length is 0; skipping the division leaves a zero direction instead
      // of NaN.
      if (len > 0) vx /= len, vy /= len;
      const float velx = vx * strength * blur, vely = vy * strength * blur;
      // Red, green and blue start at 1, 1.5 and 2 times the velocity, and each step moves them on
      // by velocity / samples. With a velocity of 2 and 2 samples, red reads at -2 and -3, green
      // at -3 and -4, blue at -4 and -5. For a positive blur these points lie towards the centre.
      float off[3][2] = {{-velx, -vely}, {-velx * 1.5f, -vely * 1.5f}, {-velx * 2, -vely * 2}};
      float sum[3] = {0, 0, 0};
      for (int k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c) {
          src.sample(dx + off[c][0], dy + off[c][1], s);
          sum[c] += s[c];
          off[c][0] -= velx / samples, off[c][1] -= vely / samples;
        }
      // Alpha is set to 1 whatever the source holds, so the result is opaque.
      out[0] = sum[0] / n, out[1] = sum[1] / n, out[2] = sum[2] / n, out[3] = 1.0f;
    }
  }
}

void registerKernel() {
  static std::once_flag once;
  // Every filter constructed calls this, but the kernel is registered once per process.
  std::call_once(once, [] {
    using T = ci::KernelArgType;
    ci::KernelRegistry::registerKernel("transverseChromaticAberration",
                                       {T::Image, T::Vec2, T::Float, T::Float, T::Float},
                                       transverseChromaticAberration);
  });
}

}  // namespace

TransverseChromaticAberration::TransverseChromaticAberration()
    : ci::Filter("TransverseChromaticAberration",
                 {{"inputImage", ci::KeyType::Image, {}, {}, {}, "Image"},
                  {"inputBlur", ci::KeyType::Number, 2.0, {}, {}, "Blur"},
                  {"inputFalloff", ci::KeyType::Number, 0.2, {}, {}, "Falloff"},
                  {"inputSamples", ci::KeyType::Number, 2.0, {}, {}, "Samples"}}) {
  registerKernel();
  transverseChromaticAberrationKernel_ = ci::Kernel::make(kSource);
}

std::shared_ptr<TransverseChromaticAberration> TransverseChromaticAberration::make() {
  return std::shared_ptr<TransverseChromaticAberration>(new TransverseChromaticAberration());
}

std::optional<ci::Image> TransverseChromaticAberration::outputImage() const {
  const auto in = image("inputImage");
  if (!in || !transverseChromaticAberrationKernel_) return std::nullopt;
  const cg::Rect e = in->extent();
  // The kernel divides by the width and height, so it needs a finite extent.
  if (e.isNull() || e.isInfinite()) return std::nullopt;
  const double blur = number("inputBlur");
  // Blue starts at 2 × blur and moves less than one more blur, so 3 × blur covers every sample: 6
  // for a blur of 2. The absolute value keeps the region growing when blur is negative.
  const double grow = 3 * std::fabs(blur);
  // The output keeps the input's extent. Clamping repeats the border pixels outwards, so samples
  // past the edge pick up border colours rather than transparent black.
  return transverseChromaticAberrationKernel_->apply(
      e, [grow](int, const cg::Rect& d) { return d.insetBy(-grow, -grow); },
      {in->clampedToExtent(), ci::Vector(e.width(), e.height()), float(number("inputSamples")),
       float(number("inputFalloff")), float(blur)});
}

ci::FilterAttributes TransverseChromaticAberration::attributes() const {
  // Works on a copy of the base description, so the values the filter computes with are not
  // changed.
  ci::FilterAttributes a = ci::Filter::attributes();
  a.displayName = "Transverse Chromatic Aberration";
  for (auto& in : a.inputs) {
    in.identity = 0.0;
    in.type = in.key == "inputImage" ? "CIAttributeTypeImage" : "CIAttributeTypeScalar";
    if (in.key == "inputBlur")
      in.defaultValue = 10.0, in.min = 0.0, in.sliderMin = 0.0, in.sliderMax = 40.0;
    if (in.key == "inputFalloff")
      in.defaultValue = 0.2, in.min = 0.0, in.sliderMin = 0.0, in.sliderMax = 0.5;
    if (in.key == "inputSamples")
      in.defaultValue = 10.0, in.min = 5.0, in.sliderMin = 5.0, in.sliderMax = 40.0;
  }
  return a;
}

}  // namespace mirvok
