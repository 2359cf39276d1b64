/*
 * Blurs an image along a straight line by averaging samples on a segment centred on each pixel.
 * motionBlur checks the inputs and hands the image back unchanged when there is nothing to blur;
 * otherwise it wraps the image's node in a MotionBlurNode. The node works out its shifts and
 * weights once, when built, and render only reads them. The reach gathered in the same loop sizes
 * the region of interest, which must cover whatever render reads.
 */
#include <cmath>
#include <vector>

#include "platform/coreimage/Blur.h"
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{
    {"inputImage", KeyType::Image, {}, {}, {}, "Image"},
    {"inputRadius", KeyType::Number, 20.0, 0.0, 100.0, "Radius"},
    {"inputAngle", KeyType::Number, 0.0, -3.141592653589793, 3.141592653589793, "Angle"}};

// The mean of samples one pixel apart along the line through each pixel, radius pixels each
// way. Each sample is the whole tile shifted by a constant offset: four weighted row adds.
class MotionBlurNode final : public Node {
 public:
  // The negative insets grow the extent by the segment's projection on each axis: radius 20 at 30
  // degrees adds about 17.3 pixels left and right and 10 above and below.
  MotionBlurNode(const NodePtr& in, double radius, double angle)
      : Node(in->extent().insetBy(-std::abs(radius * std::cos(angle)),
                                  -std::abs(radius * std::sin(angle))),
             {in}) {
    // Rounding up keeps the step at one pixel or less while the ends land exactly on the radius:
    // 2.5 gives n = 3, a step of 0.833 and 7 taps.
    const int n = static_cast<int>(std::ceil(radius));
    const double c = std::cos(angle), s = std::sin(angle);
    const double step = n > 0 ? radius / n : 0;
    for (int k = -n; k <= n; ++k) {
      const double dx = k * step * c, dy = k * step * s;
      Tap t;
      // Floor, not truncation, keeps the fractions in [0, 1) for negative shifts: -0.5 becomes ix
      // = -1 and fx = 0.5.
      t.ix = static_cast<int>(std::floor(dx));
      t.iy = static_cast<int>(std::floor(dy));
      const float fx = static_cast<float>(dx - t.ix), fy = static_cast<float>(dy - t.iy);
      const float w = 1.0f / (2 * n + 1);
      // A tap's four bilinear weights add up to w, and the 2n + 1 taps to 1, so flat areas keep
      // their value.
      t.w[0] = w * (1 - fx) * (1 - fy), t.w[1] = w * fx * (1 - fy);
      t.w[2] = w * (1 - fx) * fy, t.w[3] = w * fx * fy;
      taps_.push_back(t);
      // The extra pixel covers the right and upper neighbours that render reads.
      reachX_ = std::max(reachX_, std::abs(t.ix) + 1);
      reachY_ = std::max(reachY_, std::abs(t.iy) + 1);
    }
  }
  IRect regionOfInterest(int, const IRect& out) const override {
    return out.outset(reachX_, reachY_);
  }
  void render(const Buf& out, const Buf* in) const override {
    const int w4 = out.rect.w * 4;
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      float* o = out.row(y);
      // The taps add into the row, so it has to start at zero.
      std::fill(o, o + w4, 0.0f);
      for (const Tap& t : taps_) {
        // Output pixel x reads input x + ix (+1) at rows y + iy (+1).
        const float* a = in[0].at(out.rect.x + t.ix, y + t.iy);
        const float* b = in[0].at(out.rect.x + t.ix, y + t.iy + 1);
        for (int i = 0; i < w4; ++i)
          o[i] += t.w[0] * a[i] + t.w[1] * a[i + 4] + t.w[2] * b[i] + t.w[3] * b[i + 4];
      }
    }
  }

 private:
  struct Tap {
    int ix = 0, iy = 0;
    float w[4] = {};
  };
  std::vector<Tap> taps_;
  int reachX_ = 1, reachY_ = 1;
};

std::optional<Image> motionBlur(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const double radius = std::min(f.number("inputRadius"), kMaxBlurRadius);
  // Written as a negation so that a NaN radius also returns the input.
  if (!(radius > 0) || in->isEmpty()) return in;
  return Image(std::make_shared<MotionBlurNode>(in->node(), radius, f.number("inputAngle")),
               in->sampling());
}

}  // namespace

void addMotionBlurFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIMotionBlur", "Motion Blur", kKeys, motionBlur});
}

}  // namespace ci
