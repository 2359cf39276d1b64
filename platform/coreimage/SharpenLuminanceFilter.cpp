/*
 * Sharpens by adding a scaled difference between luma and its Gaussian blur to red, green and
 * blue. sharpenLuminance returns the input as it is when there is nothing to do, and otherwise
 * builds a node whose constructor prepares the kernel. render computes luma over the output
 * rectangle plus s_ pixels on each side, blurs it horizontally, then vertically, and applies the
 * difference. That margin ties together regionOfInterest, the kernel length and the buffer
 * offsets.
 */
#include <cmath>
#include <vector>

#include "platform/coreimage/Blur.h"
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputRadius", KeyType::Number, 1.69, 0.0, 20.0, "Radius"},
                       {"inputSharpness", KeyType::Number, 0.4, 0.0, 2.0, "Sharpness"}};

// Unsharp mask on luma: every channel gains sharpness × (Y − blurred Y); chroma stays.
class SharpenLuminanceNode final : public Node {
 public:
  // Reads its input through a clamp, so the border is not darkened by the transparent outside.
  SharpenLuminanceNode(const NodePtr& in, double sigma, float sharpness)
      : Node(in->extent(), {makeClampNode(in)}), sharpness_(sharpness) {
    s_ = gaussianOutset(sigma);
    double total = 0;
    for (int k = -s_; k <= s_; ++k) {
      const double w = std::exp(-k * k / (2 * sigma * sigma));
      weights_.push_back(static_cast<float>(w));
      total += w;
    }
    // Weights that sum to 1 make the blur of a flat area equal its luma, so flat areas gain
    // nothing.
    for (auto& w : weights_) w = static_cast<float>(w / total);
  }
  IRect regionOfInterest(int, const IRect& out) const override { return out.outset(s_, s_); }
  void render(const Buf& out, const Buf* in) const override {
    const int w = out.rect.w, h = out.rect.h, W = w + 2 * s_, H = h + 2 * s_;
    thread_local std::vector<float> luma, horiz, blurred;  // per-thread scratch
    // resize keeps what an earlier call left, so the sums below are cleared before they
    // accumulate.
    luma.resize(static_cast<std::size_t>(W) * H);
    horiz.resize(static_cast<std::size_t>(w) * H);
    blurred.resize(w);
    // The margin rows are blurred horizontally too, since the vertical pass needs s_ rows above
    // and below each output row.
    for (int j = 0; j < H; ++j) {
      const float* p = in[0].at(out.rect.x - s_, out.rect.y - s_ + j);
      float* l = luma.data() + static_cast<std::size_t>(j) * W;
      for (int i = 0; i < W; ++i)
        l[i] = kLumaR * p[4 * i] + kLumaG * p[4 * i + 1] + kLumaB * p[4 * i + 2];
      float* d = horiz.data() + static_cast<std::size_t>(j) * w;
      std::fill(d, d + w, 0.0f);
      for (int k = 0; k <= 2 * s_; ++k)
        for (int i = 0; i < w; ++i) d[i] += weights_[k] * l[i + k];
    }
    for (int y = 0; y < h; ++y) {
      std::fill(blurred.begin(), blurred.end(), 0.0f);
      for (int k = 0; k <= 2 * s_; ++k) {
        const float* hrow = horiz.data() + static_cast<std::size_t>(y + k) * w;
        for (int i = 0; i < w; ++i) blurred[i] += weights_[k] * hrow[i];
      }
      const float* src = in[0].at(out.rect.x, out.rect.y + y);
      // Skips the margin on both axes to line luma up with the output pixel.
      const float* l = luma.data() + static_cast<std::size_t>(y + s_) * W + s_;
      float* o = out.row(out.rect.y + y);
      for (int i = 0; i < w; ++i) {
        // Luma 0.6 over a blur of 0.5 at sharpness 0.4 adds 0.04 to each colour channel.
        const float d = sharpness_ * (l[i] - blurred[i]);
        o[4 * i] = src[4 * i] + d, o[4 * i + 1] = src[4 * i + 1] + d,
              o[4 * i + 2] = src[4 * i + 2] + d;
        o[4 * i + 3] = src[4 * i + 3];
      }
    }
  }

 private:
  float sharpness_;
  int s_ = 0;
  std::vector<float> weights_;
};

std::optional<Image> sharpenLuminance(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  // The luma blur is a direct kernel: radii past 100 pixels are taken as 100.
  const double radius = std::min(f.number("inputRadius"), 100.0);
  const float sharpness = static_cast<float>(f.number("inputSharpness"));
  // The negated comparison also catches a NaN radius; a sigma of 0 would divide by zero in the
  // kernel.
  if (sharpness == 0 || !(radius > 0) || in->isEmpty()) return in;
  return Image(std::make_shared<SharpenLuminanceNode>(in->node(), radius, sharpness),
               in->sampling());
}

}  // namespace

void addSharpenLuminanceFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CISharpenLuminance", "Sharpen Luminance", kKeys, sharpenLuminance});
}

}  // namespace ci
