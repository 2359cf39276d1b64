#include "platform/coreimage/Context.h"

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Evaluator.h"
#include "platform/coreimage/Node.h"
#include "platform/coreimage/Pixels.h"

namespace ci {

std::shared_ptr<Context> Context::make(const ContextOptions& options) {
  return std::shared_ptr<Context>(new Context(options));
}

void Context::render(const Image& image, void* data, std::size_t rowBytes, const cg::Rect& bounds,
                     Format format, const ColorEncoding& colorSpace) const {
  const IRect r = IRect::fromRect(bounds);
  if (r.empty() || bounds.isInfinite())
    throw RenderError("ci::Context::render: bounds must be finite and not empty");
  if (!data) throw RenderError("ci::Context::render: no destination");
  const std::size_t bpp = bytesPerPixel(format);
  if (rowBytes < static_cast<std::size_t>(r.w) * bpp)
    throw RenderError("ci::Context::render: " + std::to_string(rowBytes) +
                      " row bytes are too few for width " + std::to_string(r.w));
  auto* base = static_cast<std::uint8_t*>(data);
  EvalSettings s{options_.threads, options_.tileSize};
  evaluate(image.node(), r, s, [&](const Buf& tile) {
    for (int y = tile.rect.y; y < tile.rect.maxY(); ++y) {
      std::uint8_t* dst = base + static_cast<std::size_t>(r.maxY() - 1 - y) * rowBytes +
                          static_cast<std::size_t>(tile.rect.x - r.x) * bpp;
      encodeRow(tile.row(y), format, colorSpace, dst, tile.rect.w);
    }
  });
}

void Context::clearCaches() const {}

}  // namespace ci
