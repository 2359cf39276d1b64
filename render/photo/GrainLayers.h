#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/coreimage/Image.h"
#include "platform/foundation/Cache.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// Grain layers kept as rendered pixels between renders: a layer depends only on its grain
// settings and the picture's extent, so the renders of a slider change elsewhere read it
// instead of generating it again. Thread-safe; a kept layer is an immutable image, so a render
// that reads one is unaffected when it is replaced or evicted.
class GrainLayers {
 public:
  // At most this many layers, and this many pixels over all of them (16 bytes each).
  static constexpr std::size_t kMaxLayers = 3;
  static constexpr std::size_t kMaxPixels = std::size_t(3) << 20;

  static GrainLayers& shared();
  GrainLayers();
  GrainLayers(const GrainLayers&) = delete;
  GrainLayers& operator=(const GrainLayers&) = delete;

  // The layer `make` builds for the settings named by `key`, over `extent`: the kept pixels
  // when the same key and extent were asked before, else built, rendered over `extent` and
  // kept. An extent that is not whole pixels or larger than the limit, or a failed render, gets
  // the built layer itself, unkept. Nothing when `make` gives nothing.
  std::optional<ci::Image> layer(const std::string& key, const cg::Rect& extent,
                                 const std::function<std::optional<ci::Image>()>& make);
  // How many layers are kept.
  std::size_t count() const { return cache_.count(); }
  void removeAll() { cache_.removeAllObjects(); }

 private:
  fnd::Cache<std::string, ci::Image> cache_;
};

}  // namespace mirvok
