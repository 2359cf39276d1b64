#pragma once

#include <memory>
#include <string>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Image.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Image.h"

namespace mirvok {

// The process-wide render resources every image path shares, each made once on first use and
// kept for the process.
class RenderContext {
 public:
  // The default device; null on hardware without one.
  static const std::shared_ptr<gpu::Device>& device();
  static const std::shared_ptr<ci::Context>& sharedContext();
  // A second, independent context for video frames, exports, thumbnails and the warm-up.
  static const std::shared_ptr<ci::Context>& videoContext();
  // Default options, for text pictures.
  static const std::shared_ptr<ci::Context>& plainContext();
  // The GPU look-up framework's context; null without a device or when it cannot be made.
  static const std::shared_ptr<gpu::Context>& gpuContext();
  // The serial queue "com.mirvok.cicontext.queue".
  static const std::shared_ptr<fnd::DispatchQueue>& queue();
  static const cg::ColorSpaceRef& deviceRGBColorSpace();

  // A context with the renderer's options: no intermediate cache, half-float linear sRGB
  // working space, sRGB output; tiles of `tileSize` pixels (0: sized by each request).
  static std::shared_ptr<ci::Context> makeContext(int tileSize = ci::ContextOptions{}.tileSize);

  // The factor by which the picture rendered on this thread is smaller than full resolution;
  // 1 on a thread that never set it.
  static float currentScale();
  static void setCurrentScale(float scale);
};

// Queues the dropping of the shared context's caches on the render-context queue.
void clearRenderCaches();

// The look-up-table picture `named` applied at full strength; the image itself when its extent
// is empty or infinite, without a GPU context, without such a picture, or when any step fails.
ci::Image applyLookupTable(const ci::Image& image, const std::string& named);
// As above with an explicit GPU context (null: none).
ci::Image applyLookupTable(const ci::Image& image, const std::string& named,
                           const std::shared_ptr<gpu::Context>& gpuContext);
// The look-up for a video frame: as applyLookupTable, each value rounded to a byte by the
// look-up itself instead of a read-back pass (within one 8-bit level of it).
ci::Image applyVideoLookupTable(const ci::Image& image, const std::string& named);

// Renders a framework image into a new 32-bit BGRA pixel buffer and wraps it as a Core Image
// image (device RGB, premultiplied); nothing when the size rounds below one pixel or the render
// fails.
std::optional<ci::Image> renderToPixelBuffer(const gpu::Image& image);
std::optional<ci::Image> renderToPixelBuffer(const gpu::Image& image,
                                             const std::shared_ptr<gpu::Context>& gpuContext);

// An HDR bitmap (PQ or HLG transfer) as 8-bit Display P3 without alpha; nothing for any other
// bitmap, which the caller keeps.
cg::ImageRef convertHDRImageToDisplayP3(const cg::ImageRef& image);

// A bundle picture by name ("<name>.png"), as stored; null when the bundle lacks it.
cg::ImageRef bundlePicture(const std::string& name);

}  // namespace mirvok
