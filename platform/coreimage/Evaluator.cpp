#include "platform/coreimage/Evaluator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Nodes.h"
#include "platform/coreimage/Pixels.h"
#include "platform/coreimage/TilePool.h"
#include "platform/graphics/PixelFormat.h"

namespace ci {

namespace {

// The most floats one tile buffer may hold: 16 M (64 MB, 4 M pixels), room for a large tile
// with a margin of 900 pixels all round. Tiles are split to keep under it, so a buffer this
// large means a node reads a region out of all proportion to a few pixels of output (a reach
// or a downscale from outside input); a dozen workers with a few such buffers each would
// still fit in a couple of gigabytes.
constexpr std::size_t kMaxTileFloats = std::size_t(1) << 24;
// The most floats one whole-region buffer (a kept node's, a large blur's) may hold: 1 G (4 GiB,
// 256 M pixels), a 100 MP photo's frame twice over with the margins of the widest blur. Past it
// the region is what a downscale or a reach asks of a far larger input, not a picture.
constexpr std::size_t kMaxRegionFloats = std::size_t(1) << 30;
// Tiles whose buffers pass this many pixels (4 MB each) are split while that pays.
constexpr long long kTileRegionPixels = 1LL << 18;
// The smallest tile side splitting goes down to.
constexpr int kMinTileSide = 8;

std::atomic<std::size_t> largestFloats{0};

void noteBuffer(std::size_t floats) {
  std::size_t seen = largestFloats.load(std::memory_order_relaxed);
  while (floats > seen && !largestFloats.compare_exchange_weak(seen, floats)) {
  }
}

// Per-thread reusable pixel blocks, handed out and returned within one tile.
class Arena {
 public:
  // Throws RenderError past kMaxTileFloats, before any memory is taken.
  int acquire(std::size_t floats) {
    if (floats > kMaxTileFloats)
      throw RenderError("ci::Context::render: a tile needs " + std::to_string(floats / 4) +
                        " pixels, more than the " + std::to_string(kMaxTileFloats / 4) +
                        " a tile may hold");
    noteBuffer(floats);
    int best = -1;
    for (int i = 0; i < static_cast<int>(blocks_.size()); ++i) {
      if (blocks_[i].refs) continue;
      if (best < 0 || (blocks_[i].data.size() >= floats &&
                       (blocks_[best].data.size() < floats ||
                        blocks_[i].data.size() < blocks_[best].data.size())))
        best = i;
    }
    if (best < 0) {
      blocks_.emplace_back();
      best = static_cast<int>(blocks_.size()) - 1;
    }
    Block& b = blocks_[best];
    if (b.data.size() < floats) b.data.resize(floats);
    b.refs = 1;
    return best;
  }
  float* data(int block) { return blocks_[block].data.data(); }
  void retain(int block) { ++blocks_[block].refs; }
  void release(int block) { --blocks_[block].refs; }
  void releaseAll() {
    for (auto& b : blocks_) b.refs = 0;
  }

 private:
  struct Block {
    std::vector<float> data;
    int refs = 0;
  };
  std::vector<Block> blocks_;
};

// Copies the overlap of src into dst and zeroes the rest of dst.
void copyInto(const Buf& dst, const Buf& src) {
  const IRect o = dst.rect.intersect(src.rect);
  dst.clearOutside(o);
  for (int y = o.y; y < o.maxY(); ++y) std::copy_n(src.at(o.x, y), 4 * o.w, dst.at(o.x, y));
}

// A kept node's pixels as half floats, laid out as a Buf's.
struct HalfBuf {
  std::uint16_t* data = nullptr;
  std::ptrdiff_t stride = 0;
  IRect rect;
  std::uint16_t* at(int x, int y) const {
    return data + static_cast<std::ptrdiff_t>(y - rect.y) * stride +
           static_cast<std::ptrdiff_t>(x - rect.x) * 4;
  }
  // Row y's n floats from column x into dst, for rows read in order up to endY. The rows lie a
  // whole frame row apart, past the hardware prefetcher, so each is fetched a couple ahead.
  void readRow(int x, int y, int endY, float* dst, int n) const {
    constexpr int kRowsAhead = 2;
    if (y + kRowsAhead < endY) prefetchRow(at(x, y + kRowsAhead), n * sizeof(std::uint16_t));
    fromHalves(at(x, y), dst, n);
  }
};

// A whole-region buffer (a kept node, a whole-region node's input or output) of `floats` working
// floats (`stored` floats of memory), noted as a tile buffer is; throws RenderError past
// kMaxRegionFloats.
PixelBlock regionBlock(std::size_t floats, std::size_t stored) {
  if (floats > kMaxRegionFloats)
    throw RenderError("ci::Context::render: a region needs " + std::to_string(floats / 4) +
                      " pixels, more than the " + std::to_string(kMaxRegionFloats / 4) +
                      " a render may hold");
  noteBuffer(floats);
  return PixelBlock(stored);
}
PixelBlock regionBlock(std::size_t floats) { return regionBlock(floats, floats); }

Arena& threadArena() {
  thread_local Arena arena;
  return arena;
}

struct Graph {
  std::vector<const Node*> nodes;  // inputs before consumers
  std::unordered_map<const Node*, int> index;
  std::vector<std::vector<int>> inputs;  // node → input node indices
};

void collect(const Node* n, Graph& g) {
  if (g.index.count(n)) return;
  for (const auto& in : n->inputs()) collect(in.get(), g);
  g.index[n] = static_cast<int>(g.nodes.size());
  g.nodes.push_back(n);
}

struct TileShape {
  int w = 0, h = 0;
};
constexpr TileShape kUsualTiles{128, 128};

class Evaluation {
 public:
  Evaluation(const NodePtr& root, const EvalSettings& s) : settings_(s) {
    collect(root.get(), g_);
    const int n = static_cast<int>(g_.nodes.size());
    g_.inputs.resize(n);
    for (int i = 0; i < n; ++i)
      for (const auto& in : g_.nodes[i]->inputs()) g_.inputs[i].push_back(g_.index[in.get()]);
    materialized_.resize(n);
    isMaterialized_.assign(n, false);
    storage_.resize(n);
    halves_.resize(n);
    halfKept_.assign(n, 0);
    halvesWhole_.assign(n, 0);
    pointOps_.resize(n);
    for (int i = 0; i < n; ++i) {
      const PointOp* op = pointOpOf(*g_.nodes[i]);
      if (op && g_.inputs[i].size() <= Row::kMaxInputs) pointOps_[i] = op;
    }
  }

