// CIPixellate (square cells) and CIHexagonalPixellate: every cell takes the colour of the
// input pixel at its centre (clamped into the extent). An infinite input is pixellated over the
// whole plane.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputCenter", KeyType::Vector, Vector(150, 150), {}, {}, "Center"},
                       {"inputScale", KeyType::Number, 8.0, 1.0, 100.0, "Scale"}};

// std::round (halves away from zero) without a library call; v − trunc(v) is exact.
inline double roundHalfAway(double v) {
  const double t = std::trunc(v);
  return std::fabs(v - t) >= 0.5 ? t + std::copysign(1.0, v) : t;
}

struct HexColumn {
  double a, b;            // squared distance across to each candidate centre, over the cell width
  std::ptrdiff_t ia, ib;  // the floats into a row of the columns they sample
};

class PixellateNode final : public Node {
 public:
  PixellateNode(const NodePtr& in, double cx, double cy, double scale, bool hex)
      : Node(in->extent(), {in}), cx_(cx), cy_(cy), s_(scale), hex_(hex), src_(in->pixelExtent()) {}
  IRect regionOfInterest(int, const IRect& out) const override {
    const int reach = static_cast<int>(std::ceil(s_)) + 2;
    return out.outset(reach, reach).intersect(src_);
  }
  void render(const Buf& out, const Buf* in) const override {
    const IRect roi = regionOfInterest(0, out.rect);
    auto clampX = [&](double p) {
      return std::clamp(static_cast<int>(std::floor(p)), roi.x, roi.maxX() - 1);
    };
    auto clampY = [&](double p) {
      return std::clamp(static_cast<int>(std::floor(p)), roi.y, roi.maxY() - 1);
    };
    auto copy = [&](float* o, int ix, int iy) {
      const float* p = in[0].at(ix, iy);
      o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = p[3];
    };
    // Per column of the tile: the squared distances across to the two candidate centres, over
    // the width once (the width again is applied per pixel), and the columns sampled.
    thread_local std::vector<HexColumn> columns;
    if (hex_) {
      const double w = s_;
      columns.resize(static_cast<std::size_t>(out.rect.w));
      for (int x = out.rect.x; x < out.rect.maxX(); ++x) {
        const double ux = (x + 0.5 - cx_) / w;
        const double ax = roundHalfAway(ux), bx = std::floor(ux) + 0.5;
        columns[x - out.rect.x] = {(ux - ax) * (ux - ax) * w, (ux - bx) * (ux - bx) * w,
                                   std::ptrdiff_t(clampX(cx_ + ax * w) - in[0].rect.x) * 4,
                                   std::ptrdiff_t(clampX(cx_ + bx * w) - in[0].rect.x) * 4};
      }
    }
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      float* o = out.row(y);
      if (!hex_) {
        const int iy = clampY(cy_ + (std::floor((y + 0.5 - cy_) / s_) + 0.5) * s_);
        for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4)
          copy(o, clampX(cx_ + (std::floor((x + 0.5 - cx_) / s_) + 0.5) * s_), iy);
        continue;
      }
      // Pointy-top hexagons of width s: the nearer of two candidate lattice centres, one on the
      // integer lattice (a) and one on the lattice shifted by half a cell (b). What depends on
      // the row is worked out once per row, what depends on the column once per tile.
      const double h = s_ * std::sqrt(3.0);
      const double uy = (y + 0.5 - cy_) / h;
      const double ay = std::round(uy), by = std::floor(uy) + 0.5;
      const double dya = (uy - ay) * (uy - ay) * h * h, dyb = (uy - by) * (uy - by) * h * h;
      const float* rowA = in[0].row(clampY(cy_ + ay * h));
      const float* rowB = in[0].row(clampY(cy_ + by * h));
      const HexColumn* col = columns.data();
      // The nearer centre's pixel by a select rather than a branch: the choice alternates from
      // pixel to pixel in no pattern a predictor learns.
      for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4, ++col) {
        const bool nearA = col->a * s_ + dya <= col->b * s_ + dyb;
        std::memcpy(o, nearA ? rowA + col->ia : rowB + col->ib, 4 * sizeof(float));
      }
    }
  }

 private:
  double cx_, cy_, s_;
  bool hex_;
  IRect src_;
};

template <bool kHex>
std::optional<Image> pixellate(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const Vector c = f.vector("inputCenter");
  const double scale = std::max(1.0, f.number("inputScale"));
  if (in->isEmpty()) return in;
  return Image(std::make_shared<PixellateNode>(in->node(), c.x(), c.y(), scale, kHex),
               in->sampling());
}

}  // namespace

void addPixellateFilters(std::vector<FilterDefinition>& d) {
  d.push_back({"CIPixellate", "Pixellate", kKeys, pixellate<false>});
  d.push_back({"CIHexagonalPixellate", "Hexagonal Pixellate", kKeys, pixellate<true>});
}

}  // namespace ci
