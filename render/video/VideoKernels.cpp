// The video kernels. Each leaves its input unchanged at zero strength (or opacity); pixels are
// premultiplied, positions are working-space pixel centres (x + 0.5, y + 0.5).
//
// - "healthEcho" (image, a, b): (a, b, input red, 1); the self-test's probe of the kernel path.
// - "chromaticAberration" (image, size, falloff, blur): with u the position relative to the
//   centre over half the size and w = clamp((|u| − falloff) / (1 − falloff), 0, 1), red is read
//   w × blur pixels outwards and blue as far inwards, along the direction from the centre.
// - "exposureFlicker" (image, s, top, bottom, even, minY, height): colour × max(1 + o, 0) with
//   o = (1 − even) × mix(bottom, top, v) + even × (top + bottom) / 2, v the height in the frame
//   (0 at minY, 1 at minY + height); off for s ≤ 0.
// - "screenOverlay" (frame, clip, k, blackPoint, q, tune, floor): the clip with its black point
//   taken out (c − bp) / max(1 − bp, floor), moved towards its luma by q, times k × tune.z,
//   raised to tune.w, then screened over the frame: f + o − f·o·(tune.x + tune.y).
// - "handheldDVRowComb" (current, lagging, amount, rowSize): every second band of rowSize rows
//   is mix(current, lagging, amount).
// - "interlaceComb" / "interlaceCombVertical" (current, previous, lineSize, s): every second band
//   of lineSize rows (columns) is mix(current, previous, s).
// - "vhsSignal" (image, s, seedFraction): each row moves by s × (h − 0.5) × 2 pixels (h a hash
//   of the row and the seed), its chroma is read 2 s pixels further left, plus a luma noise of
//   ±0.04 s; reads at most 3 pixels to either side.
// - "oldCamcorder" (image, s, seedFraction, rowSize, blockSize, fringe): red read f = fringe × s
//   pixels left and blue f right, green softened over ±f, and a noise of ±0.03 s per block of
//   blockSize pixels and per band of rowSize rows.
// - "rainbowBanding" (image, s, seconds, period, thickness, shift, wavelength, chroma, (minX,
//   maxX)): bands of `thickness` rows every `period` rows roll upwards by half a period a
//   second; inside a band (weight sin(π·p) over the band) the row moves by shift × weight × s
//   pixels and a rainbow whose hue runs once every `wavelength` pixels from minX is added at
//   0.25 × weight × s, its colour scaled by `chroma` (0: a grey band).
// - "dvDetails" (image, intensity, radius): unsharp edges, x + intensity (x − m), m the mean of
//   8 samples on a circle of `radius`, clamped to 0…alpha.
// - "dvDropout" (image, size, n, rect[60], param[60]): each live rect (x, y, w, alpha) with
//   param (h, tilt) is a band w × h from (x, y), turned by tilt about its centre, in which the
//   pixel goes towards a light grey by min(5 alpha, 1).
// - "compressionMacroblock" (image, size, strength, block, smear): mix(x, b, 0.7 s') with b the
//   colour at the centre of the pixel's block, then colours quantised to mix(64, 8, s') levels;
//   s' = clamp(s, 0, 1).
// - "filmNoise" (image, scratches, scratchDarkness, grain, seed, seconds, unit, flicker): grain
//   of ±grain per cell of `unit` pixels, a frame-wide brightness of ±0.05 × flicker by frame,
//   and dark vertical scratches (× (1 − scratchDarkness)) in a share 0.02 × scratches of the
//   columns of 2 units.
// - "dustParticles" (image, picture, opacity, offset, 1/S, side, dark): the picture laid from
//   `offset`, `side` picture pixels over S frame pixels, averaged over each pixel's footprint;
//   its alpha times its luma (light) or
//   one minus its luma (dark) screens the frame towards white (light) or darkens it (dark).
#include "render/video/VideoKernels.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/coreimage/Kernel.h"

