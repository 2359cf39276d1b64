#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ci {

// Integer pixel rect in Core Image's bottom-left coordinates. Pixel (x, y) covers
// [x, x+1) × [y, y+1). Infinite extents are clamped to ±kFar so sums cannot overflow.
struct IRect {
  static constexpr int kFar = 1 << 28;
  int x = 0, y = 0, w = 0, h = 0;

  bool empty() const { return w <= 0 || h <= 0; }
  int maxX() const { return x + w; }
  int maxY() const { return y + h; }
  long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }

  static IRect infinite() { return {-kFar, -kFar, 2 * kFar, 2 * kFar}; }
  static IRect fromEdges(long long x0, long long y0, long long x1, long long y1) {
    auto c = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -kFar, kFar)); };
    const int a = c(x0), b = c(y0), e = c(x1), f = c(y1);
    if (e <= a || f <= b) return {};
    return {a, b, e - a, f - b};
  }
  // Smallest pixel rect holding r; null and zero-area rects give the empty rect.
  static IRect fromRect(const cg::Rect& r);
  cg::Rect toRect() const;

  IRect intersect(const IRect& o) const {
    if (empty() || o.empty()) return {};
    return fromEdges(std::max(x, o.x), std::max(y, o.y), std::min(maxX(), o.maxX()),
                     std::min(maxY(), o.maxY()));
  }
  IRect unite(const IRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return fromEdges(std::min(x, o.x), std::min(y, o.y), std::max(maxX(), o.maxX()),
                     std::max(maxY(), o.maxY()));
  }
  IRect outset(int dx, int dy) const {
    if (empty()) return {};
    return fromEdges(static_cast<long long>(x) - dx, static_cast<long long>(y) - dy,
                     static_cast<long long>(maxX()) + dx, static_cast<long long>(maxY()) + dy);
  }
  IRect offset(int dx, int dy) const {
    if (empty()) return {};
    return fromEdges(static_cast<long long>(x) + dx, static_cast<long long>(y) + dy,
                     static_cast<long long>(maxX()) + dx, static_cast<long long>(maxY()) + dy);
  }
  bool contains(const IRect& o) const {
    return o.empty() || (o.x >= x && o.y >= y && o.maxX() <= maxX() && o.maxY() <= maxY());
  }
  friend bool operator==(const IRect&, const IRect&) = default;
};

// Calls run(x, y, w) for each run of a row of `rect` that lies outside `keep`.
template <class Run>
void forRunsOutside(const IRect& rect, const IRect& keep, Run run) {
  const IRect k = rect.intersect(keep);
  for (int y = rect.y; y < rect.maxY(); ++y) {
    if (k.empty() || y < k.y || y >= k.maxY()) {
      run(rect.x, y, rect.w);
      continue;
    }
    if (k.x > rect.x) run(rect.x, y, k.x - rect.x);
    if (rect.maxX() > k.maxX()) run(k.maxX(), y, rect.maxX() - k.maxX());
  }
}

// A float RGBA view onto pixels of `rect`: row(y) points at pixel (rect.x, y); rows are
// `stride` floats apart (the stride may be negative).
struct Buf {
  float* data = nullptr;
  std::ptrdiff_t stride = 0;
  IRect rect;

  float* row(int y) const { return data + static_cast<std::ptrdiff_t>(y - rect.y) * stride; }
  float* at(int x, int y) const { return row(y) + static_cast<std::ptrdiff_t>(x - rect.x) * 4; }
  Buf view(const IRect& r) const { return {at(r.x, r.y), stride, r}; }
  void fill(float v) const;
  // Zeroes the part of the buffer outside `keep`.
  void clearOutside(const IRect& keep) const;
};

// Fetches `bytes` bytes at p into the caches ahead of use. Tiles read and write picture rows
// that lie a whole picture row apart, where the hardware prefetcher does not look.
inline void prefetchRow(const void* p, std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; k += 64) __builtin_prefetch(static_cast<const char*>(p) + k);
}
inline void prefetchRowForWriting(void* p, std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; k += 64) __builtin_prefetch(static_cast<char*>(p) + k, 1);
}

// Uninitialised float storage for whole-region buffers; freed blocks are kept for reuse (up
// to a limit) so repeated renders do not fault fresh pages in, and released once none has been
// kept or taken for cg::kKeptPixelMemorySeconds.
class PixelBlock {
 public:
  PixelBlock() = default;
  explicit PixelBlock(std::size_t floats);
  ~PixelBlock();
  PixelBlock(PixelBlock&& o) noexcept : data_(o.data_), capacity_(o.capacity_) {
    o.data_ = nullptr, o.capacity_ = 0;
  }
  PixelBlock& operator=(PixelBlock&& o) noexcept;
  PixelBlock(const PixelBlock&) = delete;
  PixelBlock& operator=(const PixelBlock&) = delete;
  float* data() const { return data_; }
  // Frees every kept block, and gives the system's large blocks kept for reuse back.
  static void releaseCached();

