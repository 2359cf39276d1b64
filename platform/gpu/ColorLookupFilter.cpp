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

// The table as a cube of N³ RGB entries, red fastest, then green, then blue.
struct Cube {
  int n = 0;
  std::vector<float> rgb;  // N³ × 3
};

Cube cubeFromTable(const std::vector<float>& values, int width, int n) {
  Cube cube{n, std::vector<float>(std::size_t(n) * n * n * 3)};
  const int tilesPerRow = width / n;
  for (int b = 0; b < n; ++b) {
    const int tx = (b % tilesPerRow) * n, ty = (b / tilesPerRow) * n;
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        const float* p = &values[(std::size_t(ty + g) * width + tx + r) * 4];
        float* d = &cube.rgb[((std::size_t(b) * n + g) * n + r) * 3];
        d[0] = p[0], d[1] = p[1], d[2] = p[2];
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
    const float* lut = cube_->rgb.data();
    const std::size_t sg = std::size_t(n) * 3, sb = std::size_t(n) * n * 3;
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
        float c[3], pos[3];
        int i0[3];
        float f[3];
        for (int k = 0; k < 3; ++k) {
          c[k] = tt.encode(std::clamp(s[k] * inv, 0.0f, 1.0f));
          pos[k] = c[k] * steps;
          i0[k] = std::min(int(pos[k]), n - 2);
          f[k] = pos[k] - float(i0[k]);
        }
        const float* p000 = lut + i0[2] * sb + i0[1] * sg + std::size_t(i0[0]) * 3;
        const float* p001 = p000 + sb;
        for (int k = 0; k < 3; ++k) {
          const float c00 = p000[k] + (p000[k + 3] - p000[k]) * f[0];
          const float c10 = p000[sg + k] + (p000[sg + k + 3] - p000[sg + k]) * f[0];
          const float c01 = p001[k] + (p001[k + 3] - p001[k]) * f[0];
          const float c11 = p001[sg + k] + (p001[sg + k + 3] - p001[sg + k]) * f[0];
          const float c0 = c00 + (c10 - c00) * f[1];
          const float c1 = c01 + (c11 - c01) * f[1];
          const float looked = c0 + (c1 - c0) * f[2];
          const float mixed = c[k] + (looked - c[k]) * intensity_;
          d[k] = tt.decode(std::clamp(mixed, 0.0f, 1.0f)) * a;
        }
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
