#pragma once

#include "platform/foundation/Error.h"

namespace gpu {

// A failure of the GPU framework: no device, an image it cannot render, a bad destination.
class GPUError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

}  // namespace gpu
