/*
 * Converts planar 4:2:0 video pixels into the float rows that image rendering works on. Each
 * output row is cut into short runs: the three planes become BGRA bytes in a small stack buffer,
 * and those bytes are then decoded through the sRGB encoding. Rows are addressed from the bottom,
 * so every plane access goes through one flip.
 */
#include "platform/coreimage/YCbCrNode.h"

#include <algorithm>

#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/YuvConversion.h"

namespace ci {

YCbCr420Node::YCbCr420Node(std::shared_ptr<const std::uint8_t[]> storage,
                           std::array<const std::uint8_t*, 3> planes,
                           std::array<std::size_t, 3> rowBytes, int width, int height)
    : Node(cg::Rect(0, 0, width, height), {}),
      storage_(std::move(storage)),
      planes_(planes),
      rowBytes_(rowBytes),
      height_(height) {}

const cg::PixelLayout& YCbCr420Node::layout() {
  static const cg::PixelLayout l = *cg::PixelLayout::of(cg::PixelFormat::bgra8(), 3);
  return l;
}

const Encoding& YCbCr420Node::encoding() {
  static const Encoding srgb = Encoding::of(cg::ColorSpace::sRGB());
  return srgb;
}

const std::uint8_t* YCbCr420Node::row(std::size_t plane, int y) const {
  // The planes start at the top while y counts from the bottom. With height 4, y = 0 is luma row 3
  // and chroma row 3 / 2 = 1, since two luma rows share one chroma row.
  const int fromTop = height_ - 1 - y;
  return planes_[plane] +
         static_cast<std::size_t>(plane == 0 ? fromTop : fromTop / 2) * rowBytes_[plane];
}

void YCbCr420Node::bgraPixels(int x, int y, int n, std::uint8_t* bgra) const {
  cg::yuv420RowToBgra(row(0, y), row(1, y), row(2, y), x, n, bgra);
}

void YCbCr420Node::prefetch(int x, int y, int n) const {
  prefetchRow(row(0, y) + x, static_cast<std::size_t>(n));
  prefetchRow(row(1, y) + x / 2, static_cast<std::size_t>(n + 1) / 2);
  prefetchRow(row(2, y) + x / 2, static_cast<std::size_t>(n + 1) / 2);
}

void YCbCr420Node::render(const Buf& out, const Buf*) const {
  constexpr int kRun = 64;
  alignas(32) std::uint8_t bgra[kRun * 4];
  for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
    if (y + 1 < out.rect.maxY()) prefetch(out.rect.x, y + 1, out.rect.w);
    float* o = out.row(y);
    for (int x = 0; x < out.rect.w; x += kRun) {
      // The last run may be short: a width of 150 gives runs of 64, 64 and 22.
      const int n = std::min(kRun, out.rect.w - x);
      bgraPixels(out.rect.x + x, y, n, bgra);
      decodeRow(layout(), bgra, encoding(), o + 4 * x, n);
    }
  }
}

}  // namespace ci
