#pragma once

#include <algorithm>
#include <memory>

#include "platform/uikit/Image.h"

namespace mirvok::test {

// Two pictures with the same pixels (the bundle makes a new picture on every lookup).
inline bool samePicture(const std::shared_ptr<const ui::Image>& a,
                        const std::shared_ptr<const ui::Image>& b) {
  const auto x = a ? a->cgImage() : nullptr;
  const auto y = b ? b->cgImage() : nullptr;
  return x && y && x->byteCount() == y->byteCount() &&
         std::equal(x->bytes(), x->bytes() + x->byteCount(), y->bytes());
}

}  // namespace mirvok::test
