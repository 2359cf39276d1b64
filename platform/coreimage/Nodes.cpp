#include "platform/coreimage/Nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Pixels.h"
#include "platform/coreimage/PointOps.h"
#include "platform/coreimage/YCbCrNode.h"
#include "platform/graphics/PixelBuffer.h"

namespace ci {

namespace {

class EmptyNode final : public Node {
 public:
  EmptyNode() : Node(cg::Rect::null(), {}) {}
  void render(const Buf& out, const Buf*) const override { out.fill(0); }
};

class RowNode final : public Node {
 public:
  RowNode(std::vector<NodePtr> inputs, RowFn fn, std::vector<float> params, const cg::Rect& extent)
      : Node(extent, std::move(inputs)), op_{fn, std::move(params)} {}
  const PointOp& op() const { return op_; }
  void render(const Buf& out, const Buf* in) const override {
    Row r{};
    r.n = out.rect.w;
    r.x = out.rect.x;
    r.p = op_.params.data();
    const int k = static_cast<int>(inputs().size());
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      r.out = out.row(y);
      r.y = y;
      for (int i = 0; i < k; ++i) r.in[i] = in[i].at(out.rect.x, y);
      op_.fn(r);
    }
  }

 private:
  PointOp op_;
};

class ConstantNode final : public Node {
 public:
  explicit ConstantNode(const std::array<float, 4>& c) : Node(cg::Rect::infinite(), {}), c_(c) {}
  void render(const Buf& out, const Buf*) const override {
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      float* p = out.row(y);
      for (int x = 0; x < out.rect.w; ++x)
        p[4 * x] = c_[0], p[4 * x + 1] = c_[1], p[4 * x + 2] = c_[2], p[4 * x + 3] = c_[3];
    }
  }

 private:
  std::array<float, 4> c_;
};

class BitmapNode final : public Node {
 public:
  BitmapNode(cg::ImageRef image, Encoding enc)
      : Node(cg::Rect(0, 0, double(image->width()), double(image->height())), {}),
        image_(std::move(image)),
        layout_(image_->layout()),
        enc_(std::move(enc)) {}
  void render(const Buf& out, const Buf*) const override {
    const std::size_t bytes =
        static_cast<std::size_t>(out.rect.w) * image_->format().bytesPerPixel();
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      const std::uint8_t* src = at(out.rect.x, y);
      if (y + 1 < out.rect.maxY()) prefetchRow(src + rowAbove(), bytes);
      decodeRow(layout_, src, enc_, out.row(y), out.rect.w);
    }
  }

  bool storesSRGB8() const {
    return enc_.kind == Encoding::Kind::SRGB && layout_.type == cg::PixelLayout::Type::U8 &&
           layout_.channels == 4 && layout_.colorComponents == 3;
  }
  const cg::PixelLayout& layout() const { return layout_; }
  const Encoding& encoding() const { return enc_; }
  // Pixels without alpha decode with alpha 1.
  bool opaque() const override { return layout_.alpha < 0 && layout_.colorComponents > 0; }
  // Rows are stored top first; y counts from the bottom.
  const std::uint8_t* at(int x, int y) const {
    return image_->row(image_->height() - 1 - static_cast<std::size_t>(y)) +
           static_cast<std::size_t>(x) * image_->format().bytesPerPixel();
  }
  std::ptrdiff_t rowAbove() const { return -static_cast<std::ptrdiff_t>(image_->bytesPerRow()); }

 private:
  cg::ImageRef image_;
  cg::PixelLayout layout_;
  Encoding enc_;
};