 private:
  float* data_ = nullptr;
  std::size_t capacity_ = 0;
};

// Runs fn(i) for i in [0, count) on the worker pool; returns when all are done.
using ParallelFor = std::function<void(int count, const std::function<void(int)>& fn)>;
// Takes a finished tile of a render's result; called from any worker.
using TileSink = std::function<void(const Buf& tile)>;

// Where a render puts its result as 8-bit sRGB, four bytes a pixel (R G B A, or B G R A): pixel
// (x, y) at at(x, y). A node ending the render whose pixels are opaque may write them there
// itself, as the sink would encode them, instead of handing the sink their floats.
struct SRGB8Target {
  bool bgra = false;
  std::function<std::uint8_t*(int x, int y)> at;
};

// An input handed to a whole-region node a band of rows at a time: fill renders dst.rect (inside
// `rect`: a band of rows, across its whole width or a part of it) into dst. It may be called
// from any worker.
struct InputRows {
  IRect rect;
  std::function<void(const Buf& dst)> fill;
};

class Node;
using NodePtr = std::shared_ptr<const Node>;

// One immutable step of an image recipe. Built once, then read from any thread.
class Node {
 public:
  Node(const cg::Rect& extent, std::vector<NodePtr> inputs);
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const cg::Rect& extent() const { return extent_; }
  const IRect& pixelExtent() const { return pixelExtent_; }
  const std::vector<NodePtr>& inputs() const { return inputs_; }

  // Rect of input i needed to render `out` (already inside pixelExtent()).
  virtual IRect regionOfInterest(int /*input*/, const IRect& out) const { return out; }
  // Renders out.rect (inside pixelExtent()); in[i] covers regionOfInterest(i, out.rect), with
  // zeros outside each input's extent.
  virtual void render(const Buf& out, const Buf* in) const = 0;
  // A node that needs its whole region at once (large blurs) is rendered once per render
  // request, into one buffer, with renderWhole.
  virtual bool needsWholeRegion() const { return false; }
  virtual void renderWhole(const Buf& out, const Buf* in, const ParallelFor&) const {
    render(out, in);
  }
  // A whole-region node with one input that it reads a few whole rows at a time may take it
  // as InputRows, so the input is never held whole.
  virtual bool readsInputRows() const { return false; }
  virtual void renderWholeFromRows(const Buf& /*out*/, const InputRows& /*in*/,
                                   const ParallelFor&) const {}
  // A whole-region node at the end of a render may hand its result to the render's sink in
  // finished tiles as it makes them, so it is never held whole: it renders `out` (inside
  // pixelExtent()) from `in` or `rows`, as renderWhole or renderWholeFromRows would, and returns
  // true; or returns false, having done nothing, where it cannot for this region. With a
  // `target`, it may write some or all of its pixels there instead of to the sink.
  virtual bool renderWholeToSink(const IRect& /*out*/, const Buf* /*in*/, const InputRows* /*rows*/,
                                 const ParallelFor&, const TileSink&,
                                 const SRGB8Target* /*target*/) const {
    return false;
  }
  // A whole-region node kept for a later pass, where kept nodes are held as half floats: whether
  // it holds its result over `region` that way. A small region read back many times costs more
  // in conversions than its halves save.
  virtual bool keepsHalves(const IRect& /*region*/) const { return true; }
  // A node rendered tile by tile that reads input i's stored pixels itself (a bitmap's bytes):
  // the evaluator hands it no pixels of that input. What it asks of the input still counts as
  // read, so the evaluation is planned as if it were rendered.
  virtual bool readsInputItself(int /*input*/) const { return false; }
  // A node that may branch on its inputs' values (a kernel written as code) has every pixel it
  // depends on computed at full precision.
  virtual bool readsExactInputs() const { return false; }
  // Every pixel inside pixelExtent() has alpha exactly 1, so a pass that keeps opacity may
  // leave alpha out of its sums.
  virtual bool opaque() const { return false; }

 private:
  cg::Rect extent_;
  IRect pixelExtent_;
  std::vector<NodePtr> inputs_;
};

// Pixel-centre coordinates and sampling shared by geometry nodes.
enum class Sampling { Linear, Nearest };

// Bilinear (or nearest) sample of `in` at continuous position (x, y); zero outside in.rect.
void sampleBuf(const Buf& in, double x, double y, Sampling s, float out[4]);

}  // namespace ci