  void run(const IRect& rect, const std::function<void(const Buf&)>& sink) {
    const int n = static_cast<int>(g_.nodes.size());
    const int root = n - 1;
    tile_ = tileShape(rect);
    // Whole-request regions, root first.
    std::vector<IRect> need(n);
    need[root] = rect;
    for (int i = root; i >= 0; --i) {
      const IRect c = need[i].intersect(g_.nodes[i]->pixelExtent());
      if (c.empty()) continue;
      for (int k = 0; k < static_cast<int>(g_.inputs[i].size()); ++k) {
        const int in = g_.inputs[i][k];
        need[in] = need[in].unite(g_.nodes[i]->regionOfInterest(k, c));
      }
    }
    const std::vector<char> shared = sharedNodes(need);
    // Shared nodes are held as half floats, unless a node that reads exact values depends on
    // them.
    std::vector<char> exact(n, 0);
    for (int i = root; i >= 0; --i)
      for (int in : g_.inputs[i])
        exact[in] = exact[in] || exact[i] || g_.nodes[i]->readsExactInputs();
    // So is a node below the root kept for its whole region, where it hands its result over as
    // it makes it and the node keeps halves for that region.
    for (int i = 0; i < n; ++i) {
      const bool half = settings_.halfIntermediates && !exact[i];
      halfKept_[i] = shared[i] && half;
      halvesWhole_[i] = !shared[i] && half && i != root && g_.nodes[i]->needsWholeRegion() &&
                        g_.nodes[i]->keepsHalves(need[i]);
    }
    // Nodes that need their whole region, and nodes read by several passes, are rendered once
    // each into a buffer.
    std::vector<char> kept(n, 0);
    for (int i = 0; i < n; ++i)
      kept[i] = (shared[i] || g_.nodes[i]->needsWholeRegion()) &&
                !need[i].intersect(g_.nodes[i]->pixelExtent()).empty();
    // Each kept node is rendered after the kept nodes its pass reads, as late as it can be, and
    // goes back to the pool after the last pass that reads it, so the next one reuses memory
    // that is still in cache.
    const std::vector<std::vector<int>> reads = keptReads(kept);
    const std::vector<int> order = schedule(kept, reads, need);
    int dx = 0, dy = 0;
    const int streamed = streamedNode(rect, need, shared, dx, dy);
    const TileSink shifted = [&](const Buf& t) {
      sink(Buf{t.data, t.stride, t.rect.offset(dx, dy)});
    };
    std::optional<SRGB8Target> shiftedTarget;
    if (settings_.srgb8)
      shiftedTarget = SRGB8Target{
          settings_.srgb8->bgra, [&](int x, int y) { return settings_.srgb8->at(x + dx, y + dy); }};
    bool delivered = false;
    const int passes = static_cast<int>(order.size());
    std::vector<int> lastPass(n, -1);
    for (int t = 0; t < passes; ++t)
      for (int j : reads[order[t]]) lastPass[j] = t;
    if (!kept[root])
      for (int j : reads[root]) lastPass[j] = passes;
    for (int t = 0; t < passes; ++t) {
      const int i = order[t];
      const IRect c = need[i].intersect(g_.nodes[i]->pixelExtent());
      if (halfKept_[i]) {
        keepAsHalves(i, need[i]);
      } else if (shared[i]) {
        storage_[i] = regionBlock(static_cast<std::size_t>(need[i].area()) * 4);
        Buf b{storage_[i].data(), static_cast<std::ptrdiff_t>(need[i].w) * 4, need[i]};
        evaluateTiles(i, need[i], &b, nullptr);
        materialized_[i] = b;
        isMaterialized_[i] = true;
      } else if (i == streamed) {
        delivered = materialize(i, need[i], c, &shifted, shiftedTarget ? &*shiftedTarget : nullptr);
      } else {
        materialize(i, need[i], c);
      }
      for (int m : reads[i])
        if (lastPass[m] == t) storage_[m] = PixelBlock(), materialized_[m] = Buf{};
    }
    if (delivered) return;
    if (isMaterialized_[root]) {
      forTiles(rect, [&](const IRect& t) { sink(materialized_[root].view(t)); });
      return;
    }
    evaluateTiles(root, rect, nullptr, &sink);
  }

