#include "platform/gpu/ColorLookupFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/coreimage/Node.h"
#include "platform/coreimage/PointOps.h"
#include "platform/gpu/BitmapValues.h"
#include "platform/graphics/PixelMemory.h"

namespace gpu {
namespace {

using ci::F8;
using ci::I8;
using ci::loadF8;
using ci::splat;
using ci::storeF8;
using ci::U8;

// 0…1, NaN to 0.
F8 clamp01(F8 v) { return ci::vclamp(v, F8{}, splat(1)); }

// 0…1 to the nearest of the 256 values a byte holds.
F8 nearestByte(F8 v) {
  const F8 up = v * 255.0f + 0.5f;
#ifdef __AVX2__
  const F8 whole = (F8)_mm256_round_ps((__m256)up, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#else
  const F8 whole = __builtin_convertvector(__builtin_convertvector(up, I8), F8);
#endif
  return whole * (1.0f / 255);
}

// Eight RGBA pixels, two to a vector, to one vector per channel.
void transpose(F8 v0, F8 v1, F8 v2, F8 v3, F8& r, F8& g, F8& b, F8& a) {
  const F8 t0 = __builtin_shuffle(v0, v2, I8{0, 1, 2, 3, 8, 9, 10, 11});  // p0 | p4
  const F8 t1 = __builtin_shuffle(v0, v2, I8{4, 5, 6, 7, 12, 13, 14, 15});
  const F8 t2 = __builtin_shuffle(v1, v3, I8{0, 1, 2, 3, 8, 9, 10, 11});
  const F8 t3 = __builtin_shuffle(v1, v3, I8{4, 5, 6, 7, 12, 13, 14, 15});
  const F8 u0 = __builtin_shuffle(t0, t1, I8{0, 8, 1, 9, 4, 12, 5, 13});  // r0 r1 g0 g1 | …
  const F8 u1 = __builtin_shuffle(t0, t1, I8{2, 10, 3, 11, 6, 14, 7, 15});
  const F8 u2 = __builtin_shuffle(t2, t3, I8{0, 8, 1, 9, 4, 12, 5, 13});
  const F8 u3 = __builtin_shuffle(t2, t3, I8{2, 10, 3, 11, 6, 14, 7, 15});
  r = __builtin_shuffle(u0, u2, I8{0, 1, 8, 9, 4, 5, 12, 13});
  g = __builtin_shuffle(u0, u2, I8{2, 3, 10, 11, 6, 7, 14, 15});
  b = __builtin_shuffle(u1, u3, I8{0, 1, 8, 9, 4, 5, 12, 13});
  a = __builtin_shuffle(u1, u3, I8{2, 3, 10, 11, 6, 7, 14, 15});
}

// Eight RGBA pixels at p to one vector per channel, and back.
void deinterleave(const float* p, F8& r, F8& g, F8& b, F8& a) {
  transpose(loadF8(p), loadF8(p + 8), loadF8(p + 16), loadF8(p + 24), r, g, b, a);
}

void interleave(F8 r, F8 g, F8 b, F8 a, float* p) {
  const F8 u0 = __builtin_shuffle(r, g, I8{0, 1, 8, 9, 4, 5, 12, 13});
  const F8 u2 = __builtin_shuffle(r, g, I8{2, 3, 10, 11, 6, 7, 14, 15});
  const F8 u1 = __builtin_shuffle(b, a, I8{0, 1, 8, 9, 4, 5, 12, 13});
  const F8 u3 = __builtin_shuffle(b, a, I8{2, 3, 10, 11, 6, 7, 14, 15});
  const F8 t0 = __builtin_shuffle(u0, u1, I8{0, 2, 8, 10, 4, 6, 12, 14});
  const F8 t1 = __builtin_shuffle(u0, u1, I8{1, 3, 9, 11, 5, 7, 13, 15});
  const F8 t2 = __builtin_shuffle(u2, u3, I8{0, 2, 8, 10, 4, 6, 12, 14});
  const F8 t3 = __builtin_shuffle(u2, u3, I8{1, 3, 9, 11, 5, 7, 13, 15});
  storeF8(p, __builtin_shuffle(t0, t1, I8{0, 1, 2, 3, 8, 9, 10, 11}));
  storeF8(p + 8, __builtin_shuffle(t2, t3, I8{0, 1, 2, 3, 8, 9, 10, 11}));
  storeF8(p + 16, __builtin_shuffle(t0, t1, I8{4, 5, 6, 7, 12, 13, 14, 15}));
  storeF8(p + 24, __builtin_shuffle(t2, t3, I8{4, 5, 6, 7, 12, 13, 14, 15}));
}

// sRGB transfer functions on 0…1, within 2e-5 of the exact curves in encoded values.
// Encoding splits x into 2^e · m: 2^(e / 2.4) comes from a ten-entry table (e is -9…0 on the
// curved part), m^(1 / 2.4) from a polynomial on m in [1, 2).
[[gnu::always_inline]] inline F8 encodeSRGB(F8 v) {
  // 1.055 · 2^(e / 2.4) for e = -9…0.
  const F8 lowScales{0.0784133441f, 0.104669257f, 0.139716696f, 0.186499414f,
                     0.24894685f,   0.332304177f, 0.443572859f, 0.59209873f};
  const F8 highScales{0.790356983f, 1.055f, 1.055f, 1.055f, 1.055f, 1.055f, 1.055f, 1.055f};
  // Below 2^-9 the index runs negative: the shuffles read some entry, the line replaces it.
  const U8 bits = (U8)v;
  const I8 index = (I8)(bits >> 23) - (127 - 9);
  const F8 t = (F8)((bits & 0x007fffffu) | 0x3f800000u) - 1.0f;
  F8 q = -0.0112006729f * t + 0.0465346463f;
  q = q * t - 0.116741873f;
  q = q * t + 0.416235626f;
  const F8 scale =
      index < 8 ? __builtin_shuffle(lowScales, index) : __builtin_shuffle(highScales, index);
  const F8 curve = scale * (q * t + 1.0f) - 0.055f;
  return v <= 0.0031308f ? v * 12.92f : curve;
}

// Decoding is one polynomial on the curved part, exact at 1.
[[gnu::always_inline]] inline F8 decodeSRGB(F8 v) {
  const F8 u = v - 1.0f;
  F8 p = -0.0835427567f * u - 0.188027307f;
  p = p * u - 0.218969688f;
  p = p * u + 0.1016891f;
  p = p * u + 1.49057055f;
  p = p * u + 2.27352333f;
  p = p * u + 1.0f;
  const F8 decoded = v <= 0.04045f ? v * (1 / 12.92f) : p;
  return ci::vmin(splat(1), decoded);
}

// The table as a cube of N³ RGBA entries (alpha unused), red fastest, then green, then blue.
// Its pages are huge where the system offers them: look-ups land all over it.
struct Cube {
  int n = 0;
  std::shared_ptr<std::uint8_t[]> storage;
  float* entries() const { return reinterpret_cast<float*>(storage.get()); }
};

Cube cubeFromTable(const std::vector<float>& values, int width, int n) {
  Cube cube{n, cg::makeZeroedPixelStorage(std::size_t(n) * n * n * 4 * sizeof(float))};
  if (!cube.storage) throw std::bad_alloc();
  const int tilesPerRow = width / n;
  for (int b = 0; b < n; ++b) {
    const int tx = (b % tilesPerRow) * n, ty = (b / tilesPerRow) * n;
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        const float* p = &values[(std::size_t(ty + g) * width + tx + r) * 4];
        std::copy(p, p + 3, cube.entries() + ((std::size_t(b) * n + g) * n + r) * 4);
      }
  }
  return cube;
}

// The look-up as a point operation in the working space: unpremultiply, encode sRGB, look up
// trilinearly, mix by the intensity, round to bytes when asked, decode and premultiply again. Rows
// go in chunks of up to 64 pixels and three passes, each over independent blocks of eight: colours
// to cube cells and weights, the cell look-ups pixel by pixel, the mix back to pixels.
class Lookup {
 public:
  static constexpr int kChunk = 64;