// One grey byte a pixel, opaque: each decodes to (v, v, v, 1), v the byte over 255.
class GreyLevelsNode final : public Node {
 public:
  GreyLevelsNode(std::shared_ptr<const std::vector<std::uint8_t>> levels, int width, int height)
      : Node(cg::Rect(0, 0, width, height), {}),
        levels_(std::move(levels)),
        w_(width),
        h_(height) {}
  void render(const Buf& out, const Buf*) const override {
    using Bytes = std::uint8_t __attribute__((vector_size(8)));
    const auto& unit = unit8();
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      const std::uint8_t* src = at(out.rect.x, y);
      float* o = out.row(y);
      int x = 0;
      // Eight at a time.
      for (; x + 8 <= out.rect.w; x += 8, o += 32) {
        Bytes b;
        std::memcpy(&b, src + x, sizeof b);
        alignas(32) float v[8];
        storeF8(v, unitOf(__builtin_convertvector(b, F8)));
        for (int k = 0; k < 8; ++k) storeF4(o + 4 * k, F4{v[k], v[k], v[k], 1.0f});
      }
      for (; x < out.rect.w; ++x, o += 4) o[0] = o[1] = o[2] = unit[src[x]], o[3] = 1;
    }
  }

  bool opaque() const override { return true; }
  const std::shared_ptr<const std::vector<std::uint8_t>>& levels() const { return levels_; }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  // Pixel (x, y) inside the extent; y counts from the bottom.
  const std::uint8_t* at(int x, int y) const {
    return levels_->data() + static_cast<std::size_t>(h_ - 1 - y) * w_ + x;
  }
  std::shared_ptr<const std::vector<std::uint8_t>> levels_;
  int w_, h_;
};

class TransformNode final : public Node {
 public:
  TransformNode(NodePtr in, const cg::AffineTransform& t, Sampling s)
      : Node(t.apply(in->extent()), {in}), inv_(t.inverted()), s_(s) {}
  IRect regionOfInterest(int, const IRect& out) const override {
    const cg::Rect r = inv_.apply(out.toRect());
    return IRect::fromRect(r).outset(1, 1);
  }
  void render(const Buf& out, const Buf* in) const override {
    const Buf& src = in[0];
    const bool linear = s_ == Sampling::Linear;
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      float* o = out.row(y);
      const double cy = y + 0.5;
      double sx = inv_.a * (out.rect.x + 0.5) + inv_.c * cy + inv_.tx;
      double sy = inv_.b * (out.rect.x + 0.5) + inv_.d * cy + inv_.ty;
      for (int x = 0; x < out.rect.w; ++x, o += 4, sx += inv_.a, sy += inv_.b) {
        if (linear) {
          // sampleBuf's arithmetic when all four neighbours are inside: no bounds checks.
          const double fx = sx - 0.5, fy = sy - 0.5;
          const double x0 = std::floor(fx), y0 = std::floor(fy);
          if (x0 >= src.rect.x && y0 >= src.rect.y && x0 + 1 < src.rect.maxX() &&
              y0 + 1 < src.rect.maxY()) {
            const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
            const float* p0 = src.at(static_cast<int>(x0), static_cast<int>(y0));
            const float* p1 = p0 + src.stride;
            const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty,
                        w11 = tx * ty;
            // The four channels at once, each summed in the same order as one at a time.
            F4 acc{};
            acc += w00 * loadF4(p0);
            acc += w10 * loadF4(p0 + 4);
            acc += w01 * loadF4(p1);
            acc += w11 * loadF4(p1 + 4);
            storeF4(o, acc);
            continue;
          }
        }
        sampleBuf(src, sx, sy, s_, o);
      }
    }
  }

 private:
  cg::AffineTransform inv_;
  Sampling s_;
};

using D4 = double __attribute__((vector_size(32)));
using I4 = std::int32_t __attribute__((vector_size(16)));

inline D4 floorD4(D4 v) {
#ifdef __AVX2__
  return D4(_mm256_floor_pd(__m256d(v)));
#else
  for (int k = 0; k < 4; ++k) v[k] = std::floor(v[k]);
  return v;
#endif
}
// Each lane rounded towards zero; NaN and lanes past int's range give INT_MIN.
inline I4 truncI4(D4 v) {
#ifdef __AVX2__
  return I4(_mm256_cvttpd_epi32(__m256d(v)));
#else
  I4 r;
  for (int k = 0; k < 4; ++k)
    r[k] = v[k] > INT32_MIN - 1.0 && v[k] < INT32_MAX + 1.0 ? static_cast<int>(v[k]) : INT32_MIN;
  return r;
#endif
}
inline F8 joinF4(F4 lo, F4 hi) { return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7); }
inline I8 joinI4(I4 lo, I4 hi) { return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7); }
inline F4 lowF4(F8 v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3); }
inline F4 highF4(F8 v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7); }