 private:
  // The whole-region node whose pixels the root shows as they are (through forwarding nodes,
  // which move them by dx, dy), needed over just what the root shows: it may hand its result
  // to the sink as it makes it. −1 when there is none, or the sink needs aligned tiles.
  int streamedNode(const IRect& rect, const std::vector<IRect>& need,
                   const std::vector<char>& shared, int& dx, int& dy) const {
    if (settings_.tileAlign > 1) return -1;
    int i = static_cast<int>(g_.nodes.size()) - 1;
    IRect r = rect;
    while (const auto* fwd = dynamic_cast<const ForwardingNode*>(g_.nodes[i])) {
      if (!fwd->pixelExtent().contains(r)) return -1;
      dx += fwd->dx(), dy += fwd->dy();
      r = r.offset(-fwd->dx(), -fwd->dy());
      i = g_.inputs[i][0];
    }
    const Node* node = g_.nodes[i];
    if (!node->needsWholeRegion() || shared[i] || need[i] != r || !node->pixelExtent().contains(r))
      return -1;
    return i;
  }

  // The tiles for a request: squares of the configured side, or when none is, large tiles for
  // a request that gives every worker kTilesPerWorker of 384 x 192 pixels or more, so the
  // workers still finish together; smaller requests (a preview, a thumbnail) keep the usual
  // ones. Large tiles spend less on their margins (a blur's, a resampling's reach); wide ones
  // read long runs of each row. 96 rows hold a tile's floats to 0.6 MB, within a core's cache:
  // 192 were 1.8 % faster on one thread but held 14 MiB more at a 12 MP export's peak (8
  // workers' tile blocks), for the same CPU on 8. Below eight such shares a worker (3 MP on 8
  // workers) the usual tiles cost the same time and hold 14 MiB less.
  TileShape tileShape(const IRect& rect) const {
    if (settings_.tileSize > 0) {
      const int side = std::max(16, settings_.tileSize);
      return {side, side};
    }
    constexpr TileShape kLarge{384, 96};
    constexpr int kTilesPerWorker = 8, kShareRows = 192;
    const int workers = TilePool::shared().workerCount();
    const int threads = settings_.threads <= 0 ? workers : std::min(settings_.threads, workers);
    const long long shares = static_cast<long long>((rect.w + kLarge.w - 1) / kLarge.w) *
                             ((rect.h + kShareRows - 1) / kShareRows);
    return shares >= static_cast<long long>(kTilesPerWorker) * threads ? kLarge : kUsualTiles;
  }

