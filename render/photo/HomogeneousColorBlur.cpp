/*
 * Averages each pixel with the similar colours in a disc around it, using a native function
 * registered under the name that the kernel text declares. make() builds the filter, whose
 * constructor registers the function before it creates the kernel. outputImage() then clamps the
 * input, scales the threshold, applies the kernel and crops the result to the input's extent. The
 * radius is truncated alike in the native function and in the region calculation, and the two have
 * to stay in step.
 */
#include "render/photo/HomogeneousColorBlur.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/coreimage/PointOps.h"

namespace mirvok {
namespace {

// With a radius of zero or more the centre pixel passes both tests, so count is at least 1. The
// native function below follows the same rule and has to change with this text.
const char* const kSource = R"(kernel vec4 homogeneousColorBlur(sampler src, float radius,
                                  float threshold) {
  vec2 d = destCoord();
  vec3 centre = sample(src, samplerTransform(src, d)).rgb;
  int r = int(radius);
  vec3 sum = vec3(0.0);
  float count = 0.0;
  for (int y = -r; y <= r; y++)
    for (int x = -r; x <= r; x++) {
      vec3 c = sample(src, samplerTransform(src, d + vec2(x, y))).rgb;
      if (length(vec2(x, y)) <= radius && distance(c, centre) <= threshold) {
        sum += c;
        count += 1.0;
      }
    }
  return vec4(sum / count, 1.0);
}
)";

// Args: radius, threshold (already scaled to RGB distance). Pixels are read straight. Blocks of
// eight pixels whose whole neighbourhood the sampler holds go eight at a time, in the scalar
// loop's order of sums.
void homogeneousColorBlur(const ci::KernelTile& t) {
  const ci::KernelSampler& src = t.samplers[0];
  const float radius = t.args[0], threshold = t.args[4];
  const int r = radius > 0 ? int(radius) : 0;
  const float t2 = threshold * threshold, r2 = radius * radius;
  struct Offset {
    int dx, dy;
  };
  std::vector<Offset> disc;  // the neighbours summed, centre left out
  // Radius 2.5 gives r = 2 and keeps 20 offsets: (2, 1) passes at 5 against 6.25, (2, 2) fails at
  // 8.
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (!(dx == 0 && dy == 0) && float(dx * dx + dy * dy) <= r2) disc.push_back({dx, dy});
  std::vector<const float*> rows(static_cast<std::size_t>(2 * r + 1));
  float c[4], p[4];
  for (int j = 0; j < t.h; ++j) {
    float* const line = t.out + j * t.stride;
    const int y = t.y + j;
    int i = 0;
    for (; i + 8 <= t.w; i += 8) {
      const int x = t.x + i;
      bool held = true;
      for (int dy = -r; dy <= r && held; ++dy)
        held = (rows[dy + r] = src.row(x - r, y + dy, 8 + 2 * r)) != nullptr;
      // A null row means the sampler doesn't hold the whole neighbourhood, so the scalar loop
      // takes over from this i to the end of the row.
      if (!held) break;
      // Rows start r pixels left of the block, so the centre lies 4 * r floats in, and a neighbour
      // at dx lies at 4 * (dx + r).
      const float* centre = rows[r] + 4 * r;
      const ci::Planar s = ci::loadPlanar(centre);
      ci::F8 sr = s.r, sg = s.g, sb = s.b, count = ci::splat(1);
      for (const Offset& o : disc) {
        const ci::Planar q = ci::loadPlanar(rows[o.dy + r] + 4 * (o.dx + r));
        const ci::F8 er = q.r - s.r, eg = q.g - s.g, eb = q.b - s.b;
        // The negated test counts a NaN distance as near, just as the scalar loop does; far lanes
        // add zero to the sums and to count.
        const auto near = !(er * er + eg * eg + eb * eb > t2);
        sr += near ? q.r : 0.0f, sg += near ? q.g : 0.0f, sb += near ? q.b : 0.0f;
        count += near ? 1.0f : 0.0f;
      }
      const ci::F8 inv = 1.0f / count;
      ci::storePlanar(line + 4 * i, {sr * inv, sg * inv, sb * inv, ci::splat(1)});
    }
    for (; i < t.w; ++i) {
      float* out = line + 4 * i;
      const int x = t.x + i;
      src.read(x, y, c);
      float sum[3] = {c[0], c[1], c[2]};
      int count = 1;
      for (const Offset& o : disc) {
        src.read(x + o.dx, y + o.dy, p);
        const float er = p[0] - c[0], eg = p[1] - c[1], eb = p[2] - c[2];
        if (er * er + eg * eg + eb * eb > t2) continue;
        sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
        ++count;
      }
      const float inv = 1.0f / float(count);
      out[0] = sum[0] * inv, out[1] = sum[1] * inv, out[2] = sum[2] * inv, out[3] = 1.0f;
    }
  }
}

void registerKernel() {
  static std::once_flag once;
  std::call_once(once, [] {
    using T = ci::KernelArgType;
    ci::KernelRegistry::registerKernel("homogeneousColorBlur", {T::Image, T::Float, T::Float},
                                       homogeneousColorBlur);
  });
}

}  // namespace

HomogeneousColorBlur::HomogeneousColorBlur()
    : ci::Filter("HomogeneousColorBlur",
                 {{"inputImage", ci::KeyType::Image, {}, {}, {}, "Image"},
                  {"inputColorThreshold", ci::KeyType::Number, 0.5, {}, {}, "Color Threshold"},
                  {"inputRadius", ci::KeyType::Number, 10.0, {}, {}, "Radius"}}) {
  registerKernel();
  kernel_ = ci::Kernel::make(kSource);
}

std::shared_ptr<HomogeneousColorBlur> HomogeneousColorBlur::make() {
  return std::shared_ptr<HomogeneousColorBlur>(new HomogeneousColorBlur());
}

std::optional<ci::Image> HomogeneousColorBlur::outputImage() const {
  const auto in = image("inputImage");
  if (!in || !kernel_) return std::nullopt;
  const double radius = number("inputRadius");
  const int r = radius > 0 ? int(radius) : 0;
  // Without clamping, discs at the border would average in transparent pixels. The clamped extent
  // is unbounded, hence the crop at the end.
  const ci::Image clamped = in->clampedToExtent();
  // Each requested region grows by r on all sides, as the kernel reads that far. The factor is the
  // square root of 3, the distance from black to white in RGB, so a threshold of 0.5 becomes
  // 0.866.
  auto out = kernel_->apply(
      clamped.extent(), [r](int, const cg::Rect& d) { return d.insetBy(-r, -r); },
      {clamped, float(radius), float(number("inputColorThreshold") * 1.7320508075688772)});
  if (!out) return std::nullopt;
  return out->cropped(in->extent());
}

ci::FilterAttributes HomogeneousColorBlur::attributes() const {
  ci::FilterAttributes a = ci::Filter::attributes();
  a.displayName = "Homogeneous Color Blur";
  for (auto& in : a.inputs) {
    in.identity = 0.0;
    if (in.key == "inputImage") {
      in.type = "CIAttributeTypeImage";
    } else if (in.key == "inputColorThreshold") {
      in.type = "CIAttributeTypeScalar";
      in.defaultValue = 0.2, in.min = 0.0, in.sliderMin = 0.0, in.sliderMax = 1.0;
    } else {
      // Reached by inputRadius; a further input key would get this range too unless it has its own
      // branch.
      in.type = "CIAttributeTypeScalar";
      in.defaultValue = 10.0, in.min = 1.0, in.sliderMin = 1.0, in.sliderMax = 40.0;
    }
  }
  return a;
}

}  // namespace mirvok