// A grey levels picture, moved by whole pixels and cropped (or neither), then turned with linear
// samples: the samples come straight from the bytes, the same to the bit as turning the
// picture's float pixels, without filling those first. An opacity taken in scales each sample
// as it is stored, the same product the opacity's own pass makes.
class TransformedGreyLevelsNode final : public Node {
 public:
  TransformedGreyLevelsNode(const GreyLevelsNode& grey, const IRect& shown, int dx, int dy,
                            const cg::AffineTransform& t, const cg::Rect& extent)
      : Node(t.apply(extent), {}),
        levels_(grey.levels()),
        w_(grey.width()),
        h_(grey.height()),
        shown_(shown),
        dx_(dx),
        dy_(dy),
        inv_(t.inverted()),
        ahead_(aheadOf(inv_, w_)) {}
  // `turned` with its samples times `opacity`.
  TransformedGreyLevelsNode(const TransformedGreyLevelsNode& turned, float opacity)
      : Node(turned.extent(), {}),
        levels_(turned.levels_),
        w_(turned.w_),
        h_(turned.h_),
        shown_(turned.shown_),
        dx_(turned.dx_),
        dy_(turned.dy_),
        inv_(turned.inv_),
        ahead_(turned.ahead_),
        opacity_(opacity),
        scaled_(true) {}
  // Whether an opacity is taken in already: a second one keeps its own pass, whose product
  // rounds after the first one's.
  bool scaled() const { return scaled_; }
  // Eight rows at a time, one in each lane, a column after the other; each row's coordinates
  // step along it as in renderEach (and the float transform), the same additions in turn.
  void render(const Buf& out, const Buf*) const override {
    // Byte offsets are 32-bit.
    const bool lanes = levels_->size() <= std::size_t{INT32_MAX};
    for (int r = 0; r < out.rect.h; r += 8) {
      const int rows = std::min(8, out.rect.h - r);
      float* o[8];
      double sx[8], sy[8];
      for (int q = 0; q < 8; ++q) {
        // Lanes past the last row repeat it and are not stored.
        const int y = out.rect.y + r + std::min(q, rows - 1);
        o[q] = out.row(y);
        const double cy = y + 0.5;
        sx[q] = inv_.a * (out.rect.x + 0.5) + inv_.c * cy + inv_.tx;
        sy[q] = inv_.b * (out.rect.x + 0.5) + inv_.d * cy + inv_.ty;
      }
      if (!lanes) {
        for (int q = 0; q < rows; ++q) renderEach(o[q], out.rect.w, sx[q], sy[q]);
        continue;
      }
      Lanes x{D4{sx[0], sx[1], sx[2], sx[3]}, D4{sx[4], sx[5], sx[6], sx[7]}};
      Lanes y{D4{sy[0], sy[1], sy[2], sy[3]}, D4{sy[4], sy[5], sy[6], sy[7]}};
      for (int c = 0; c < out.rect.w; c += kColumns) {
        const int end = std::min(c + kColumns, out.rect.w);
        // Where all fall first, then their bytes, then the samples: each stage waits on none
        // of the one before.
        Column col[kColumns];
        int n = 0;
        for (int k = c; k < end; ++k, x.step(inv_.a), y.step(inv_.b)) {
          if (place(col[n], x, y)) {
            col[n++].x = k;
            continue;
          }
          for (int q = 0; q < rows; ++q) {
            double px = x.lane(q), py = y.lane(q);
            renderEach(o[q] + 4 * k, 1, px, py);
          }
        }
        alignas(32) std::uint32_t words[8 * kColumns];
        fetch(col, n, words);
        for (int i = 0; i < n; ++i) sample(col[i], words + 8 * i, o, rows);
      }
    }
  }

 private:
  static constexpr int kColumns = 16;
  static constexpr int kAhead = 16;