  // The tiles for the pass rendering `top` over `rect`. The request's large tiles pay where the
  // pass computes several nodes (long rows spread each node's per-row cost) or reaches beyond
  // its tiles (a blur's or a resampling's margin) so far that the usual ones would spend more
  // than kMarginAllowed on it, measured against a region four times as wide in the middle of
  // the request (away from clamped edges). A pass of a node or two is bound by memory: the
  // usual tiles keep its floats within a core's cache while the next step reads them.
  TileShape passTiles(int top, const IRect& rect, const std::vector<int>& sub) const {
    constexpr double kMarginAllowed = 1.05;
    constexpr int kWider = 4, kNodesForLargeTiles = 4;
    if (settings_.tileSize > 0 || (tile_.w <= kUsualTiles.w && tile_.h <= kUsualTiles.h))
      return tile_;
    const auto computed = std::count_if(sub.begin(), sub.end(), [&](int i) {
      return !isMaterialized_[i] && !g_.nodes[i]->inputs().empty();
    });
    if (computed >= kNodesForLargeTiles) return tile_;
    const auto middle = [&](int w, int h) {
      w = std::min(w, rect.w), h = std::min(h, rect.h);
      return IRect{rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
    };
    const IRect tile = middle(kUsualTiles.w, kUsualTiles.h),
                wide = middle(kWider * kUsualTiles.w, kWider * kUsualTiles.h);
    if (wide.area() <= tile.area()) return tile_;
    const auto work = [&](const IRect& r) {
      const std::vector<long long> a = areas(top, r, sub);
      double sum = 0;
      for (int i : sub) sum += double(a[i]);
      return sum / double(r.area());
    };
    const double perPixelWide = work(wide);
    if (perPixelWide <= 0) return tile_;
    return work(tile) > kMarginAllowed * perPixelWide ? tile_ : kUsualTiles;
  }

  void forTiles(const IRect& rect, const std::function<void(const IRect&)>& fn) {
    forTiles(rect, tile_, fn);
  }
  void forTiles(const IRect& rect, TileShape shape, const std::function<void(const IRect&)>& fn) {
    const int tx = (rect.w + shape.w - 1) / shape.w, ty = (rect.h + shape.h - 1) / shape.h;
    const int align = std::max(1, settings_.tileAlign);
    // Columns split at multiples of 16 where the tiles are wide, so rows convert in whole
    // vectors: only the last tile's may end in part of one.
    constexpr int kColumnVector = 16;
    const int columnAlign =
        rect.w / tx >= 4 * kColumnVector ? std::lcm(align, kColumnVector) : align;
    // Tiles of (nearly) equal size, so the workers finish together.
    auto edge = [](int origin, int length, int parts, int k, int align) {
      if (k == parts) return origin + length;
      const int at = static_cast<int>(static_cast<long long>(length) * k / parts);
      return origin + at / align * align;
    };
    // Rows count upward, so aligned row edges are measured from the top.
    auto rowEdge = [&](int k) {
      return align == 1 ? edge(rect.y, rect.h, ty, k, 1)
                        : rect.maxY() - edge(0, rect.h, ty, ty - k, align);
    };
    TilePool::shared().run(tx * ty, settings_.threads, [&](int i) {
      const int cx = i % tx, cy = i / tx;
      const IRect t =
          IRect::fromEdges(edge(rect.x, rect.w, tx, cx, columnAlign), rowEdge(cy),
                           edge(rect.x, rect.w, tx, cx + 1, columnAlign), rowEdge(cy + 1));
      if (!t.empty()) fn(t);
    });
  }

  // How much more of input k node i reads per tile than per whole request, relative to the
  // sizes asked: above 1 when the node reaches beyond its tile (a blur's margin), so the
  // input's pixels near tile edges would be computed by several tiles.
  double tileOverlap(int i, int k, const IRect& c) const {
    if (c.w <= tile_.w && c.h <= tile_.h) return 1;
    const Node* node = g_.nodes[i];
    const int pw = std::min(c.w, tile_.w), ph = std::min(c.h, tile_.h);
    const IRect probe{c.x + (c.w - pw) / 2, c.y + (c.h - ph) / 2, pw, ph};
    const long long whole = node->regionOfInterest(k, c).area();
    const long long tile = node->regionOfInterest(k, probe).area();
    if (whole <= 0 || tile <= 0) return 1;
    return (double(tile) / double(probe.area())) / (double(whole) / double(c.area()));
  }

  // Each tile pass (the final one over the root, and one per input of a whole-region node)
  // renders every node it reaches. A node reached by more than one pass, or read by a node
  // that reaches beyond its tile, is marked to be rendered once over the union of what they
  // need and kept (nearest the root first, within kSharedBudgetFloats); forwarding nodes and
  // leaves are left to be recomputed.
  std::vector<char> sharedNodes(const std::vector<IRect>& need) const {
    constexpr long long kNone = -1, kSeveral = -2;
    constexpr double kOverlapWorthKeeping = 1.05;
    // A node computed straight from leaves (a resampled generator) is cheap to compute again
    // at tile edges: it is kept only when its readers reach well beyond their tiles.
    constexpr double kLeafOverlapWorthKeeping = 1.25;
    const int n = static_cast<int>(g_.nodes.size());
    const int root = n - 1;
    std::vector<long long> reader(n, kNone);
    std::vector<char> shared(n, 0);
    std::vector<double> overlap(n, 1);  // the most any reader's tiles reach beyond themselves
    long long budget = kSharedBudgetFloats;
    for (int i = root; i >= 0; --i) {
      const Node* node = g_.nodes[i];
      const IRect c = need[i].intersect(node->pixelExtent());
      if (c.empty()) continue;
      const bool whole = node->needsWholeRegion();
      const bool computed = !node->inputs().empty() && !dynamic_cast<const ForwardingNode*>(node);
      const bool fromLeaves = std::all_of(node->inputs().begin(), node->inputs().end(),
                                          [](const NodePtr& in) { return in->inputs().empty(); });
      const bool readAcrossTiles =
          overlap[i] > (fromLeaves ? kLeafOverlapWorthKeeping : kOverlapWorthKeeping);
      if ((reader[i] == kSeveral || readAcrossTiles) && i != root && !whole && computed &&
          need[i].area() * 4 <= budget) {
        shared[i] = 1;
        budget -= need[i].area() * 4;
      }
      for (int k = 0; k < static_cast<int>(g_.inputs[i].size()); ++k) {
        if (node->regionOfInterest(k, c).empty()) continue;
        if (!whole) {
          // Through forwarding nodes to the node that computes the pixels.
          int in = g_.inputs[i][k];
          while (dynamic_cast<const ForwardingNode*>(g_.nodes[in])) in = g_.inputs[in][0];
          overlap[in] = std::max(overlap[in], tileOverlap(i, k, c));
        }
        long long pass = reader[i];
        if (i == root || shared[i]) pass = static_cast<long long>(i) << 20;
        if (whole) pass = (static_cast<long long>(i) << 20) + 1 + k;
        long long& r = reader[g_.inputs[i][k]];
        r = r == kNone ? pass : (r == pass ? r : kSeveral);
      }
    }
    return shared;
  }

  // For each kept node and the root, the kept nodes its pass reads: those it reaches from its
  // top without passing through another kept node.
  std::vector<std::vector<int>> keptReads(const std::vector<char>& kept) const {
    const int n = static_cast<int>(g_.nodes.size());
    std::vector<std::vector<int>> reads(n);
    std::vector<int> mark(n, -1);
    for (int p = 0; p < n; ++p) {
      if (!kept[p] && p != n - 1) continue;
      std::vector<int> stack(g_.inputs[p].begin(), g_.inputs[p].end());
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (mark[i] == p) continue;
        mark[i] = p;
        if (kept[i]) {
          reads[p].push_back(i);
          continue;
        }
        for (int in : g_.inputs[i]) stack.push_back(in);
      }
    }
    return reads;
  }

