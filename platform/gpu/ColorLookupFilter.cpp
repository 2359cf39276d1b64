#include "platform/gpu/ColorLookupFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/coreimage/Node.h"
#include "platform/gpu/BitmapValues.h"
#include "platform/gpu/TransferTables.h"

namespace gpu {
namespace {

// Four floats, one SSE register: a cube entry or one pixel.
typedef float V4 __attribute__((vector_size(16)));

// The table as a cube of N³ RGBA entries (alpha unused), red fastest, then green, then blue.
struct Cube {
  int n = 0;
  std::vector<V4> entries;
};

Cube cubeFromTable(const std::vector<float>& values, int width, int n) {
  Cube cube{n, std::vector<V4>(std::size_t(n) * n * n)};
  const int tilesPerRow = width / n;
  for (int b = 0; b < n; ++b) {
    const int tx = (b % tilesPerRow) * n, ty = (b / tilesPerRow) * n;
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        const float* p = &values[(std::size_t(ty + g) * width + tx + r) * 4];
        cube.entries[(std::size_t(b) * n + g) * n + r] = V4{p[0], p[1], p[2], 0};
      }
  }
  return cube;
}

// The look-up as a point operation in the working space: unpremultiply, encode sRGB, look up
// trilinearly, mix by the intensity, decode and premultiply again.
class ColorLookupNode final : public ci::Node {
 public:
  ColorLookupNode(ci::NodePtr in, std::shared_ptr<const Cube> cube, float intensity)
      : Node(in->extent(), {in}), cube_(std::move(cube)), intensity_(intensity) {}

  void render(const ci::Buf& out, const ci::Buf* in) const override {
    const TransferTables& tt = TransferTables::shared();
    const int n = cube_->n;
    const float steps = float(n - 1);
    const V4* lut = cube_->entries.data();
    const std::size_t sg = std::size_t(n), sb = std::size_t(n) * n;
    const float t = intensity_;
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      const float* s = in[0].at(out.rect.x, y);
      float* d = out.row(y);
      for (int x = 0; x < out.rect.w; ++x, s += 4, d += 4) {
        const float a = s[3];
        if (!(a > 0)) {
          d[0] = d[1] = d[2] = d[3] = 0;
          continue;
        }
        const float inv = 1.0f / a;
        const float cr = tt.encode(std::clamp(s[0] * inv, 0.0f, 1.0f));
        const float cg = tt.encode(std::clamp(s[1] * inv, 0.0f, 1.0f));
        const float cb = tt.encode(std::clamp(s[2] * inv, 0.0f, 1.0f));
        const float pr = cr * steps, pg = cg * steps, pb = cb * steps;
        const int ir = std::min(int(pr), n - 2), ig = std::min(int(pg), n - 2),
                  ib = std::min(int(pb), n - 2);
        const float fr = pr - float(ir), fg = pg - float(ig), fb = pb - float(ib);
        const V4* p0 = lut + std::size_t(ib) * sb + std::size_t(ig) * sg + std::size_t(ir);
        const V4* p1 = p0 + sb;
        const V4 c00 = p0[0] + (p0[1] - p0[0]) * fr;
        const V4 c10 = p0[sg] + (p0[sg + 1] - p0[sg]) * fr;
        const V4 c01 = p1[0] + (p1[1] - p1[0]) * fr;
        const V4 c11 = p1[sg] + (p1[sg + 1] - p1[sg]) * fr;
        const V4 c0 = c00 + (c10 - c00) * fg;
        const V4 c1 = c01 + (c11 - c01) * fg;
        const V4 looked = c0 + (c1 - c0) * fb;
        const V4 src{cr, cg, cb, 0};
        const V4 mixed = src + (looked - src) * t;
        d[0] = tt.decode(std::clamp(mixed[0], 0.0f, 1.0f)) * a;
        d[1] = tt.decode(std::clamp(mixed[1], 0.0f, 1.0f)) * a;
        d[2] = tt.decode(std::clamp(mixed[2], 0.0f, 1.0f)) * a;
        d[3] = a;
      }
    }
  }

 private:
  std::shared_ptr<const Cube> cube_;
  float intensity_;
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
  if (height > 1 && width == height * height) return height;
  if (width > 1 && height == width * width) return width;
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
  ci::Image out(std::make_shared<ColorLookupNode>(src.node(), std::move(cube), intensity),
                src.sampling());
  return Image(out, nullptr, AlphaType::nonPremultiplied);
}

}  // namespace gpu