  Lookup(std::shared_ptr<const Cube> cube, float intensity, bool roundsToBytes)
      : cube_(std::move(cube)), intensity_(intensity), roundsToBytes_(roundsToBytes) {}

  // count working pixels, a multiple of 8 and at most kChunk.
  void working(const float* s, float* d, int count) const {
    Lanes l;
    for (int i = 0; i < count; i += 8) {
      F8 r, g, b, a;
      deinterleave(s + i * 4, r, g, b, a);
      const F8 inv = a > 0.0f ? 1.0f / a : F8{};
      storeF8(l.r + i, encodeSRGB(clamp01(r * inv)));
      storeF8(l.g + i, encodeSRGB(clamp01(g * inv)));
      storeF8(l.b + i, encodeSRGB(clamp01(b * inv)));
      storeF8(l.a + i, a);
    }
    finish(l, d, count);
  }

  // count stored 8-bit sRGB pixels, as working(): their bytes are the encoded colour already.
  void stored(const ci::StoredSRGB8& source, const std::uint8_t* s, float* d, int count) const {
    const cg::PixelLayout& layout = source.layout();
    const int ai = layout.alpha;
    Lanes l;
    for (int i = 0; i < count; i += 8) {
      U8 px;
      std::memcpy(&px, s + i * 4, sizeof px);
      const auto channel = [&](int index) {
        return __builtin_convertvector((px >> (8 * index)) & 0xffu, F8);
      };
      // Alpha exactly as decoded elsewhere (a byte over 255); colour needs no such care.
      const bool opaque = ai < 0 || ci::allLanes((I8)(px >> (8 * ai) & 0xffu) == 0xff);
      const F8 a = opaque ? splat(1) : channel(ai) / 255.0f;
      if (layout.premultiplied && !opaque) {
        // Partly transparent premultiplied colour: through the working values instead.
        alignas(32) float decoded[kChunk * 4];
        source.decode(s, decoded, count);
        working(decoded, d, count);
        return;
      }
      storeF8(l.r + i, channel(layout.color[0]) * (1.0f / 255));
      storeF8(l.g + i, channel(layout.color[1]) * (1.0f / 255));
      storeF8(l.b + i, channel(layout.color[2]) * (1.0f / 255));
      storeF8(l.a + i, a);
    }
    finish(l, d, count);
  }