  // The kept nodes in the order they are rendered: each after the kept nodes its pass reads,
  // those taken deepest first (by the memory their own passes hold beyond what they keep),
  // so few finished frames wait while another is made.
  std::vector<int> schedule(const std::vector<char>& kept,
                            const std::vector<std::vector<int>>& reads,
                            const std::vector<IRect>& need) const {
    const int n = static_cast<int>(g_.nodes.size());
    std::vector<long long> size(n, 0), peak(n, -1);
    for (int i = 0; i < n; ++i)
      if (kept[i]) size[i] = need[i].area() * (halfKept_[i] || halvesWhole_[i] ? 2 : 4);
    std::vector<std::vector<int>> ordered(n);  // reads in the order they are rendered
    // Inputs before readers, so the reads' peaks are known before their reader's.
    for (int p = 0; p < n; ++p) {
      if (!kept[p] && p != n - 1) continue;
      std::vector<int> r = reads[p];
      std::stable_sort(r.begin(), r.end(),
                       [&](int a, int b) { return peak[a] - size[a] > peak[b] - size[b]; });
      long long held = 0, top = 0;
      for (int j : r) top = std::max(top, held + peak[j]), held += size[j];
      peak[p] = std::max(top, held + size[p]);
      ordered[p] = std::move(r);
    }
    std::vector<int> order;
    std::vector<char> done(n, 0);
    auto visit = [&](auto&& self, int p) -> void {
      for (int j : ordered[p])
        if (!done[j]) self(self, j);
      done[p] = 1;
      if (kept[p]) order.push_back(p);
    };
    visit(visit, n - 1);
    return order;
  }

  // Half floats for node i over `region`, and what stores a finished tile of it there (from any
  // worker); heldAsHalves(i) once every pixel is stored.
  TileSink halfStore(int i, const IRect& region) {
    const std::size_t floats = static_cast<std::size_t>(region.area()) * 4;
    storage_[i] = regionBlock(floats, (floats + 1) / 2);
    HalfBuf& h = halves_[i];
    h = {reinterpret_cast<std::uint16_t*>(storage_[i].data()),
         static_cast<std::ptrdiff_t>(region.w) * 4, region};
    return [&h](const Buf& tile) {
      for (int y = tile.rect.y; y < tile.rect.maxY(); ++y)
        toHalves(tile.row(y), h.at(tile.rect.x, y), 4 * tile.rect.w);
    };
  }
  void heldAsHalves(int i) {
    materialized_[i] = Buf{nullptr, 0, halves_[i].rect};
    isMaterialized_[i] = true;
    halfKept_[i] = 1;
  }

  // Renders shared node i over `region` tile by tile into half floats.
  void keepAsHalves(int i, const IRect& region) {
    const TileSink store = halfStore(i, region);
    evaluateTiles(i, region, nullptr, &store);
    heldAsHalves(i);
  }

  // Zeroes node i's half floats outside `keep`, as a kept float buffer is.
  void clearHalvesOutside(int i, const IRect& keep) const {
    const HalfBuf& h = halves_[i];
    forRunsOutside(h.rect, keep, [&](int x, int y, int w) {
      std::memset(h.at(x, y), 0, sizeof(std::uint16_t) * 4 * w);
    });
  }

  // Copies the overlap of kept node i into dst and zeroes the rest of dst.
  void copyKept(const Buf& dst, int i) const {
    if (!halfKept_[i]) return copyInto(dst, materialized_[i]);
    const HalfBuf& h = halves_[i];
    const IRect o = dst.rect.intersect(h.rect);
    dst.clearOutside(o);
    for (int y = o.y; y < o.maxY(); ++y) h.readRow(o.x, y, o.maxY(), dst.at(o.x, y), 4 * o.w);
  }

