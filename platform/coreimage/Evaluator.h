#pragma once

// Demand-driven tiled evaluation of a node graph (internal to coreimage).

#include <functional>

#include "platform/coreimage/Node.h"

namespace ci {

struct EvalSettings {
  int threads = 0;                 // 0: every worker
  int tileSize = 128;              // tile side in pixels; 0: chosen per request by its size
  bool halfIntermediates = false;  // nodes kept for several passes are held as half floats
  int tileAlign = 1;  // tile edges at multiples of this from the request's left and top edges
  // Where the sink puts the pixels as 8-bit sRGB, for a node ending the render that writes
  // them there itself; none: every pixel goes to the sink.
  const SRGB8Target* srgb8 = nullptr;
};

// Renders `root` over `rect`: calls sink with each finished tile (in parallel, any order). The
// tile buffers are valid only during the call.
void evaluate(const NodePtr& root, const IRect& rect, const EvalSettings& settings,
              const std::function<void(const Buf& tile)>& sink);

}  // namespace ci
