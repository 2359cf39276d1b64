#pragma once

#include <cstddef>
#include <memory>

#include "platform/coreimage/Format.h"
#include "platform/coreimage/Image.h"

namespace ci {

// The kCIContext… options the system passes.
struct ContextOptions {
  Format workingFormat = Format::RGBAh;                           // kCIContextWorkingFormat
  ColorEncoding workingColorSpace = ColorEncoding::linearSRGB();  // kCIContextWorkingColorSpace
  ColorEncoding outputColorSpace = ColorEncoding::sRGB();         // kCIContextOutputColorSpace
  bool cacheIntermediates = true;                                 // kCIContextCacheIntermediates
  bool useSoftwareRenderer = false;                               // kCIContextUseSoftwareRenderer
  bool priorityRequestLow = false;                                // kCIContextPriorityRequestLow
  // Engine tuning: worker threads (0: all) and tile side in pixels.
  int threads = 0;
  int tileSize = 256;
};

// CIContext: renders image recipes into pixels. Safe to use from many threads at once.
class Context {
 public:
  static std::shared_ptr<Context> make(const ContextOptions& options = {});
  const ContextOptions& options() const { return options_; }

  // Renders `bounds` of the image into a bitmap (rows top to bottom, premultiplied alpha) in
  // the given format and colour space (ColorEncoding::none(): working values unchanged).
  // Pixels outside the image's extent are transparent. Throws RenderError for a bad
  // destination (null data, rows too short, empty or huge bounds).
  void render(const Image& image, void* data, std::size_t rowBytes, const cg::Rect& bounds,
              Format format, const ColorEncoding& colorSpace) const;
  // Drops cached intermediates.
  void clearCaches() const;

 private:
  explicit Context(const ContextOptions& o) : options_(o) {}
  ContextOptions options_;
};

}  // namespace ci