  // Renders whole-region node i over `region`, into a buffer kept as its pixels; or, given a
  // sink the node can hand its result to as it makes it, into the sink and the target (returns
  // true then). Without a sink, a node held as halves hands its result to half floats where it
  // can.
  bool materialize(int i, const IRect& region, const IRect& inside, const TileSink* sink = nullptr,
                   const SRGB8Target* target = nullptr) {
    TileSink halves;
    if (!sink && halvesWhole_[i]) halves = halfStore(i, region), sink = &halves;
    const auto handedOver = [&] {
      if (!halves) return true;
      clearHalvesOutside(i, inside);
      heldAsHalves(i);
      return false;
    };
    const Node* node = g_.nodes[i];
    ParallelFor par = [this](int count, const std::function<void(int)>& fn) {
      TilePool::shared().run(count, settings_.threads, fn);
    };
    auto output = [&] {
      storage_[i] = regionBlock(static_cast<std::size_t>(region.area()) * 4);
      return Buf{storage_[i].data(), static_cast<std::ptrdiff_t>(region.w) * 4, region};
    };
    auto kept = [&](const Buf& out) {
      out.clearOutside(inside);
      materialized_[i] = out;
      isMaterialized_[i] = true;
      return false;
    };
    if (node->readsInputRows() && g_.inputs[i].size() == 1) {
      const int in = g_.inputs[i][0];
      const IRect r = node->regionOfInterest(0, inside);
      const bool direct =
          isMaterialized_[in] && !halfKept_[in] && materialized_[in].rect.contains(r);
      if (!direct && !r.empty()) {
        const std::vector<int> sub = subgraph(in);
        if (bandsPay(in, r, sub)) {
          // Rows in strips a tile wide, each rendered straight into the band.
          const int ts = tile_.w;
          const InputRows rows{
              r, [&, in](const Buf& dst) {
                const std::function<void(const Buf&)> noSink;
                for (int x = dst.rect.x; x < dst.rect.maxX(); x += ts) {
                  const IRect t{x, dst.rect.y, std::min(ts, dst.rect.maxX() - x), dst.rect.h};
                  renderTile(in, t, sub, &dst, noSink);
                }
              }};
          if (sink && node->renderWholeToSink(inside, nullptr, &rows, par, *sink, target))
            return handedOver();
          const Buf out = output();
          node->renderWholeFromRows(out.view(inside), rows, par);
          return kept(out);
        }
      }
    }
    std::vector<PixelBlock> inStore;
    std::vector<Buf> ins;
    for (int k = 0; k < static_cast<int>(g_.inputs[i].size()); ++k) {
      const int in = g_.inputs[i][k];
      const IRect r = node->regionOfInterest(k, inside);
      if (isMaterialized_[in] && !halfKept_[in] && materialized_[in].rect.contains(r)) {
        ins.push_back(materialized_[in]);
        continue;
      }
      inStore.push_back(regionBlock(static_cast<std::size_t>(std::max(0LL, r.area())) * 4));
      Buf b{inStore.back().data(), static_cast<std::ptrdiff_t>(r.w) * 4, r};
      if (!r.empty()) evaluateTiles(in, r, &b, nullptr);
      ins.push_back(b);
    }
    if (sink && node->renderWholeToSink(inside, ins.data(), nullptr, par, *sink, target))
      return handedOver();
    const Buf out = output();
    node->renderWhole(out.view(inside), ins.data(), par);
    return kept(out);
  }

  // Evaluates node `top` over `rect` tile by tile, writing into `dest` when given, and/or
  // handing each tile to `sink`.
  void evaluateTiles(int top, const IRect& rect, const Buf* dest,
                     const std::function<void(const Buf&)>* sinkPtr) {
    const std::vector<int> sub = subgraph(top);
    const std::function<void(const Buf&)> noSink;
    const auto& sink = sinkPtr ? *sinkPtr : noSink;
    forTiles(rect, boundedTiles(top, rect, sub, passTiles(top, rect, sub)),
             [&](const IRect& t) { renderTile(top, t, sub, dest, sink); });
  }

  // `shape` split in halves, the longer side first, while a node of the pass asks more than
  // kTileRegionPixels for a tile in the middle of `rect` and halving the tile nearly halves
  // that (a downscale asks for many times its tile; a blur's margin stays as its tile shrinks,
  // and smaller tiles would only compute it more often), or while a node asks for more than a
  // tile may hold; down to kMinTileSide.
  TileShape boundedTiles(int top, const IRect& rect, const std::vector<int>& sub,
                         TileShape shape) const {
    constexpr double kSplitPays = 0.7;
    const auto largest = [&](TileShape s) {
      const int w = std::min(s.w, rect.w), h = std::min(s.h, rect.h);
      const IRect probe{rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
      const std::vector<long long> a = areas(top, probe, sub);
      return *std::max_element(a.begin(), a.end());
    };
    long long now = largest(shape);
    while (now > kTileRegionPixels && (shape.w > kMinTileSide || shape.h > kMinTileSide)) {
      TileShape half = shape;
      if (shape.w >= shape.h)
        half.w = std::max(kMinTileSide, shape.w / 2);
      else
        half.h = std::max(kMinTileSide, shape.h / 2);
      const long long then = largest(half);
      if (now * 4 <= static_cast<long long>(kMaxTileFloats) && then > kSplitPays * now) break;
      shape = half, now = then;
    }
    return shape;
  }

  // The subgraph from `top` down to materialized nodes, in topological order.
  std::vector<int> subgraph(int top) const {
    std::vector<int> sub;
    std::vector<char> seen(g_.nodes.size(), 0);
    std::vector<int> stack{top};
    seen[top] = 1;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      sub.push_back(i);
      if (isMaterialized_[i]) continue;
      for (int in : g_.inputs[i])
        if (!seen[in]) seen[in] = 1, stack.push_back(in);
    }
    std::sort(sub.begin(), sub.end());
    return sub;
  }

  // The area each node of `sub` renders when `top` is asked for `rect`.
  std::vector<long long> areas(int top, const IRect& rect, const std::vector<int>& sub) const {
    std::vector<IRect> q(g_.nodes.size());
    std::vector<long long> area(g_.nodes.size(), 0);
    q[top] = rect;
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
      const int i = *it;
      if (isMaterialized_[i]) continue;
      area[i] = q[i].area();
      const IRect c = q[i].intersect(g_.nodes[i]->pixelExtent());
      if (c.empty()) continue;
      for (int k = 0; k < static_cast<int>(g_.inputs[i].size()); ++k) {
        const int in = g_.inputs[i][k];
        q[in] = q[in].unite(g_.nodes[i]->regionOfInterest(k, c));
      }
    }
    return area;
  }

