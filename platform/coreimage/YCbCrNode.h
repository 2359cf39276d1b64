#pragma once

// A source node of 4:2:0 planes (internal to coreimage).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/coreimage/Node.h"
#include "platform/coreimage/Pixels.h"
#include "platform/graphics/PixelFormat.h"

namespace ci {

// A BT.709 limited-range 4:2:0 picture (planes stored top row first), read as the opaque 8-bit
// sRGB BGRA pixels it converts to.
class YCbCr420Node final : public Node {
 public:
  YCbCr420Node(std::shared_ptr<const std::uint8_t[]> storage,
               std::array<const std::uint8_t*, 3> planes, std::array<std::size_t, 3> rowBytes,
               int width, int height);
  void render(const Buf& out, const Buf*) const override;
  bool opaque() const override { return true; }

  // The layout of the pixels bgraPixels gives, and their encoding (sRGB).
  static const cg::PixelLayout& layout();
  static const Encoding& encoding();
  // Pixels (x, y) to (x + n - 1, y) as BGRA bytes; y counts from the bottom.
  void bgraPixels(int x, int y, int n, std::uint8_t* bgra) const;
  // Fetches row y's planes from column x for n pixels ahead of reading them.
  void prefetch(int x, int y, int n) const;

 private:
  const std::uint8_t* row(std::size_t plane, int y) const;

  std::shared_ptr<const std::uint8_t[]> storage_;
  std::array<const std::uint8_t*, 3> planes_;
  std::array<std::size_t, 3> rowBytes_;
  int height_;
};

}  // namespace ci
