#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/coreimage/Image.h"
#include "platform/foundation/Cache.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// Layers that depend only on a few settings and the picture's extent (grain, texture pictures),
// kept as rendered pixels between renders, so the renders of a slider change elsewhere read
// them instead of building them again. Thread-safe; a kept layer is an immutable image, so a
// render that reads one is unaffected when it is replaced or evicted.
class KeptLayers {
 public:
  // At most this many layers, and this many pixels over all of them (16 bytes each).
  static constexpr std::size_t kMaxLayers = 6;
  static constexpr std::size_t kMaxPixels = std::size_t(4) << 20;

  static KeptLayers& shared();
  KeptLayers();
  KeptLayers(const KeptLayers&) = delete;
  KeptLayers& operator=(const KeptLayers&) = delete;

  // The layer `make` builds for the settings named by `key`, over `extent`: the kept pixels
  // when the same key and extent were asked before, else built, rendered over `extent` and
  // kept. An extent that is not whole pixels or larger than the limit, or a failed render, gets
  // the built layer itself, unkept. Nothing when `make` gives nothing. `source`, when the key
  // names an object by its address, is held with the layer so the address stays its own.
  std::optional<ci::Image> layer(const std::string& key, const cg::Rect& extent,
                                 const std::function<std::optional<ci::Image>()>& make,
                                 std::shared_ptr<const void> source = nullptr);
  // While one lives, the layers its thread asks for are built and neither kept nor looked up:
  // for a one-shot render (a full-size export) that no later render reads.
  class OneShot {
   public:
    OneShot();
    ~OneShot();
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;

   private:
    bool was_;
  };
  // How many layers are kept.
  std::size_t count() const { return cache_.count(); }
  void removeAll() { cache_.removeAllObjects(); }

 private:
  struct Kept {
    ci::Image image;
    std::shared_ptr<const void> source;
  };
  fnd::Cache<std::string, Kept> cache_;
};

}  // namespace mirvok
