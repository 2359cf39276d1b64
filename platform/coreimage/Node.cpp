/*
 * Provides what image nodes render with: conversion between real and integer rects, buffer
 * clearing, reusable float storage and point sampling. PixelBlocks take their memory from one
 * process-wide pool and return it there, so a new block holds whatever its last user left. The
 * pool's mutex guards its list and its running total, which must change together. Taking or
 * keeping a block also notifies keptBlocksUse(), whose callback empties the pool through
 * releaseCached().
 */
#include "platform/coreimage/Node.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/foundation/FreedMemory.h"
#include "platform/graphics/PixelMemory.h"

namespace ci {

IRect IRect::fromRect(const cg::Rect& r) {
  if (r.isNull() || r.isEmpty()) return {};
  if (r.isInfinite()) return infinite();
  auto edge = [](double v, bool up) {
    // The tolerance absorbs rounding noise: a right edge of 3.0000000001 gives 3 rather than a
    // whole extra column.
    const double e = up ? std::ceil(v - 1e-9) : std::floor(v + 1e-9);
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<long long>(
        std::clamp(e, -static_cast<double>(kFar), static_cast<double>(kFar)));
  };
  return fromEdges(edge(r.minX(), false), edge(r.minY(), false), edge(r.maxX(), true),
                   edge(r.maxY(), true));
}

cg::Rect IRect::toRect() const {
  if (empty()) return cg::Rect::null();
  if (*this == infinite()) return cg::Rect::infinite();
  return cg::Rect(x, y, w, h);
}

void Buf::fill(float v) const {
  for (int y = rect.y; y < rect.maxY(); ++y) {
    float* p = row(y);
    for (int i = 0; i < rect.w * 4; ++i) p[i] = v;
  }
}

void Buf::clearOutside(const IRect& keep) const {
  forRunsOutside(rect, keep,
                 [&](int x, int y, int w) { std::memset(at(x, y), 0, sizeof(float) * 4 * w); });
}

namespace {

constexpr std::size_t kPoolLimitFloats = std::size_t(1) << 29;  // 2 GiB kept at most

struct Pool {
  std::mutex m;
  std::vector<std::pair<float*, std::size_t>> free;
  // Sum of the capacities in `free`, counted in floats, not bytes.
  std::size_t kept = 0;
};

Pool& pool() {
  static Pool* p = new Pool;  // lives for the process; blocks may be freed at exit
  return *p;
}

fnd::KeptMemory& keptBlocksUse() {
  // Never destroyed, like the pool, since a block freed at exit still calls it.
  static auto* k =
      new fnd::KeptMemory(cg::kKeptPixelMemorySeconds, [] { PixelBlock::releaseCached(); });
  return *k;
}

}  // namespace

PixelBlock::PixelBlock(std::size_t floats) {
  if (floats == 0) return;
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.m);
    int best = -1;
    for (int i = 0; i < static_cast<int>(p.free.size()); ++i)
      if (p.free[i].second >= floats && (best < 0 || p.free[i].second < p.free[best].second))
        best = i;
    // The smallest block that fits is refused if it is over twice the request, so a small buffer
    // doesn't tie up a large block: asking for 1000 floats accepts at most 2000.
    if (best >= 0 && p.free[best].second <= floats * 2) {
      data_ = p.free[best].first, capacity_ = p.free[best].second;
      p.kept -= capacity_;
      p.free.erase(p.free.begin() + best);
    }
  }
  if (data_) {
    keptBlocksUse().used();
    return;
  }
  // An eighth more than asked, so a request a little larger than this one (the next render's,
  // or a neighbouring pass's) takes the block instead of leaving it idle in the pool; pages
  // never written take no memory.
  const std::size_t capacity = floats + floats / 8;
  data_ = static_cast<float*>(cg::allocatePixelMemory(capacity * sizeof(float)));
  if (!data_) throw std::bad_alloc();
  capacity_ = capacity;
}

PixelBlock::~PixelBlock() {
  if (!data_) return;
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.m);
    // A block that would push the pool over its limit goes straight back, under the full capacity
    // it was allocated with.
    if (p.kept + capacity_ > kPoolLimitFloats) {
      cg::freePixelMemory(data_, capacity_ * sizeof(float));
      return;
    }
    p.free.emplace_back(data_, capacity_);
    p.kept += capacity_;
  }
  // Called after the lock is dropped; releaseCached() takes the same non-recursive mutex.
  keptBlocksUse().used();
}

PixelBlock& PixelBlock::operator=(PixelBlock&& o) noexcept {
  if (this != &o) {
    // tmp carries the old block off and returns it to the pool at the end of the scope. Without
    // the self-check, a self-move would lose the block to tmp.
    PixelBlock tmp(std::move(*this));
    data_ = o.data_, capacity_ = o.capacity_;
    o.data_ = nullptr, o.capacity_ = 0;
  }
  return *this;
}

void PixelBlock::releaseCached() {
  Pool& p = pool();
  std::lock_guard<std::mutex> lock(p.m);
  for (auto& [d, n] : p.free) cg::freePixelMemory(d, n * sizeof(float));
  p.free.clear();
  p.kept = 0;
  cg::releaseCachedPixelMemory();  // those just freed among them
}

Node::Node(const cg::Rect& extent, std::vector<NodePtr> inputs)
    : extent_(extent.isEmpty() ? cg::Rect::null() : extent.standardized()),
      pixelExtent_(IRect::fromRect(extent)),
      inputs_(std::move(inputs)) {}

void sampleBuf(const Buf& in, double x, double y, Sampling s, float out[4]) {
  // (x, y) is a continuous position; pixel (i, j) has its centre at (i + 0.5, j + 0.5).
  auto px = [&](long long i, long long j, float w, float* acc) {
    // Outside pixels add nothing and the weights aren't rescaled, so a linear sample at the very
    // edge of an opaque image has alpha 0.5.
    if (i < in.rect.x || j < in.rect.y || i >= in.rect.maxX() || j >= in.rect.maxY()) return;
    const float* p = in.at(static_cast<int>(i), static_cast<int>(j));
    acc[0] += w * p[0], acc[1] += w * p[1], acc[2] += w * p[2], acc[3] += w * p[3];
  };
  out[0] = out[1] = out[2] = out[3] = 0;
  // Must precede the integer conversions, which are undefined for NaN and infinity.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (s == Sampling::Nearest) {
    px(static_cast<long long>(std::floor(x)), static_cast<long long>(std::floor(y)), 1.0f, out);
    return;
  }
  // Shifts to pixel centres: x = 2.75 gives fx = 2.25, so pixel 2 weighs 0.75 and pixel 3 weighs
  // 0.25.
  const double fx = x - 0.5, fy = y - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
  const long long i = static_cast<long long>(x0), j = static_cast<long long>(y0);
  px(i, j, (1 - tx) * (1 - ty), out);
  px(i + 1, j, tx * (1 - ty), out);
  px(i, j + 1, (1 - tx) * ty, out);
  px(i + 1, j + 1, tx * ty, out);
}

}  // namespace ci