  // One coordinate of eight rows.
  struct Lanes {
    D4 lo, hi;
    void step(double d) { lo += d, hi += d; }
    double lane(int q) const { return q < 4 ? lo[q] : hi[q - 4]; }
  };
  // Where a column's eight samples fall: each one's byte offset and its weights' fractions.
  struct Column {
    U8 at;
    F8 t, u;
    int x;
  };

  // About how far in bytes a sample lies from the one kAhead columns before it.
  static long long aheadOf(const cg::AffineTransform& inv, int w) {
    const double i = std::round(kAhead * inv.a), j = std::round(kAhead * inv.b);
    return std::isfinite(i) && std::isfinite(j) && std::fabs(i) < w && std::fabs(j) < w
               ? static_cast<long long>(i) - static_cast<long long>(j) * w
               : 0;
  }

  // Pixel (i, j) of the moved picture; j counts from the bottom.
  const std::uint8_t* at(long long i, long long j) const {
    return levels_->data() + static_cast<std::size_t>(h_ - 1 - (j - dy_)) * w_ + (i - dx_);
  }
  bool shows(long long i, long long j) const {
    return i >= shown_.x && j >= shown_.y && i < shown_.maxX() && j < shown_.maxY();
  }

  // False when a neighbour of one of the samples at (x, y) is outside.
  bool place(Column& col, const Lanes& x, const Lanes& y) const {
    const D4 fx0 = x.lo - 0.5, fx1 = x.hi - 0.5, fy0 = y.lo - 0.5, fy1 = y.hi - 0.5;
    const D4 x0 = floorD4(fx0), x1 = floorD4(fx1), y0 = floorD4(fy0), y1 = floorD4(fy1);
    const I8 i = joinI4(truncI4(x0), truncI4(x1)), j = joinI4(truncI4(y0), truncI4(y1));
    if (!allLanes((i >= shown_.x) & (i < shown_.maxX() - 1) & (j >= shown_.y) &
                  (j < shown_.maxY() - 1)))
      return false;
    col.t = joinF4(__builtin_convertvector(fx0 - x0, F4), __builtin_convertvector(fx1 - x1, F4));
    col.u = joinF4(__builtin_convertvector(fy0 - y0, F4), __builtin_convertvector(fy1 - y1, F4));
    // Pixel (i, j) is byte i - j * w from the origin; inside, so this wraps to it.
    const auto origin =
        static_cast<std::uint32_t>((h_ - 1 + static_cast<long long>(dy_)) * w_ - dx_);
    col.at = origin + U8(i) - U8(j) * static_cast<std::uint32_t>(w_);
    return true;
  }

  // The four bytes of each sample as one word: pixels (i, j) and (i + 1, j) high, the row above
  // (stored before) low. A turned row crosses the picture's rows, so nearly every sample starts
  // a cache line; those of the samples kAhead columns on are fetched meanwhile, every other
  // row's (the rows between fall on much the same lines).
  void fetch(const Column* col, int n, std::uint32_t* words) const {
    const std::uint8_t* bytes = levels_->data();
    const U8 last = U8{} + static_cast<std::uint32_t>(levels_->size() - 1);
    for (int i = 0; i < n; ++i) {
      U8 ahead = col[i].at + static_cast<std::uint32_t>(ahead_);
      ahead = ahead < last ? ahead : last;  // wrapped or past the end: the last byte
      for (int k = 0; k < 8; k += 2) {
        __builtin_prefetch(bytes + ahead[k]);
        __builtin_prefetch(bytes + (ahead[k] >= std::uint32_t(w_) ? ahead[k] - w_ : 0));
      }
      for (int k = 0; k < 8; ++k) {
        const std::uint8_t* p = bytes + col[i].at[k];
        std::uint16_t below, above;
        std::memcpy(&below, p, 2);
        std::memcpy(&above, p - w_, 2);
        words[8 * i + k] = std::uint32_t{below} << 16 | above;
      }
    }
  }

