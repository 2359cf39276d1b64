#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/coreimage/Format.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Image.h"

namespace cg {
class PixelBuffer;
}

namespace ci {

// The kCIContext… options the system passes.
struct ContextOptions {
  Format workingFormat = Format::RGBAh;  // kCIContextWorkingFormat
  // kCIContextWorkingColorSpace: working pixels are linear sRGB; other spaces are not offered.
  cg::ColorSpaceRef workingColorSpace = cg::ColorSpace::linearSRGB();
  cg::ColorSpaceRef outputColorSpace = cg::ColorSpace::sRGB();  // kCIContextOutputColorSpace
  bool cacheIntermediates = true;                               // kCIContextCacheIntermediates
  bool useSoftwareRenderer = false;                             // kCIContextUseSoftwareRenderer
  bool priorityRequestLow = false;                              // kCIContextPriorityRequestLow
  // Engine tuning: worker threads (0: all) and tile side in pixels (0: chosen per request,
  // larger for large ones).
  int threads = 0;
  int tileSize = 128;
};

// The most pixels one working buffer of any render (a tile's, or a whole region's) has held
// since the last reset, over all threads: what a render's memory grows with. For tests and
// benchmarks.
std::size_t largestRenderBufferPixels();
void resetLargestRenderBuffer();
// The most pixels a tile's buffer may hold; a render that would need more, or a whole region
// past a limit many times larger, throws RenderError.
std::size_t maxTilePixels();

// CIContext: renders image recipes into pixels. Safe to use from many threads at once.
class Context {
 public:
  static std::shared_ptr<Context> make(const ContextOptions& options = {});
  const ContextOptions& options() const { return options_; }

  // Renders `bounds` of the image into a bitmap (rows top to bottom, premultiplied alpha) in
  // the given format and colour space (null: working values unchanged). Pixels outside the
  // image's extent are transparent. Throws RenderError for a bad destination (null data,
  // rows too short, empty or infinite bounds, or bounds off the pixel grid: the bitmap holds
  // exactly bounds.width × bounds.height pixels), and when a tile would need more than
  // maxTilePixels() or a region more than a render may hold (the destination may then be
  // partly written).
  void render(const Image& image, void* data, std::size_t rowBytes, const cg::Rect& bounds,
              Format format, const cg::ColorSpaceRef& colorSpace) const;
  // Fills the pixel buffer with `bounds` of the image (the buffer's own colour space when
  // none is given); a 4:2:0 buffer's pixels as 8-bit BGRA would hold them, converted. Throws
  // RenderError when the bounds do not match the buffer's size.
  void render(const Image& image, cg::PixelBuffer& buffer, const cg::Rect& bounds,
              const cg::ColorSpaceRef& colorSpace = nullptr) const;
  // Renders `bounds` of the image as render() does in an 8-bit format, in strips of `rows` rows
  // from the top (the last fewer): each strip, once all its rows are made, goes to `sink` (in
  // parallel, any order) as a bitmap in the colour space (sRGB when null) and is freed after
  // the call, so no more than the strips being made are held. Throws as render() does, and
  // for no rows.
  void renderStrips(const Image& image, const cg::Rect& bounds, Format format,
                    const cg::ColorSpaceRef& colorSpace, std::size_t rows,
                    const cg::StripSink& sink) const;
  // A CGImage of `rect` in the format and colour space (the output colour space when null);
  // nullptr when the rect is empty or infinite or too large for a bitmap. Throws RenderError
  // as render() does for a tile or a region past the limits.
  cg::ImageRef createCGImage(const Image& image, const cg::Rect& rect,
                             Format format = Format::RGBA8,
                             const cg::ColorSpaceRef& colorSpace = nullptr) const;
  // Drops cached intermediates.
  void clearCaches() const;

 private:
  explicit Context(const ContextOptions& o) : options_(o) {}
  // One finished tile of renderTiles: its place in the bounds (from their top-left corner,
  // rows downward) and its pixels, rows top to bottom.
  struct TileBytes {
    int x, y, width, height;
    const std::uint8_t* data;
    std::size_t rowBytes;
  };
  // Renders `bounds` of the image as render() does in an 8-bit format, handing each finished tile
  // to `sink` (in parallel, any order) instead of filling a bitmap. Tile edges lie at multiples of
  // `tileAlign` from the bounds' top-left corner; the bytes are valid only during the call.
  void renderTiles(const Image& image, const cg::Rect& bounds, Format format,
                   const cg::ColorSpaceRef& colorSpace, int tileAlign,
                   const std::function<void(const TileBytes&)>& sink) const;
  ContextOptions options_;
};

}  // namespace ci
