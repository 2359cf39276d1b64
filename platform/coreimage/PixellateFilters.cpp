// CIPixellate (square cells) and CIHexagonalPixellate: every cell takes the colour of the
// input pixel at its centre (clamped into the extent). An infinite input is pixellated over the
// whole plane.
#include <algorithm>
#include <cmath>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputCenter", KeyType::Vector, Vector(150, 150), {}, {}, "Center"},
                       {"inputScale", KeyType::Number, 8.0, 1.0, 100.0, "Scale"}};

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
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      float* o = out.row(y);
      for (int x = out.rect.x; x < out.rect.maxX(); ++x, o += 4) {
        double px, py;
        cellCentre(x + 0.5, y + 0.5, px, py);
        const int ix = std::clamp(static_cast<int>(std::floor(px)), roi.x, roi.maxX() - 1);
        const int iy = std::clamp(static_cast<int>(std::floor(py)), roi.y, roi.maxY() - 1);
        const float* p = in[0].at(ix, iy);
        o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = p[3];
      }
    }
  }

 private:
  void cellCentre(double x, double y, double& px, double& py) const {
    if (!hex_) {
      px = cx_ + (std::floor((x - cx_) / s_) + 0.5) * s_;
      py = cy_ + (std::floor((y - cy_) / s_) + 0.5) * s_;
      return;
    }
    // Pointy-top hexagons of width s: nearest of the two candidate lattice centres.
    const double w = s_, h = s_ * std::sqrt(3.0);
    const double ux = (x - cx_) / w, uy = (y - cy_) / h;
    const double ax = std::round(ux), ay = std::round(uy);
    const double bx = std::floor(ux) + 0.5, by = std::floor(uy) + 0.5;
    const double da = (ux - ax) * (ux - ax) * w * w + (uy - ay) * (uy - ay) * h * h;
    const double db = (ux - bx) * (ux - bx) * w * w + (uy - by) * (uy - by) * h * h;
    px = cx_ + (da <= db ? ax : bx) * w;
    py = cy_ + (da <= db ? ay : by) * h;
  }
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