 private:
  // One chunk's values between the passes, a float per pixel.
  struct Lanes {
    alignas(32) float r[kChunk], g[kChunk], b[kChunk], a[kChunk];  // encoded colour, alpha
    alignas(32) float fr[kChunk], fg[kChunk], fb[kChunk];          // where in the cell
    alignas(32) std::int32_t at[kChunk];                           // the cell's first entry
    alignas(32) float looked[kChunk * 4];                          // RGBx per pixel
  };

  // From the encoded colour and alpha in l: the look-up, the mix and the working pixels in d.
  void finish(Lanes& l, float* d, int count) const {
    const int n = cube_->n;
    const float steps = float(n - 1);
    const I8 top = I8{} + (n - 2);
    for (int i = 0; i < count; i += 8) {
      const F8 pr = loadF8(l.r + i) * steps, pg = loadF8(l.g + i) * steps,
               pb = loadF8(l.b + i) * steps;
      I8 ir = __builtin_convertvector(pr, I8), ig = __builtin_convertvector(pg, I8),
         ib = __builtin_convertvector(pb, I8);
      ir = ir < top ? ir : top;
      ig = ig < top ? ig : top;
      ib = ib < top ? ib : top;
      const F8 fg = pg - __builtin_convertvector(ig, F8), fb = pb - __builtin_convertvector(ib, F8);
      storeF8(l.fr + i, pr - __builtin_convertvector(ir, F8));
      storeF8(l.fg + i, fg);
      storeF8(l.fb + i, fb);
      const I8 at = (ib * n + ig) * n + ir;
      std::memcpy(l.at + i, &at, sizeof at);
    }
    const float* lut = cube_->entries();
    const std::size_t sg = std::size_t(n) * 4, sb = std::size_t(n) * n * 4;
    for (int i = 0; i < count; i += 8) {
      // Each pair's r weights are a shuffle of one load: a vector built lane by lane goes
      // through the stack, and a load spanning several smaller stores waits for them to land.
      const F8 fr = loadF8(l.fr + i);
      const I8 pairs[4] = {I8{0, 0, 0, 0, 1, 1, 1, 1}, I8{2, 2, 2, 2, 3, 3, 3, 3},
                           I8{4, 4, 4, 4, 5, 5, 5, 5}, I8{6, 6, 6, 6, 7, 7, 7, 7}};
#pragma GCC unroll 4
      for (int k = 0; k < 8; k += 2) {
        // Per pixel, the r and r + 1 entries of the four (g, b) corners, two to a vector, mixed
        // along g and then b; then the two pixels' r mix at once.
        const auto mixed = [&](int j) {
          const float* p = lut + std::size_t(l.at[j]) * 4;
          const float fg = l.fg[j], fb = l.fb[j];
          const F8 c0 = loadF8(p), c1 = loadF8(p + sb);
          const F8 b0 = c0 + (loadF8(p + sg) - c0) * fg, b1 = c1 + (loadF8(p + sb + sg) - c1) * fg;
          return b0 + (b1 - b0) * fb;
        };
        const F8 q0 = mixed(i + k), q1 = mixed(i + k + 1);
        const F8 lo = __builtin_shuffle(q0, q1, I8{0, 1, 2, 3, 8, 9, 10, 11});
        const F8 hi = __builtin_shuffle(q0, q1, I8{4, 5, 6, 7, 12, 13, 14, 15});
        storeF8(l.looked + (i + k) * 4, lo + (hi - lo) * __builtin_shuffle(fr, pairs[k / 2]));
      }
    }
    const float t = intensity_;
    const F8 zero{};
    const auto decoded = [rounds = roundsToBytes_](F8 v) {
      return decodeSRGB(rounds ? nearestByte(clamp01(v)) : clamp01(v));
    };
    for (int i = 0; i < count; i += 8) {
      F8 lr, lg, lb, unused;
      deinterleave(l.looked + i * 4, lr, lg, lb, unused);
      const F8 r = loadF8(l.r + i), g = loadF8(l.g + i), b = loadF8(l.b + i);
      const F8 alpha = loadF8(l.a + i);
      if (ci::allLanes(alpha == 1.0f)) {  // opaque: nothing to scale or clear
        interleave(decoded(r + (lr - r) * t), decoded(g + (lg - g) * t), decoded(b + (lb - b) * t),
                   alpha, d + i * 4);
        continue;
      }
      const F8 a = roundsToBytes_ ? nearestByte(clamp01(alpha)) : alpha;
      const I8 valid = a > 0.0f;
      interleave(valid ? decoded(r + (lr - r) * t) * a : zero,
                 valid ? decoded(g + (lg - g) * t) * a : zero,
                 valid ? decoded(b + (lb - b) * t) * a : zero, valid ? a : zero, d + i * 4);
    }
  }