  // The column's samples from their words into the rows.
  void sample(const Column& col, const std::uint32_t* words, float* const* o, int rows) const {
    U8 v;
    std::memcpy(&v, words, sizeof v);
    const auto unit = [&](int shift) {
      return unitOf(__builtin_convertvector((v >> shift) & 0xff, F8));
    };
    // sampleBuf's sums, grey and alpha apart.
    const F8 t = col.t, u = col.u;
    const F8 w00 = (1 - t) * (1 - u), w10 = t * (1 - u), w01 = (1 - t) * u, w11 = t * u;
    F8 g{}, a{};
    g += w00 * unit(16), a += w00;
    g += w10 * unit(24), a += w10;
    g += w01 * unit(0), a += w01;
    g += w11 * unit(8), a += w11;
    if (scaled_) g *= opacity_, a *= opacity_;
    // Each lane's (g, g, g, a): rows q and q + 4 in each.
    const F8 lo = __builtin_shuffle(g, a, I8{0, 8, 1, 9, 4, 12, 5, 13});
    const F8 hi = __builtin_shuffle(g, a, I8{2, 10, 3, 11, 6, 14, 7, 15});
    const I8 first{0, 0, 0, 1, 4, 4, 4, 5}, second{2, 2, 2, 3, 6, 6, 6, 7};
    const F8 p0 = __builtin_shuffle(lo, first), p1 = __builtin_shuffle(lo, second);
    const F8 p2 = __builtin_shuffle(hi, first), p3 = __builtin_shuffle(hi, second);
    const F4 px[8] = {lowF4(p0),  lowF4(p1),  lowF4(p2),  lowF4(p3),
                      highF4(p0), highF4(p1), highF4(p2), highF4(p3)};
    const int x = 4 * col.x;
    // Whole bands with a constant count, so that the stores unroll.
    if (rows == 8) {
      for (int q = 0; q < 8; ++q) storeF4(o[q] + x, px[q]);
    } else {
      for (int q = 0; q < rows; ++q) storeF4(o[q] + x, px[q]);
    }
  }

  // n samples from (sx, sy) on, one at a time, moving both past them.
  void renderEach(float* o, int n, double& sx, double& sy) const {
    const auto& unit = unit8();
    for (int k = 0; k < n; ++k, o += 4, sx += inv_.a, sy += inv_.b) {
      // sampleBuf's arithmetic, each neighbour's four channels at once.
      F4 acc{};
      if (std::isfinite(sx) && std::isfinite(sy)) {
        const double fx = sx - 0.5, fy = sy - 0.5;
        const double x0 = std::floor(fx), y0 = std::floor(fy);
        const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
        const auto i = static_cast<long long>(x0), j = static_cast<long long>(y0);
        const auto add = [&](long long pi, long long pj, float w) {
          if (!shows(pi, pj)) return;
          const float g = unit[*at(pi, pj)];
          acc += w * F4{g, g, g, 1.0f};
        };
        add(i, j, (1 - tx) * (1 - ty));
        add(i + 1, j, tx * (1 - ty));
        add(i, j + 1, (1 - tx) * ty);
        add(i + 1, j + 1, tx * ty);
      }
      if (scaled_) acc *= opacity_;
      storeF4(o, acc);
    }
  }

  std::shared_ptr<const std::vector<std::uint8_t>> levels_;
  int w_, h_;
  IRect shown_;
  int dx_, dy_;
  cg::AffineTransform inv_;
  long long ahead_;  // aheadOf()
  float opacity_ = 1;
  bool scaled_ = false;
};

class ClampNode final : public Node {
 public:
  explicit ClampNode(NodePtr in) : Node(cg::Rect::infinite(), {in}), src_(in->pixelExtent()) {}
  IRect regionOfInterest(int, const IRect& out) const override {
    auto cx = [&](long long v) { return std::clamp<long long>(v, src_.x, src_.maxX() - 1); };
    auto cy = [&](long long v) { return std::clamp<long long>(v, src_.y, src_.maxY() - 1); };
    if (out.empty() || src_.empty()) return {};
    return IRect::fromEdges(cx(out.x), cy(out.y), cx(out.maxX() - 1) + 1, cy(out.maxY() - 1) + 1);
  }
  bool opaque() const override { return !src_.empty() && inputs()[0]->opaque(); }
  void render(const Buf& out, const Buf* in) const override {
    if (src_.empty()) return out.fill(0);
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      const int sy = std::clamp(y, src_.y, src_.maxY() - 1);
      float* o = out.row(y);
      const float* r = in[0].row(sy);
      for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
        const int sx = std::clamp(x, src_.x, src_.maxX() - 1);
        std::memcpy(o, r + 4 * (sx - in[0].rect.x), 16);
      }
    }
  }

 private:
  IRect src_;
};

}  // namespace

