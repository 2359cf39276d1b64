/*
 * Renders an image's node graph into encoded pixels, delivered to caller memory, tiles, strips, a
 * pixel buffer or a CGImage. The paths reduce the bounds to a whole-pixel rect and give evaluate()
 * a callback that encodes each finished tile row by row. Working rows count upwards while output
 * rows run top first, so y is flipped through r.maxY(). The pixel buffer and CGImage forms build
 * on render() and renderTiles(). Callbacks may run on several threads, hence the per-thread buffer
 * and the strips' lock and counter.
 */
#include "platform/coreimage/Context.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Evaluator.h"
#include "platform/coreimage/Node.h"
#include "platform/coreimage/Pixels.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/YuvConversion.h"

namespace ci {

std::shared_ptr<Context> Context::make(const ContextOptions& options) {
  return std::shared_ptr<Context>(new Context(options));
}

namespace {

// The bounds as whole pixels; throws RenderError for empty, infinite or fractional bounds.
IRect pixelBounds(const cg::Rect& bounds) {
  const IRect r = IRect::fromRect(bounds);
  if (r.empty() || bounds.isInfinite())
    throw RenderError("ci::Context::render: bounds must be finite and not empty");
  // The destination holds exactly the bounds' rows and columns, so a fractional edge, which
  // would round outward past them, is refused.
  const double tolerance = 1e-9;
  // A left edge at 0.5 rounds outward to 0, which is off by 0.5, so it throws.
  if (std::abs(r.x - bounds.minX()) > tolerance || std::abs(r.y - bounds.minY()) > tolerance ||
      std::abs(r.maxX() - bounds.maxX()) > tolerance ||
      std::abs(r.maxY() - bounds.maxY()) > tolerance)
    throw RenderError("ci::Context::render: bounds must lie on whole pixels");
  return r;
}

EvalSettings settingsOf(const ContextOptions& o) {
  return {o.threads, o.tileSize, o.workingFormat == Format::RGBAh};
}

}  // namespace

void Context::render(const Image& image, void* data, std::size_t rowBytes, const cg::Rect& bounds,
                     Format format, const cg::ColorSpaceRef& colorSpace) const {
  const IRect r = pixelBounds(bounds);
  if (!data) throw RenderError("ci::Context::render: no destination");
  const std::size_t bpp = bytesPerPixel(format);
  if (rowBytes < static_cast<std::size_t>(r.w) * bpp)
    throw RenderError("ci::Context::render: " + std::to_string(rowBytes) +
                      " row bytes are too few for width " + std::to_string(r.w));
  auto* base = static_cast<std::uint8_t*>(data);
  const Encoding enc = Encoding::of(colorSpace);
  EvalSettings settings = settingsOf(options_);
  // Rows top first: working row y is the destination's row r.maxY() - 1 - y.
  const auto at = [&](int x, int y) {
    // With bounds from y = 0 to 10, working row 9 goes to offset 0 and row 0 to 9 · rowBytes. Row
    // bytes beyond the width are padding and stay untouched.
    return base + static_cast<std::size_t>(r.maxY() - 1 - y) * rowBytes +
           static_cast<std::size_t>(x - r.x) * bpp;
  };
  const SRGB8Target target{format == Format::BGRA8, at};
  // Offered only for 8-bit formats in sRGB encoding. The settings hold a mere pointer, so the
  // target must outlive evaluate().
  if ((format == Format::RGBA8 || format == Format::BGRA8) && enc.kind == Encoding::Kind::SRGB)
    settings.srgb8 = &target;
  evaluate(image.node(), r, settings, [&](const Buf& tile) {
    const std::size_t bytes = static_cast<std::size_t>(tile.rect.w) * bpp;
    for (int y = tile.rect.y; y < tile.rect.maxY(); ++y) {
      std::uint8_t* dst = at(tile.rect.x, y);
      // The next working row lies one row earlier in memory. The tile's last row is skipped, as
      // the address before it may precede the buffer.
      if (y + 1 < tile.rect.maxY()) prefetchRowForWriting(dst - rowBytes, bytes);
      encodeRow(tile.row(y), format, enc, dst, tile.rect.w);
    }
  });
}

void Context::renderTiles(const Image& image, const cg::Rect& bounds, Format format,
                          const cg::ColorSpaceRef& colorSpace, int tileAlign,
                          const std::function<void(const TileBytes&)>& sink) const {
  const IRect r = pixelBounds(bounds);
  const std::size_t bpp = bytesPerPixel(format);
  const Encoding enc = Encoding::of(colorSpace);
  EvalSettings settings = settingsOf(options_);
  settings.tileAlign = tileAlign;
  evaluate(image.node(), r, settings, [&](const Buf& tile) {
    // Reused by later tiles on the same thread, so the bytes passed to the sink are valid only
    // until it returns.
    thread_local std::vector<std::uint8_t> bytes;
    const std::size_t rowBytes = static_cast<std::size_t>(tile.rect.w) * bpp;
    bytes.resize(rowBytes * static_cast<std::size_t>(tile.rect.h));
    for (int y = tile.rect.y; y < tile.rect.maxY(); ++y)
      encodeRow(tile.row(y), format, enc,
                bytes.data() + static_cast<std::size_t>(tile.rect.maxY() - 1 - y) * rowBytes,
                tile.rect.w);
    // The position is counted from the top left of the bounds: for bounds of height 10 from y = 0,
    // a tile with rows 6 to 9 is at y = 0.
    sink({tile.rect.x - r.x, r.maxY() - tile.rect.maxY(), tile.rect.w, tile.rect.h, bytes.data(),
          rowBytes});
  });
}

void Context::renderStrips(const Image& image, const cg::Rect& bounds, Format format,
                           const cg::ColorSpaceRef& colorSpace, std::size_t rows,
                           const cg::StripSink& sink) const {
  const IRect r = pixelBounds(bounds);
  if (rows == 0) throw RenderError("ci::Context::renderStrips: a strip needs rows");
  const std::size_t bpp = bytesPerPixel(format), rowBytes = static_cast<std::size_t>(r.w) * bpp;
  // Rounds up so that a shorter last strip counts: height 10 in strips of 4 rows gives 3 strips,
  // of 4, 4 and 2 rows.
  const std::size_t height = static_cast<std::size_t>(r.h), count = (height + rows - 1) / rows;
  const Encoding enc = Encoding::of(colorSpace);
  const cg::ColorSpaceRef space = colorSpace ? colorSpace : cg::ColorSpace::sRGB();
  struct Strip {
    std::mutex lock;
    std::unique_ptr<std::uint8_t[]> pixels;  // made by the first tile that reaches the strip
    std::atomic<std::size_t> missing{0};     // pixels no tile has written yet
  };
  const auto stripRows = [&](std::size_t k) { return std::min(height, (k + 1) * rows) - k * rows; };
  std::unique_ptr<Strip[]> strips(new Strip[count]);
  // The counts must be complete before evaluation starts, since the first tile already subtracts
  // from them.
  for (std::size_t k = 0; k < count; ++k) strips[k].missing = stripRows(k) * r.w;
  evaluate(image.node(), r, settingsOf(options_), [&](const Buf& tile) {
    // The tile's rows counted from the top of the bounds.
    const std::size_t top = static_cast<std::size_t>(r.maxY() - tile.rect.maxY());
    const std::size_t bottom = static_cast<std::size_t>(r.maxY() - tile.rect.y);
    // A tile may span several strips: output rows 3 to 8 with strips of 4 rows touch strips 0, 1
    // and 2.
    for (std::size_t k = top / rows; k < count && k * rows < bottom; ++k) {
      Strip& strip = strips[k];
      std::uint8_t* base;
      {
        // The lock covers only the allocation. Encoding runs outside it because tiles write
        // separate pixels of the strip.
        const std::lock_guard guard(strip.lock);
        if (!strip.pixels) strip.pixels.reset(new std::uint8_t[stripRows(k) * rowBytes]);
        base = strip.pixels.get();
      }
      const std::size_t y0 = std::max(top, k * rows),
                        y1 = std::min(bottom, k * rows + stripRows(k));
      for (std::size_t oy = y0; oy < y1; ++oy)
        encodeRow(
            tile.row(r.maxY() - 1 - static_cast<int>(oy)), format, enc,
            base + (oy - k * rows) * rowBytes + static_cast<std::size_t>(tile.rect.x - r.x) * bpp,
            tile.rect.w);
      const std::size_t written = (y1 - y0) * static_cast<std::size_t>(tile.rect.w);
      // fetch_sub returns the count before the subtraction, so only the tile that brings it to 0
      // goes on. The acquire-release order makes the other tiles' pixels visible to it.
      if (strip.missing.fetch_sub(written, std::memory_order_acq_rel) != written) continue;
      // The last tile of the strip hands it over, then lets its pixels go.
      std::shared_ptr<const std::uint8_t[]> pixels(strip.pixels.release());
      const auto bitmap =
          cg::Image::make(static_cast<std::size_t>(r.w), stripRows(k), rowBytes,
                          pixelFormat(format), space, pixels, stripRows(k) * rowBytes);
      if (!bitmap) throw RenderError("ci::Context::renderStrips: no bitmap for the format");
      // Strips are handed over as they complete, not in order from the top, so the sink has to go
      // by k.
      sink(k, *bitmap);
    }
  });
}

void Context::render(const Image& image, cg::PixelBuffer& buffer, const cg::Rect& bounds,
                     const cg::ColorSpaceRef& colorSpace) const {
  const IRect r = IRect::fromRect(bounds);
  // The buffer is filled from edge to edge, so there is no partial rendering into a larger one.
  if (static_cast<std::size_t>(r.w) != buffer.width() ||
      static_cast<std::size_t>(r.h) != buffer.height())
    throw RenderError("ci::Context::render: bounds do not match the pixel buffer's size");
  const cg::ColorSpaceRef& space = colorSpace ? colorSpace : buffer.colorSpace();
  if (buffer.isPlanar()) {
    // Tiles of whole 2 × 2 chroma blocks, each encoded as BGRA and turned into the planes.
    renderTiles(image, r.toRect(), Format::BGRA8, space, 2, [&](const TileBytes& t) {
      const auto at = [&](std::size_t plane, int x, int y) {
        return buffer.baseAddressOfPlane(plane) +
               static_cast<std::ptrdiff_t>(y) *
                   static_cast<std::ptrdiff_t>(buffer.bytesPerRowOfPlane(plane)) +
               x;
      };
      const auto stride = [&](std::size_t plane) {
        return static_cast<std::ptrdiff_t>(buffer.bytesPerRowOfPlane(plane));
      };
      // Chroma planes have half the size, so a tile at (16, 8) starts at (8, 4) in them. The
      // alignment of 2 keeps these halves exact and stops two tiles from sharing a chroma sample.
      cg::bgraToYuv420(t.data, static_cast<std::ptrdiff_t>(t.rowBytes), t.width, t.height,
                       {at(0, t.x, t.y), stride(0), at(1, t.x / 2, t.y / 2), stride(1),
                        at(2, t.x / 2, t.y / 2), stride(2)});
    });
    return;
  }
  const Format f =
      buffer.pixelFormatType() == cg::PixelBuffer::Format::BGRA32 ? Format::BGRA8 : Format::RGBAh;
  render(image, buffer.baseAddress(), buffer.bytesPerRow(), r.toRect(), f, space);
}

cg::ImageRef Context::createCGImage(const Image& image, const cg::Rect& rect, Format format,
                                    const cg::ColorSpaceRef& colorSpace) const {
  const IRect r = IRect::fromRect(rect);
  // Unlike render(), this returns null for an empty, infinite or too large rect instead of
  // throwing.
  if (r.empty() || rect.isInfinite() ||
      !cg::imageSizeAllowed(static_cast<std::size_t>(r.w), static_cast<std::size_t>(r.h),
                            bytesPerPixel(format)))
    return nullptr;
  const cg::ColorSpaceRef space = colorSpace ? colorSpace : options_.outputColorSpace;
  const std::size_t rowBytes = static_cast<std::size_t>(r.w) * bytesPerPixel(format);
  auto data = std::make_shared<std::vector<std::uint8_t>>(rowBytes * static_cast<std::size_t>(r.h));
  // Passes the rounded rect, so fractional bounds are accepted here: x from 0.5 to 1.5 gives an
  // image 2 pixels wide.
  render(image, data->data(), rowBytes, r.toRect(), format, space);
  return cg::Image::make(static_cast<std::size_t>(r.w), static_cast<std::size_t>(r.h), rowBytes,
                         pixelFormat(format), space ? space : cg::ColorSpace::sRGB(),
                         std::move(data));
}

// The call goes to a static function, so its effect is not tied to this context.
void Context::clearCaches() const { PixelBlock::releaseCached(); }

}  // namespace ci
