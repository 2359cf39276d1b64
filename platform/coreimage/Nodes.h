#pragma once

// Node kinds shared by Image, filters and kernels (internal to coreimage).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/coreimage/Color.h"
#include "platform/coreimage/Format.h"
#include "platform/coreimage/Node.h"
#include "platform/graphics/Image.h"

namespace cg {
class PixelBuffer;
}

namespace ci {

// One output row of a point operation: n pixels starting at (x, y); in[i] holds the same pixels
// of input i; p are the node's parameters.
struct Row {
  static constexpr int kMaxInputs = 4;
  float* out;
  const float* in[kMaxInputs];
  int n, x, y;
  const float* p;
};
using RowFn = void (*)(const Row&);

// A point operation over its inputs: output pixel (x, y) depends only on input pixels (x, y).
NodePtr makeRowNode(std::vector<NodePtr> inputs, RowFn fn, std::vector<float> params,
                    const cg::Rect& extent);
// The row function and parameters of a point-operation node, so an evaluator can run several
// in one pass; nullptr for other nodes.
struct PointOp {
  RowFn fn;
  std::vector<float> params;
};
const PointOp* pointOpOf(const Node& node);

// The node of the empty image.
NodePtr emptyNode();
// Premultiplied linear working pixel of a colour.
std::array<float, 4> workingColor(const Color& c);
NodePtr makeConstantNode(const std::array<float, 4>& premultiplied);
// The pixels of a bitmap image, decoded per tile; `space` overrides the image's own colour
// space when set, and `manage` false reads values unconverted.
NodePtr makeBitmapNode(cg::ImageRef image, const cg::ColorSpaceRef& space, bool manage);
// An opaque grey picture of one byte a pixel (working value × 255), rows top first, extent
// (0, 0, width, height): a quarter of an RGBA bitmap's memory, the same values.
NodePtr makeGreyLevelsNode(std::shared_ptr<const std::vector<std::uint8_t>> levels, int width,
                           int height);
// The opaque pixels of a 4:2:0 pixel buffer, read from its planes without a copy.
NodePtr makeYCbCr420Node(const cg::PixelBuffer& buffer);

// The stored rows of a bitmap node that holds 8-bit sRGB colour, or of a 4:2:0 node as the
// bytes it converts to, for point operations on encoded values: they read the bytes themselves
// instead of having them decoded to linear values and encoding those again.
class StoredSRGB8 {
 public:
  // Nothing unless `node` is a bitmap node of 8-bit, four-byte sRGB pixels or a 4:2:0 node.
  static std::optional<StoredSRGB8> of(const NodePtr& node);
  const cg::PixelLayout& layout() const;
  // Pixels (x, y) to (x + n - 1, y), in the node's coordinates, as stored four-byte pixels:
  // the bitmap's own bytes, or converted into `scratch` (room for n pixels).
  const std::uint8_t* pixels(int x, int y, int n, std::uint8_t* scratch) const;
  // Fetches row y from column x for n pixels ahead of reading them.
  void prefetch(int x, int y, int n) const;
  // n pixels of this layout to working values, as the node renders them.
  void decode(const std::uint8_t* src, float* dst, int n) const;

 private:
  StoredSRGB8(NodePtr node, bool planar) : node_(std::move(node)), planar_(planar) {}
  NodePtr node_;
  bool planar_;  // a 4:2:0 node, else a bitmap node
};
NodePtr makeCropNode(const NodePtr& in, const cg::Rect& rect);
NodePtr makeTransformNode(const NodePtr& in, const cg::AffineTransform& t, Sampling s);
NodePtr makeClampNode(const NodePtr& in);
// `in` with every channel times `opacity` (≥ 0), the same values a point operation of that
// product gives, where its own pass makes them as it stores its pixels; nullptr where it cannot.
NodePtr foldOpacity(const NodePtr& in, float opacity);
// The image a clamp-to-extent node repeats, or nullptr when `n` is no such node.
NodePtr clampSource(const NodePtr& n);
NodePtr makeSourceOverNode(const NodePtr& top, const NodePtr& background);
// The row function of source-over compositing: in[0] over in[1].
void sourceOverRow(const Row& r);

// A node whose pixels inside its extent are its input's, moved by (dx, dy): the evaluator
// hands out views of the input instead of copying.
class ForwardingNode : public Node {
 public:
  ForwardingNode(const cg::Rect& extent, NodePtr in, int dx, int dy)
      : Node(extent, {std::move(in)}), dx_(dx), dy_(dy) {}
  int dx() const { return dx_; }
  int dy() const { return dy_; }
  IRect regionOfInterest(int, const IRect& out) const override { return out.offset(-dx_, -dy_); }
  bool opaque() const override { return inputs()[0]->opaque(); }
  void render(const Buf& out, const Buf* in) const override;

 private:
  int dx_, dy_;
};

// sRGB transfer functions on one value, extended to negative values by symmetry.
float srgbToLinear(float v);
float linearToSrgb(float v);

}  // namespace ci