void sourceOverRow(const Row& r) {
  forBlocks<2>(r, [](const float* const* in, float* o, int) {
    for (int j = 0; j < 32; j += 8) {
      const F8 s = loadF8(in[0] + j);
      storeF8(o + j, s + loadF8(in[1] + j) * (1.0f - alphaOf(s)));
    }
  });
}

void ForwardingNode::render(const Buf& out, const Buf* in) const {
  for (int y = out.rect.y; y < out.rect.maxY(); ++y)
    std::memcpy(out.row(y), in[0].at(out.rect.x - dx_, y - dy_), sizeof(float) * 4 * out.rect.w);
}

NodePtr makeRowNode(std::vector<NodePtr> inputs, RowFn fn, std::vector<float> params,
                    const cg::Rect& extent) {
  return std::make_shared<RowNode>(std::move(inputs), fn, std::move(params), extent);
}

const PointOp* pointOpOf(const Node& node) {
  const auto* row = dynamic_cast<const RowNode*>(&node);
  return row ? &row->op() : nullptr;
}

NodePtr emptyNode() {
  static const NodePtr node = std::make_shared<EmptyNode>();
  return node;
}

std::array<float, 4> workingColor(const Color& c) {
  const float a = static_cast<float>(c.alpha);
  return {srgbToLinear(static_cast<float>(c.red)) * a,
          srgbToLinear(static_cast<float>(c.green)) * a,
          srgbToLinear(static_cast<float>(c.blue)) * a, a};
}

NodePtr makeConstantNode(const std::array<float, 4>& premultiplied) {
  return std::make_shared<ConstantNode>(premultiplied);
}

NodePtr makeBitmapNode(cg::ImageRef image, const cg::ColorSpaceRef& space, bool manage) {
  Encoding enc = manage ? Encoding::of(space ? space : image->colorSpace()) : Encoding{};
  if (image->layout().colorComponents == 1 && enc.kind != Encoding::Kind::None)
    enc = Encoding{Encoding::Kind::Other, space ? space : image->colorSpace()};
  return std::make_shared<BitmapNode>(std::move(image), std::move(enc));
}

std::optional<StoredSRGB8> StoredSRGB8::of(const NodePtr& node) {
  if (dynamic_cast<const YCbCr420Node*>(node.get())) return StoredSRGB8(node, true);
  const auto* bitmap = dynamic_cast<const BitmapNode*>(node.get());
  if (bitmap && bitmap->storesSRGB8()) return StoredSRGB8(node, false);
  return std::nullopt;
}

const cg::PixelLayout& StoredSRGB8::layout() const {
  return planar_ ? YCbCr420Node::layout() : static_cast<const BitmapNode&>(*node_).layout();
}

const std::uint8_t* StoredSRGB8::pixels(int x, int y, int n, std::uint8_t* scratch) const {
  if (!planar_) return static_cast<const BitmapNode&>(*node_).at(x, y);
  static_cast<const YCbCr420Node&>(*node_).bgraPixels(x, y, n, scratch);
  return scratch;
}

void StoredSRGB8::prefetch(int x, int y, int n) const {
  if (planar_) return static_cast<const YCbCr420Node&>(*node_).prefetch(x, y, n);
  prefetchRow(static_cast<const BitmapNode&>(*node_).at(x, y), std::size_t(n) * 4);
}

void StoredSRGB8::decode(const std::uint8_t* src, float* dst, int n) const {
  decodeRow(layout(), src,
            planar_ ? YCbCr420Node::encoding() : static_cast<const BitmapNode&>(*node_).encoding(),
            dst, n);
}

