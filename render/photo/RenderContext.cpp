/*
 * Creates the process's render objects in function-local statics and uses them for colour
 * look-ups, pixel-buffer renders and HDR conversion. A look-up takes a Core Image picture into the
 * GPU framework, filters it with a cached bundle picture and brings it back as a read-back image
 * or, failing that, through a pixel buffer. The video look-up stays in the image graph and gives
 * back a recipe instead. A missing device, table picture or render result shows up as null,
 * nothing or the unchanged input, so callers need no GPU check of their own.
 */
#include "render/photo/RenderContext.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/gpu/ColorLookupFilter.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PixelBuffer.h"

namespace mirvok {
namespace {

// One value per thread: a scale set on the thread that starts a render is not seen by a job it
// hands to a queue, which has to set its own.
thread_local float tCurrentScale = 1.0f;

}  // namespace

// The shared render state below is never destroyed: renders on worker threads may still use it
// while the process exits.

const std::shared_ptr<gpu::Device>& RenderContext::device() {
  // Initialisation of a local static runs once even when several threads arrive together, and the
  // heap object is never freed, so the returned reference stays valid for the whole process. The
  // other accessors rely on the same pattern.
  static const auto* d = new std::shared_ptr<gpu::Device>(gpu::Device::systemDefault());
  return *d;
}

// Each call builds a new context; sharing comes from the statics that keep the result.
std::shared_ptr<ci::Context> RenderContext::makeContext(int tileSize) {
  ci::ContextOptions o;
  o.tileSize = tileSize;
  o.useSoftwareRenderer = false;
  o.cacheIntermediates = false;
  o.priorityRequestLow = false;
  // Half floats keep values outside 0 to 1 and between 8-bit steps, so a chain of filters does not
  // clip or band before the conversion to the output space.
  o.workingFormat = ci::Format::RGBAh;
  o.workingColorSpace = cg::ColorSpace::linearSRGB();
  o.outputColorSpace = cg::ColorSpace::sRGB();
  return ci::Context::make(o);
}

const std::shared_ptr<ci::Context>& RenderContext::sharedContext() {
  // Full-size photo renders take larger tiles, which spend less on the blurs' margins.
  static const auto* c = new std::shared_ptr<ci::Context>(makeContext(0));
  return *c;
}

// clearRenderCaches() does not touch this context; it clears the one from sharedContext() only.
const std::shared_ptr<ci::Context>& RenderContext::videoContext() {
  static const auto* c = new std::shared_ptr<ci::Context>(makeContext());
  return *c;
}

const std::shared_ptr<ci::Context>& RenderContext::plainContext() {
  static const auto* c = new std::shared_ptr<ci::Context>(ci::Context::make());
  return *c;
}

const std::shared_ptr<gpu::Context>& RenderContext::gpuContext() {
  // The lambda runs once and its result is kept, null included: a failed start is not tried again
  // later in the process.
  static const auto* c = new std::shared_ptr<gpu::Context>([]() -> std::shared_ptr<gpu::Context> {
    if (!device()) return nullptr;
    try {
      // An exception leaving a static's initialiser would leave it uninitialised and reach the
      // caller; caught here, the failure becomes a stored null that callers can test.
      return gpu::Context::make(device());
    } catch (const fnd::Error&) {
      return nullptr;
    }
  }());
  return *c;
}

const std::shared_ptr<fnd::DispatchQueue>& RenderContext::queue() {
  static const auto* q = new std::shared_ptr<fnd::DispatchQueue>(
      fnd::DispatchQueue::make("com.mirvok.cicontext.queue"));
  return *q;
}

const cg::ColorSpaceRef& RenderContext::deviceRGBColorSpace() {
  static const auto* s = new cg::ColorSpaceRef(cg::ColorSpace::deviceRGB());
  return *s;
}

float RenderContext::currentScale() { return tCurrentScale; }
void RenderContext::setCurrentScale(float scale) { tCurrentScale = scale; }

// Returns before the caches are dropped. The queue is serial, so repeated requests run one after
// another.
void clearRenderCaches() {
  // The job holds the context itself: it may run while the process exits.
  RenderContext::queue()->async(
      [context = RenderContext::sharedContext()] { context->clearCaches(); });
}

// The lock covers the look-up and the insertion but not the file reading, so a slow decode does
// not hold up threads asking for other pictures. A name that is not found is not remembered and is
// searched for again on the next call.
cg::ImageRef bundlePicture(const std::string& name) {
  // The named-picture cache: pictures are immutable and shared.
  static auto* mutex = new std::mutex();
  static auto* cache = new std::map<std::string, cg::ImageRef>();
  {
    std::lock_guard<std::mutex> lock(*mutex);
    auto it = cache->find(name);
    if (it != cache->end()) return it->second;
  }
  const auto path = fnd::Bundle::main().path(name, "png");
  if (!path) return nullptr;
  const auto source = cg::ImageSource::createWithURL(path->string());
  cg::ImageRef picture = source ? source->createImage(0) : nullptr;
  if (!picture) return nullptr;
  std::lock_guard<std::mutex> lock(*mutex);
  // Two threads may decode the same picture at once. emplace keeps the entry that is already
  // there, and the later thread returns its own equal copy.
  cache->emplace(name, picture);
  return picture;
}

ci::Image applyLookupTable(const ci::Image& image, const std::string& named) {
  return applyLookupTable(image, named, RenderContext::gpuContext());
}

namespace {

// The look-up filter of the picture `named` over the image; nothing where applyLookupTable
// returns the image itself.
std::optional<gpu::Image> lookupTableOutput(const ci::Image& image, const std::string& named,
                                            bool roundsToBytes) {
  // An empty or infinite extent gives no finite pixel size to render, so it is turned away before
  // a table is loaded.
  const cg::Rect e = image.extent();
  if (e.isEmpty() || e.isInfinite()) return std::nullopt;
  const cg::ImageRef picture = bundlePicture(named);
  if (!picture) return std::nullopt;
  gpu::ColorLookupFilter filter;
  // The table is indexed by the straight colour. With premultiplied values, a red of 200 at alpha
  // 128 would arrive as 100 and pick the entry of a darker red.
  filter.inputImage = gpu::Image::fromCIImage(image).unpremultiplyingAlpha();
  filter.inputColorLookupTable = gpu::Image::fromCGImage(picture).unpremultiplyingAlpha();
  filter.roundsToBytes = roundsToBytes;
  return filter.outputImage();
}

}  // namespace

ci::Image applyLookupTable(const ci::Image& image, const std::string& named,
                           const std::shared_ptr<gpu::Context>& gpuContext) {
  // Three results are tried in order: the read-back image, the pixel-buffer render, and at last
  // the input itself. Rounding in the filter is left off because the read-back yields the pixel
  // buffer's values.
  if (!gpuContext) return image;
  const auto output = lookupTableOutput(image, named, false);
  if (!output) return image;
  // The pixel buffer's values, computed inside the render that reads them.
  if (auto read = gpuContext->makeReadBackImage(*output, RenderContext::deviceRGBColorSpace()))
    return *read;
  return renderToPixelBuffer(*output, gpuContext).value_or(image);
}

ci::Image applyVideoLookupTable(const ci::Image& image, const std::string& named) {
  const cg::Rect e = image.extent();
  // 12.0 passes and 12.5 does not. Infinity equals its own floor, so the finiteness test is what
  // rejects it; NaN fails as well.
  const auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
  // Off the pixel grid the render into a pixel buffer decides the pixels.
  if (!whole(e.minX()) || !whole(e.minY()) || !whole(e.width()) || !whole(e.height()))
    return applyLookupTable(image, named);
  // The context only decides whether the look-up takes place. Nothing is rendered here: the recipe
  // is evaluated by whichever render later reads the image, so this path does not wait for the
  // GPU.
  const auto& gpuContext = RenderContext::gpuContext();
  const auto output = gpuContext ? lookupTableOutput(image, named, true) : std::nullopt;
  // A frame whose extent starts at (10, 20) is moved by (-10, -20) below.
  if (!output) return image;
  // At the origin, as the pixel buffer's picture is.
  return output->recipe().samplingLinear().transformed(
      cg::AffineTransform::translation(-e.minX(), -e.minY()));
}

std::optional<ci::Image> renderToPixelBuffer(const gpu::Image& image) {
  return renderToPixelBuffer(image, RenderContext::gpuContext());
}

// Blocks the calling thread until the GPU has finished, then edits the pixels on the CPU.
std::optional<ci::Image> renderToPixelBuffer(const gpu::Image& image,
                                             const std::shared_ptr<gpu::Context>& gpuContext) {
  if (!gpuContext) return std::nullopt;
  const cg::Size size = image.size();
  // Rounded to the nearest whole pixel: a side of 0.4 becomes 0 and is refused, 0.5 becomes 1. The
  // test comes before the casts to size_t, which would turn a negative side into a huge one.
  const long w = std::lround(size.width), h = std::lround(size.height);
  if (w < 1 || h < 1) return std::nullopt;
  auto buffer = cg::PixelBuffer::make(size_t(w), size_t(h), cg::PixelBuffer::Format::BGRA32,
                                      RenderContext::deviceRGBColorSpace());
  if (!buffer) return std::nullopt;
  std::shared_ptr<gpu::RenderTask> task;
  try {
    task = gpuContext->startTask(image, *buffer, false, gpu::AlphaType::nonPremultiplied);
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
  // The loop below reads and rewrites the buffer in place, so the GPU must be done writing to it.
  // A task that started can still fail, which is why the error and the status are checked after
  // the wait.
  task->waitUntilCompleted();
  if (task->error() || task->status() != gpu::CommandBuffer::Status::completed) return std::nullopt;
  // The buffer holds straight alpha; premultiply it for Core Image.
  for (size_t y = 0; y < buffer->height(); ++y) {
    // Rows are addressed through bytesPerRow because a row may be padded beyond four bytes per
    // pixel.
    uint8_t* p = buffer->baseAddress() + y * buffer->bytesPerRow();
    // Byte 3 is alpha in BGRA. Adding 127 rounds to nearest: 201 at alpha 128 gives (25728 + 127)
    // / 255 = 101, where plain division would give 100. Opaque pixels are skipped, since alpha 255
    // leaves the colour as it is.
    for (size_t x = 0; x < buffer->width(); ++x, p += 4)
      if (p[3] != 255)
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * p[3] + 127) / 255);
  }
  // Names the colour space the buffer was made with; another one would make Core Image read the
  // same bytes as different colours.
  return ci::Image::fromPixelBuffer(*buffer, RenderContext::deviceRGBColorSpace());
}

// Null means "nothing to convert" as well as "cannot convert": a missing image or colour space, a
// transfer function other than PQ or HLG, and a zero side all end that way.
cg::ImageRef convertHDRImageToDisplayP3(const cg::ImageRef& image) {
  if (!image || !image->colorSpace() || !image->colorSpace()->usesITUR2100TransferFunction())
    return nullptr;
  if (image->width() == 0 || image->height() == 0) return nullptr;
  const auto p3 = cg::ColorSpace::displayP3();
  if (!p3) return nullptr;
  // Eight bits per component in 32-bit pixels, with the fourth byte present but ignored.
  return image->converted(cg::PixelFormat{8, 32, {cg::AlphaInfo::NoneSkipLast}}, p3);
}

}  // namespace mirvok