  // Whether rendering `top` over `rect` in bands of a few rows a tile wide costs about what
  // rendering it whole does: no node under it reaches much beyond its band.
  bool bandsPay(int top, const IRect& rect, const std::vector<int>& sub) const {
    constexpr int kBandRows = 8;
    constexpr double kOverlapAllowed = 1.05;
    const int ts = tile_.w;
    const IRect band{rect.x + (rect.w - std::min(rect.w, ts)) / 2,
                     rect.y + (rect.h - std::min(rect.h, kBandRows)) / 2, std::min(rect.w, ts),
                     std::min(rect.h, kBandRows)};
    const std::vector<long long> whole = areas(top, rect, sub), part = areas(top, band, sub);
    for (int i : sub) {
      if (isMaterialized_[i] || whole[i] <= 0) continue;
      if (double(part[i]) / double(band.area()) >
          kOverlapAllowed * double(whole[i]) / double(rect.area()))
        return false;
    }
    return true;
  }

  void renderTile(int top, const IRect& tile, const std::vector<int>& sub, const Buf* dest,
                  const std::function<void(const Buf&)>& sink) {
    const int n = static_cast<int>(g_.nodes.size());
    Arena& arena = threadArena();
    // The blocks go back however the tile ends, a refused allocation included.
    struct Release {
      Arena& arena;
      ~Release() { arena.releaseAll(); }
    } release{arena};
    std::vector<IRect> q(n);
    std::vector<int> uses(n, 0), block(n, -1), readItself(n, 0);
    std::vector<Buf> buf(n);
    q[top] = tile;
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
      const int i = *it;
      if (isMaterialized_[i]) continue;
      const IRect c = q[i].intersect(g_.nodes[i]->pixelExtent());
      if (c.empty()) continue;
      for (int k = 0; k < static_cast<int>(g_.inputs[i].size()); ++k) {
        const int in = g_.inputs[i][k];
        q[in] = q[in].unite(g_.nodes[i]->regionOfInterest(k, c));
        ++uses[in];
        if (g_.nodes[i]->readsInputItself(k)) ++readItself[in];
      }
    }
    // An input every reader in the tile reads for itself is not rendered.
    auto unrendered = [&](int i) {
      return i != top && !isMaterialized_[i] && uses[i] > 0 && readItself[i] == uses[i];
    };
    auto releaseInputs = [&](int i) {
      for (int in : g_.inputs[i])
        if (--uses[in] == 0 && block[in] >= 0) arena.release(block[in]);
    };
    // A point operation read only by one point operation, over the same pixels and inside its
    // own extent, runs inside that one a row at a time instead of filling a tile of its own.
    std::vector<int> fusedInto(n, -1);
    std::vector<char> fusesInputs(n, 0);
    for (int i : sub) {
      if (!pointOps_[i] || isMaterialized_[i] || q[i].empty()) continue;
      const IRect c = q[i].intersect(g_.nodes[i]->pixelExtent());
      for (int in : g_.inputs[i])
        if (pointOps_[in] && !isMaterialized_[in] && uses[in] == 1 && in != top && q[in] == c &&
            g_.nodes[in]->pixelExtent().contains(c))
          fusedInto[in] = i, fusesInputs[i] = 1;
    }
    // A kept half-float node read only by point operations, inside the region kept, is turned
    // into floats a row at a time as they read it instead of being copied into a tile first.
    std::vector<char> streamed(n, 0), readsStreamed(n, 0);
    for (int i : sub) streamed[i] = isMaterialized_[i] && halfKept_[i] && i != top && !q[i].empty();
    for (int i : sub) {
      if (isMaterialized_[i] || q[i].empty()) continue;
      const IRect c = q[i].intersect(g_.nodes[i]->pixelExtent());
      if (c.empty()) continue;
      for (int in : g_.inputs[i])
        if (streamed[in] && !(pointOps_[i] && halves_[in].rect.contains(c))) streamed[in] = 0;
    }
    for (int i : sub)
      for (int in : g_.inputs[i]) readsStreamed[i] = readsStreamed[i] || streamed[in];
    for (int i : sub) {
      if (q[i].empty() || fusedInto[i] >= 0 || streamed[i] || unrendered(i)) continue;
      const Node* node = g_.nodes[i];
      if (isMaterialized_[i]) {
        const Buf& m = materialized_[i];
        if (!halfKept_[i] && m.rect.contains(q[i]) && !(i == top && dest)) {
          buf[i] = m;
          continue;
        }
        // A request outside the rendered region (or into a destination) is copied.
        if (i == top && dest) {
          buf[i] = dest->view(q[i]);
        } else {
          block[i] = arena.acquire(static_cast<std::size_t>(q[i].area()) * 4);
          buf[i] = Buf{arena.data(block[i]), static_cast<std::ptrdiff_t>(q[i].w) * 4, q[i]};
        }
        copyKept(buf[i], i);
        continue;
      }
      const IRect c = q[i].intersect(node->pixelExtent());
      const auto* fwd = dynamic_cast<const ForwardingNode*>(node);
      if (fwd && c == q[i] && !(i == top && dest)) {
        const int in = g_.inputs[i][0];
        buf[i] = Buf{buf[in].at(q[i].x - fwd->dx(), q[i].y - fwd->dy()), buf[in].stride, q[i]};
        block[i] = block[in];
        if (block[i] >= 0) arena.retain(block[i]);
        releaseInputs(i);
        continue;
      }
      if (i == top && dest) {
        buf[i] = dest->view(q[i]);
      } else {
        block[i] = arena.acquire(static_cast<std::size_t>(q[i].area()) * 4);
        buf[i] = Buf{arena.data(block[i]), static_cast<std::ptrdiff_t>(q[i].w) * 4, q[i]};
      }
      if (!c.empty()) {
        Buf ins[8];
        std::vector<Buf> many;
        Buf* inp = ins;
        const int k = static_cast<int>(g_.inputs[i].size());
        if (k > 8) many.resize(k), inp = many.data();
        for (int j = 0; j < k; ++j) {
          const int in = g_.inputs[i][j];
          if (q[in].empty()) {
            inp[j] = Buf{};
          } else {
            inp[j] = buf[in];
          }
        }
        if (fusesInputs[i] || readsStreamed[i]) {
          const std::vector<int> tree = fusedTree(i, fusedInto);
          renderFused(tree, buf[i].view(c), buf, fusedInto, streamed);
          for (int t : tree) releaseInputs(t);
        } else {
          node->render(buf[i].view(c), inp);
          releaseInputs(i);
        }
      }
      buf[i].clearOutside(c);
    }
    if (sink) sink(buf[top]);
  }

