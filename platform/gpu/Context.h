#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Image.h"

namespace cg {
class PixelBuffer;
}

namespace gpu {

// A render into a pixel buffer that has been started; await it, then read its outcome.
class RenderTask {
 public:
  explicit RenderTask(std::shared_ptr<CommandBuffer> buffer) : buffer_(std::move(buffer)) {}
  void waitUntilCompleted() const { buffer_->waitUntilCompleted(); }
  std::optional<std::string> error() const { return buffer_->error(); }
  CommandBuffer::Status status() const { return buffer_->status(); }

 private:
  std::shared_ptr<CommandBuffer> buffer_;
};

// The framework's context on a device.
class Context {
 public:
  // Throws GPUError when there is no device.
  static std::shared_ptr<Context> make(const std::shared_ptr<Device>& device);

  const std::shared_ptr<Device>& device() const { return device_; }

  // The image as a Core Image image (premultiplied, in the working space); throws GPUError for
  // an image with an empty or infinite extent.
  ci::Image makeCIImage(const Image& image) const;

  // Starts rendering the image into the 32-bit BGRA buffer, which must have the image's size
  // (rounded to whole pixels). The framework's values are sRGB-encoded already, so they are
  // written as they are whether or not the destination is marked `sRGB`;
  // `destinationAlphaType` nonPremultiplied writes straight alpha. Throws GPUError when the
  // task cannot be started (wrong format or size, unrenderable image).
  std::shared_ptr<RenderTask> startTask(const Image& image, cg::PixelBuffer& buffer, bool sRGB,
                                        AlphaType destinationAlphaType) const;

  // What startTask writes into a 32-bit BGRA buffer with straight alpha, premultiplied again and
  // read back as a Core Image image over that buffer in `space` (extent at the origin), as a
  // recipe: the same values, computed tile by tile inside the render that reads them instead
  // of a whole frame at once. Nothing for an image whose extent is not whole pixels.
  std::optional<ci::Image> makeReadBackImage(const Image& image,
                                             const cg::ColorSpaceRef& space) const;

 private:
  explicit Context(std::shared_ptr<Device> device);
  std::shared_ptr<Device> device_;
  std::shared_ptr<CommandQueue> queue_;
  std::shared_ptr<ci::Context> renderer_;
};

}  // namespace gpu
