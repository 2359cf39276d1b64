#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace ci {

// A filter key that the filter does not have, or a value of the wrong type for a key.
class KeyError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// A kernel that cannot be made: unknown function name, bad library data, wrong arguments.
class KernelError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// A render that cannot be done: bad destination, size or format.
class RenderError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

}  // namespace ci
