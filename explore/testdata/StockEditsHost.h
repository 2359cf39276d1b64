#pragma once

#include <memory>
#include <vector>

#include "catalog/EditsHost.h"
#include "platform/uikit/Image.h"

namespace mirvok::testing {

// A photo host over the given stores: a catalog edit is the default values, and every
// thumbnail is `stock` at once (none while `renders` is off).
class StockEditsHost : public EditsHost {
 public:
  explicit StockEditsHost(Stores stores) : EditsHost(std::move(stores)) {}

  template <class Host = StockEditsHost>
  static std::shared_ptr<Host> make(Stores stores) {
    auto host = std::make_shared<Host>(std::move(stores));
    host->start();
    return host;
  }

  EditMedia media() const override { return EditMedia::photo; }
  LightweightPreset preset(const CatalogEdit& edit) override {
    return cachedCatalogPreset(edit, [] { return PresetParams{}; });
  }
  ThumbnailRenderer thumbnailRenderer() override {
    if (!renders) return nullptr;
    return [stock = stock](const LightweightPreset&, cg::Size) { return stock; };
  }

  bool renders = true;
  ImageRef stock = ui::Image::make(1, 1, std::vector<uint8_t>(4, 200));
};

}  // namespace mirvok::testing