namespace mirvok {
namespace {

using T = ci::KernelArgType;

float fract(float v) { return v - std::floor(v); }
float hash(float v) { return fract(std::sin(v) * 43758.547f); }
float hash2(float a, float b) { return hash(a * 12.9898f + b * 78.233f); }
float luma(const float* p) { return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]; }
float mixf(float a, float b, float t) { return a + (b - a) * t; }

template <class F>
void forEach(const ci::KernelTile& t, F f) {
  for (int j = 0; j < t.h; ++j) {
    float* out = t.out + j * t.stride;
    for (int i = 0; i < t.w; ++i, out += 4) f(t.x + i, t.y + j, out);
  }
}

void copyPixel(const ci::KernelSampler& s, int x, int y, float* out) { s.read(x, y, out); }

void healthEcho(const ci::KernelTile& t) {
  const float a = t.args[0], b = t.args[4];
  float p[4];
  forEach(t, [&](int x, int y, float* out) {
    t.samplers[0].read(x, y, p);
    out[0] = a, out[1] = b, out[2] = p[0], out[3] = 1;
  });
}

void chromaticAberration(const ci::KernelTile& t) {
  const float w = t.args[0], h = t.args[1], falloff = t.args[4], blur = t.args[8];
  const ci::KernelSampler& src = t.samplers[0];
  float s[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(src, x, y, out);
    if (!(blur > 0) || !(w > 0) || !(h > 0)) return;
    const float dx = x + 0.5f, dy = y + 0.5f;
    const float ux = (dx / w - 0.5f) * 2, uy = (dy / h - 0.5f) * 2;
    const float r = std::sqrt(ux * ux + uy * uy);
    if (!(r > 0)) return;
    const float weight = std::clamp((r - falloff) / std::max(1 - falloff, 1e-4f), 0.0f, 1.0f);
    const float ox = ux / r * weight * blur, oy = uy / r * weight * blur;
    src.sample(dx + ox, dy + oy, s);
    out[0] = s[0];
    src.sample(dx - ox, dy - oy, s);
    out[2] = s[2];
  });
}

void exposureFlicker(const ci::KernelTile& t) {
  const float s = t.args[0], top = t.args[4], bottom = t.args[8], even = t.args[12];
  const float minY = t.args[16], height = t.args[20];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(t.samplers[0], x, y, out);
    if (!(s > 0)) return;
    const float v = height > 0 ? std::clamp((y + 0.5f - minY) / height, 0.0f, 1.0f) : 0.5f;
    const float o = (1 - even) * mixf(bottom, top, v) + even * (top + bottom) / 2;
    const float gain = std::max(1 + o, 0.0f);
    for (int c = 0; c < 3; ++c) out[c] *= gain;
  });
}

void screenOverlay(const ci::KernelTile& t) {
  const float k = t.args[0];
  const float bp[3] = {t.args[4], t.args[5], t.args[6]};
  const float q = t.args[8];
  const float mixWeight = t.args[12] + t.args[13], gain = t.args[14], gamma = t.args[15];
  const float floorValue = t.args[16];
  float c[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(t.samplers[0], x, y, out);
    if (!(k > 0)) return;
    t.samplers[1].read(x, y, c);
    const float a = c[3] > 0 ? c[3] : 1;
    float v[3];
    for (int i = 0; i < 3; ++i)
      v[i] = std::max(c[i] / a - bp[i], 0.0f) / std::max(1 - bp[i], floorValue);
    const float l = luma(v);
    for (int i = 0; i < 3; ++i) {
      float o = std::clamp(mixf(v[i], l, q) * k * gain, 0.0f, 1.0f);
      o = std::pow(o, gamma) * out[3];
      out[i] = out[i] + o - out[i] * o * mixWeight;
    }
  });
}

// Every second band of `band` rows (columns when `vertical`) mixes in the second image.
void combBands(const ci::KernelTile& t, float band, float amount, bool vertical) {
  band = std::max(band, 1.0f);
  float p[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(t.samplers[0], x, y, out);
    if (!(amount > 0)) return;
    const long index = static_cast<long>(std::floor((vertical ? x : y) / band));
    if ((index & 1) == 0) return;
    t.samplers[1].read(x, y, p);
    for (int c = 0; c < 4; ++c) out[c] = mixf(out[c], p[c], amount);
  });
}

void handheldDVRowComb(const ci::KernelTile& t) { combBands(t, t.args[4], t.args[0], false); }
void interlaceComb(const ci::KernelTile& t) { combBands(t, t.args[0], t.args[4], false); }
void interlaceCombVertical(const ci::KernelTile& t) { combBands(t, t.args[0], t.args[4], true); }

void vhsSignal(const ci::KernelTile& t) {
  const float s = std::clamp(t.args[0], 0.0f, 1.0f), seed = t.args[4];
  const ci::KernelSampler& src = t.samplers[0];
  float p[4], q[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(src, x, y, out);
    if (!(s > 0)) return;
    const float dy = y + 0.5f;
    const float shift = s * (hash2(float(y), seed * 91.7f) - 0.5f) * 2;
    src.sample(x + 0.5f + shift, dy, p);
    src.sample(x + 0.5f + shift - 2 * s, dy, q);
    const float yp = luma(p), yq = luma(q);
    const float noise = 0.04f * s * (hash2(x + seed * 37.1f, float(y)) - 0.5f) * 2 * p[3];
    for (int c = 0; c < 3; ++c) out[c] = yp + (q[c] - yq) + noise;
    out[3] = p[3];
  });
}