  std::shared_ptr<const Cube> cube_;
  float intensity_;
  bool roundsToBytes_;
};

// Runs chunk(x, count) over a row of w pixels in chunks of whole blocks of eight, then
// tail(x, count) on the fewer than eight left, which the caller pads to a block.
template <class Chunk, class Tail>
void forChunks(int w, Chunk chunk, Tail tail) {
  const int whole = w & ~7;
  for (int x = 0; x < whole; x += Lookup::kChunk) chunk(x, std::min(Lookup::kChunk, whole - x));
  if (whole < w) tail(whole, w - whole);
}

class ColorLookupNode final : public ci::Node {
 public:
  ColorLookupNode(ci::NodePtr in, Lookup lookup)
      : Node(in->extent(), {in}), lookup_(std::move(lookup)) {}

  void render(const ci::Buf& out, const ci::Buf* in) const override {
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      const float* s = in[0].at(out.rect.x, y);
      float* d = out.row(y);
      forChunks(
          out.rect.w, [&](int x, int count) { lookup_.working(s + x * 4, d + x * 4, count); },
          [&](int x, int count) {
            float tail[32] = {};
            const std::size_t bytes = std::size_t(count) * 4 * sizeof(float);
            std::memcpy(tail, s + x * 4, bytes);
            lookup_.working(tail, tail, 8);
            std::memcpy(d + x * 4, tail, bytes);
          });
    }
  }