NodePtr makeYCbCr420Node(const cg::PixelBuffer& buffer) {
  return std::make_shared<YCbCr420Node>(
      buffer.sharePlanes(),
      std::array<const std::uint8_t*, 3>{buffer.baseAddressOfPlane(0), buffer.baseAddressOfPlane(1),
                                         buffer.baseAddressOfPlane(2)},
      std::array<std::size_t, 3>{buffer.bytesPerRowOfPlane(0), buffer.bytesPerRowOfPlane(1),
                                 buffer.bytesPerRowOfPlane(2)},
      int(buffer.width()), int(buffer.height()));
}

NodePtr makeCropNode(const NodePtr& in, const cg::Rect& rect) {
  const cg::Rect e = in->extent().intersection(rect);
  if (e.isEmpty()) return emptyNode();
  if (e == in->extent()) return in;
  return std::make_shared<ForwardingNode>(e, in, 0, 0);
}

NodePtr makeGreyLevelsNode(std::shared_ptr<const std::vector<std::uint8_t>> levels, int width,
                           int height) {
  return std::make_shared<GreyLevelsNode>(std::move(levels), width, height);
}

NodePtr makeTransformNode(const NodePtr& in, const cg::AffineTransform& t, Sampling s) {
  if (in->extent().isEmpty()) return emptyNode();
  if (t.isIdentity()) return in;
  const double det = t.a * t.d - t.b * t.c;
  if (det == 0 || !std::isfinite(det)) return emptyNode();
  if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == std::round(t.tx) &&
      t.ty == std::round(t.ty) && std::fabs(t.tx) < IRect::kFar && std::fabs(t.ty) < IRect::kFar) {
    return std::make_shared<ForwardingNode>(in->extent().offsetBy(t.tx, t.ty), in,
                                            static_cast<int>(t.tx), static_cast<int>(t.ty));
  }
  if (in->extent().isInfinite()) {
    // A transformed infinite image stays infinite; sampling still maps through the inverse.
    return std::make_shared<TransformNode>(in, t, s);
  }
  if (s == Sampling::Linear) {
    const auto* moved = dynamic_cast<const ForwardingNode*>(in.get());
    const Node& below = moved ? *moved->inputs().front() : *in;
    if (const auto* grey = dynamic_cast<const GreyLevelsNode*>(&below)) {
      const int dx = moved ? moved->dx() : 0, dy = moved ? moved->dy() : 0;
      const IRect shown = in->pixelExtent().intersect(grey->pixelExtent().offset(dx, dy));
      return std::make_shared<TransformedGreyLevelsNode>(*grey, shown, dx, dy, t, in->extent());
    }
  }
  return std::make_shared<TransformNode>(in, t, s);
}

NodePtr foldOpacity(const NodePtr& in, float opacity) {
  if (const auto* moved = dynamic_cast<const ForwardingNode*>(in.get())) {
    NodePtr below = foldOpacity(moved->inputs().front(), opacity);
    return below ? std::make_shared<ForwardingNode>(moved->extent(), std::move(below), moved->dx(),
                                                    moved->dy())
                 : nullptr;
  }
  const auto* turned = dynamic_cast<const TransformedGreyLevelsNode*>(in.get());
  if (!turned || turned->scaled()) return nullptr;
  return std::make_shared<TransformedGreyLevelsNode>(*turned, opacity);
}

NodePtr makeClampNode(const NodePtr& in) {
  if (in->extent().isEmpty() || in->extent().isInfinite()) return in;
  return std::make_shared<ClampNode>(in);
}

NodePtr clampSource(const NodePtr& n) {
  return dynamic_cast<const ClampNode*>(n.get()) ? n->inputs()[0] : nullptr;
}

NodePtr makeSourceOverNode(const NodePtr& top, const NodePtr& background) {
  if (top->extent().isEmpty()) return background;
  if (background->extent().isEmpty()) return top;
  return makeRowNode({top, background}, sourceOverRow, {},
                     top->extent().unionWith(background->extent()));
}

}  // namespace ci