void oldCamcorder(const ci::KernelTile& t) {
  const float s = std::clamp(t.args[0], 0.0f, 1.0f), seed = t.args[4];
  const float rowSize = std::max(t.args[8], 1.0f), block = std::max(t.args[12], 1.0f);
  const float f = t.args[16] * s;
  const ci::KernelSampler& src = t.samplers[0];
  float l[4], r[4], m[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(src, x, y, out);
    if (!(s > 0)) return;
    const float cx = x + 0.5f, cy = y + 0.5f;
    src.sample(cx - f, cy, l);
    src.sample(cx + f, cy, r);
    src.sample(cx, cy, m);
    const float noise = 0.03f * s * out[3] *
                        (hash2(std::floor(x / block) + seed * 17.3f, std::floor(y / block)) +
                         hash2(seed * 5.1f, std::floor(y / rowSize)) - 1);
    out[0] = l[0] + noise;
    out[1] = (l[1] + 2 * m[1] + r[1]) / 4 + noise;
    out[2] = r[2] + noise;
  });
}

void hueColor(float h, float rgb[3]) {
  for (int c = 0; c < 3; ++c) {
    const float k = fract(h + 1.0f - c / 3.0f) * 6;
    rgb[c] = std::clamp(std::abs(k - 3) - 1, 0.0f, 1.0f);
  }
}

void rainbowBanding(const ci::KernelTile& t) {
  const float s = std::clamp(t.args[0], 0.0f, 1.0f), seconds = t.args[4];
  const float period = std::max(t.args[8], 1.0f), thickness = std::max(t.args[12], 1.0f);
  const float shift = t.args[16], wavelength = std::max(t.args[20], 1.0f);
  const float chroma = std::clamp(t.args[24], 0.0f, 1.0f), minX = t.args[28];
  const ci::KernelSampler& src = t.samplers[0];
  float rgb[3];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(src, x, y, out);
    if (!(s > 0)) return;
    const float pos = fract((y + 0.5f - seconds * period * 0.5f) / period) * period;
    if (pos >= thickness) return;
    const float weight = std::sin(std::numbers::pi_v<float> * pos / thickness);
    src.sample(x + 0.5f + shift * weight * s, y + 0.5f, out);
    hueColor(fract((x + 0.5f - minX) / wavelength + seconds * 0.1f), rgb);
    const float add = 0.25f * weight * s * out[3];
    for (int c = 0; c < 3; ++c) out[c] += add * mixf(0.5f, rgb[c], chroma);
  });
}

void dvDetails(const ci::KernelTile& t) {
  const float intensity = t.args[0], radius = t.args[4];
  const ci::KernelSampler& src = t.samplers[0];
  float s[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(src, x, y, out);
    if (intensity == 0 || !(radius > 0)) return;
    float mean[3] = {0, 0, 0};
    for (int k = 0; k < 8; ++k) {
      const float a = k * std::numbers::pi_v<float> / 4;
      src.sample(x + 0.5f + radius * std::cos(a), y + 0.5f + radius * std::sin(a), s);
      for (int c = 0; c < 3; ++c) mean[c] += s[c] / 8;
    }
    for (int c = 0; c < 3; ++c)
      out[c] = std::clamp(out[c] + intensity * (out[c] - mean[c]), 0.0f, out[3]);
  });
}

void dvDropout(const ci::KernelTile& t) {
  const int n = std::clamp(static_cast<int>(t.args[4]), 0, 60);
  const float* rects = t.args + 8;
  const float* params = rects + 60 * 4;
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(t.samplers[0], x, y, out);
    const float px = x + 0.5f, py = y + 0.5f;
    for (int i = 0; i < n; ++i) {
      const float* r = rects + i * 4;
      const float h = params[i * 4], tilt = params[i * 4 + 1];
      const float cx = r[0] + r[2] / 2, cy = r[1] + h / 2;
      const float c = std::cos(-tilt), sn = std::sin(-tilt);
      const float lx = (px - cx) * c - (py - cy) * sn, ly = (px - cx) * sn + (py - cy) * c;
      if (std::abs(lx) > r[2] / 2 || std::abs(ly) > h / 2) continue;
      const float w = std::min(5 * r[3], 1.0f);
      for (int k = 0; k < 3; ++k) out[k] = mixf(out[k], 0.85f * out[3], w);
    }
  });
}