 private:
  Lookup lookup_;
};

// The look-up straight from a stored 8-bit sRGB picture (or 4:2:0 planes as their bytes), which
// it reads itself.
class StoredColorLookupNode final : public ci::Node {
 public:
  StoredColorLookupNode(const ci::NodePtr& in, ci::StoredSRGB8 source, Lookup lookup)
      : Node(in->extent(), {}), source_(std::move(source)), lookup_(std::move(lookup)) {}

  void render(const ci::Buf& out, const ci::Buf*) const override {
    // Rows of a frame lie far apart, so each is fetched a few rows ahead.
    constexpr int kRowsAhead = 3;
    alignas(32) std::uint8_t scratch[Lookup::kChunk * 4];
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      if (y + kRowsAhead < out.rect.maxY())
        source_.prefetch(out.rect.x, y + kRowsAhead, out.rect.w);
      float* d = out.row(y);
      const auto pixels = [&](int x, int count) {
        return source_.pixels(out.rect.x + x, y, count, scratch);
      };
      forChunks(
          out.rect.w,
          [&](int x, int count) { lookup_.stored(source_, pixels(x, count), d + x * 4, count); },
          [&](int x, int count) {
            alignas(32) std::uint8_t tail[32] = {};
            float looked[32];
            std::memcpy(tail, pixels(x, count), std::size_t(count) * 4);
            lookup_.stored(source_, tail, looked, 8);
            std::memcpy(d + x * 4, looked, std::size_t(count) * 4 * sizeof(float));
          });
    }
  }

 private:
  ci::StoredSRGB8 source_;
  Lookup lookup_;
};

// Cubes of recently used table pictures, so a look applied again does not convert its table
// again. Entries die with their picture.
std::shared_ptr<const Cube> cubeOf(const cg::ImageRef& picture, bool opaque, int n) {
  struct Entry {
    std::weak_ptr<const cg::Image> picture;
    const cg::Image* raw;
    bool opaque;
    std::shared_ptr<const Cube> cube;
  };
  static std::mutex mutex;
  static std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Entry& e : entries)
      if (e.raw == picture.get() && e.opaque == opaque && !e.picture.expired()) return e.cube;
  }
  const std::vector<float> values = storedValues(*picture, opaque);
  auto cube = std::make_shared<const Cube>(cubeFromTable(values, int(picture->width()), n));
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(entries, [](const Entry& e) { return e.picture.expired(); });
  if (entries.size() >= 16) entries.erase(entries.begin());
  entries.push_back({picture, picture.get(), opaque, cube});
  return cube;
}

}  // namespace

int ColorLookupFilter::dimensionForTableSize(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  auto cubeRoot = [](long long v) -> int {
    int r = int(std::lround(std::cbrt(double(v))));
    return (long long)r * r * r == v ? r : 0;
  };
  if (width == height) {
    const int n = cubeRoot((long long)width * height);
    return n >= 2 && width % n == 0 ? n : 0;
  }
  if (height > 1 && width == (long long)height * height) return height;
  if (width > 1 && height == (long long)width * width) return width;
  return 0;
}

std::optional<Image> ColorLookupFilter::outputImage() const {
  if (!inputImage || !inputColorLookupTable) return std::nullopt;
  const Image& table = *inputColorLookupTable;
  if (!table.bitmap()) return std::nullopt;  // tables are bundle pictures
  const int w = int(table.bitmap()->width()), h = int(table.bitmap()->height());
  if (dimensionForTableSize(w, h) == 0) return std::nullopt;
  // A strip is the square layout with N tiles, or one tile, a row.
  auto cube = cubeOf(table.bitmap(), table.alphaType() == AlphaType::alphaIsOne,
                     dimensionForTableSize(w, h));
  const ci::Image& src = inputImage->recipe();
  if (src.isEmpty()) return Image(src, nullptr, AlphaType::nonPremultiplied);
  Lookup lookup(std::move(cube), intensity, roundsToBytes);
  ci::NodePtr node;
  if (auto stored = ci::StoredSRGB8::of(src.node()))
    node = std::make_shared<StoredColorLookupNode>(src.node(), std::move(*stored), std::move(lookup));
  else
    node = std::make_shared<ColorLookupNode>(src.node(), std::move(lookup));
  ci::Image out(std::move(node), src.sampling());
  return Image(out, nullptr, AlphaType::nonPremultiplied);
}

}  // namespace gpu