  // Point operation `root` and those fused into it, inputs before their readers.
  std::vector<int> fusedTree(int root, const std::vector<int>& fusedInto) const {
    std::vector<int> tree;
    auto add = [&](auto&& self, int i) -> void {
      for (int in : g_.inputs[i])
        if (fusedInto[in] == i && std::find(tree.begin(), tree.end(), in) == tree.end())
          self(self, in);
      tree.push_back(i);
    };
    add(add, root);
    return tree;
  }

  // Runs a fused tree over out.rect a row at a time: each fused operation writes a row of
  // scratch that its reader takes; the last one writes `out`. Streamed kept inputs are turned
  // into a row of scratch each before the row's operations run.
  void renderFused(const std::vector<int>& tree, const Buf& out, const std::vector<Buf>& buf,
                   const std::vector<int>& fusedInto, const std::vector<char>& streamed) const {
    std::vector<int> rows;  // the streamed inputs
    for (int t : tree)
      for (int in : g_.inputs[t])
        if (streamed[in] && std::find(rows.begin(), rows.end(), in) == rows.end())
          rows.push_back(in);
    const std::size_t rowFloats = static_cast<std::size_t>(out.rect.w) * 4;
    thread_local std::vector<float> scratch;
    scratch.resize(rowFloats * (tree.size() + rows.size()));
    std::vector<float*> slot(g_.nodes.size(), nullptr);
    for (std::size_t t = 0; t < tree.size(); ++t) slot[tree[t]] = scratch.data() + rowFloats * t;
    for (std::size_t k = 0; k < rows.size(); ++k)
      slot[rows[k]] = scratch.data() + rowFloats * (tree.size() + k);
    const int root = tree.back();
    Row r{};
    r.n = out.rect.w;
    r.x = out.rect.x;
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      r.y = y;
      for (int in : rows)
        halves_[in].readRow(out.rect.x, y, out.rect.maxY(), slot[in], static_cast<int>(rowFloats));
      for (int t : tree) {
        r.out = t == root ? out.row(y) : slot[t];
        r.p = pointOps_[t]->params.data();
        const auto& ins = g_.inputs[t];
        for (std::size_t k = 0; k < ins.size(); ++k)
          r.in[k] = fusedInto[ins[k]] == t || streamed[ins[k]] ? slot[ins[k]]
                                                               : buf[ins[k]].at(out.rect.x, y);
        pointOps_[t]->fn(r);
      }
    }
  }

  // Floats kept for nodes read by several passes in one render (1 GiB).
  static constexpr long long kSharedBudgetFloats = 1LL << 28;

  EvalSettings settings_;
  TileShape tile_;  // the tiles of this request
  Graph g_;
  std::vector<Buf> materialized_;
  std::vector<bool> isMaterialized_;
  std::vector<PixelBlock> storage_;  // a kept node's pixels
  std::vector<HalfBuf> halves_;      // those kept as half floats
  std::vector<char> halfKept_;       // kept nodes held as half floats
  std::vector<char> halvesWhole_;    // whole-region nodes to hold as half floats where they can
  std::vector<const PointOp*> pointOps_;
};

}  // namespace

void evaluate(const NodePtr& root, const IRect& rect, const EvalSettings& settings,
              const std::function<void(const Buf&)>& sink) {
  if (rect.empty()) return;
  Evaluation(root, settings).run(rect, sink);
}

std::size_t largestRenderBufferPixels() { return largestFloats.load() / 4; }
void resetLargestRenderBuffer() { largestFloats.store(0); }
std::size_t maxTilePixels() { return kMaxTileFloats / 4; }

}  // namespace ci