void compressionMacroblock(const ci::KernelTile& t) {
  const float s = std::clamp(t.args[4], 0.0f, 1.0f), block = std::max(t.args[8], 1.0f);
  const ci::KernelSampler& src = t.samplers[0];
  const float levels = mixf(64, 8, s);
  float b[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(src, x, y, out);
    if (!(s > 0)) return;
    src.sample((std::floor(x / block) + 0.5f) * block, (std::floor(y / block) + 0.5f) * block, b);
    for (int c = 0; c < 4; ++c) out[c] = mixf(out[c], b[c], 0.7f * s);
    for (int c = 0; c < 3; ++c) out[c] = std::round(out[c] * levels) / levels;
  });
}

void filmNoise(const ci::KernelTile& t) {
  const float scratches = t.args[0], darkness = t.args[4], grain = t.args[8];
  const float seed = t.args[12], seconds = t.args[16], unit = std::max(t.args[20], 1e-3f);
  const float flicker = t.args[24];
  const float frame = std::floor(seconds * 24);
  const float gain = 1 + (hash2(frame, seed * 1e-3f) - 0.5f) * 2 * 0.05f * flicker;
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(t.samplers[0], x, y, out);
    if (!(grain > 0) && !(scratches > 0)) return;
    const float cell = hash2(std::floor(x / unit) + seed * 1e-3f, std::floor(y / unit) + frame);
    const float column = hash2(std::floor(x / (2 * unit)), frame + seed * 1e-3f);
    const float scratch = column < 0.02f * scratches ? 1 - darkness : 1.0f;
    for (int c = 0; c < 3; ++c)
      out[c] = std::max((out[c] * gain + (cell - 0.5f) * 2 * grain * out[3]) * scratch, 0.0f);
  });
}

void dustParticles(const ci::KernelTile& t) {
  const float opacity = t.args[0], ox = t.args[4], oy = t.args[5], invS = t.args[8];
  const float side = t.args[12];
  const bool dark = t.args[16] > 0.5f;
  const float scale = invS * side;
  const int n = std::clamp(static_cast<int>(std::ceil(scale / 2)), 1, 4);
  float p[4];
  forEach(t, [&](int x, int y, float* out) {
    copyPixel(t.samplers[0], x, y, out);
    if (!(opacity > 0)) return;
    // The mean over the pixel's footprint in the picture, up to 4 × 4 samples.
    float sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        t.samplers[1].sample((x + (i + 0.5f) / n - ox) * scale, (y + (j + 0.5f) / n - oy) * scale, p);
        for (int c = 0; c < 4; ++c) sum[c] += p[c] / float(n * n);
      }
    for (int c = 0; c < 4; ++c) p[c] = sum[c];
    if (!(p[3] > 0)) return;
    const float l = luma(p) / p[3];
    const float a = std::clamp(p[3] * (dark ? 1 - l : l) * opacity, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) out[c] = dark ? out[c] * (1 - a) : out[c] + (out[3] - out[c]) * a;
  });
}

}  // namespace

void registerVideoKernels() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = ci::KernelRegistry;
    const T F = T::Float;
    R::registerKernel("healthEcho", {T::Image, F, F}, healthEcho);
    R::registerKernel("chromaticAberration", {T::Image, T::Vec2, F, F}, chromaticAberration);
    R::registerKernel("exposureFlicker", {T::Image, F, F, F, F, F, F}, exposureFlicker);
    R::registerKernel("screenOverlay", {T::Image, T::Image, F, T::Vec3, F, T::Vec4, F},
                      screenOverlay);
    R::registerKernel("handheldDVRowComb", {T::Image, T::Image, F, F}, handheldDVRowComb);
    R::registerKernel("interlaceComb", {T::Image, T::Image, F, F}, interlaceComb);
    R::registerKernel("interlaceCombVertical", {T::Image, T::Image, F, F}, interlaceCombVertical);
    R::registerKernel("vhsSignal", {T::Image, F, F}, vhsSignal);
    R::registerKernel("oldCamcorder", {T::Image, F, F, F, F, F}, oldCamcorder);
    R::registerKernel("rainbowBanding", {T::Image, F, F, F, F, F, F, F, T::Vec2}, rainbowBanding);
    R::registerKernel("dvDetails", {T::Image, F, F}, dvDetails);
    std::vector<T> dropout{T::Image, T::Vec2, F};
    dropout.insert(dropout.end(), 120, T::Vec4);
    R::registerKernel("dvDropout", dropout, dvDropout);
    R::registerKernel("compressionMacroblock", {T::Image, T::Vec2, F, F, F},
                      compressionMacroblock);
    R::registerKernel("filmNoise", {T::Image, F, F, F, F, F, F, F}, filmNoise);
    R::registerKernel("dustParticles", {T::Image, T::Image, F, T::Vec2, F, F, F}, dustParticles);
  });
}

}  // namespace mirvok
