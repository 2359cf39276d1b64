/*
 * Builds a horizontal strip of edit buttons from the presets a host offers. The body observes both
 * the host and its thumbnail cache, so a change in either builds the strip anew, with a grey cell
 * wherever the cache has no picture yet. It only reads thumbnails and requests none. A tap goes
 * back to the host, which applies the preset.
 */
#include "catalog/EditsTabStandIn.h"

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/ImageView.h"

namespace mirvok {
namespace {

// One thumbnail as a kit image view.
class ThumbnailRepresentable final : public sui::ViewRepresentable {
 public:
  explicit ThumbnailRepresentable(std::shared_ptr<const ui::Image> image)
      : image_(std::move(image)) {}
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    auto view = ui::ImageView::make(image_);
    view->setContentMode(ui::ContentMode::scaleAspectFill);
    view->setClipsToBounds(true);
    return view;
  }
  void updateUIView(ui::View& view, sui::RepresentableContext&) const override {
    // The cast relies on makeUIView having made an ImageView; content mode and clipping stay as
    // set there, so only the picture is replaced.
    static_cast<ui::ImageView&>(view).setImage(image_);
  }

 private:
  std::shared_ptr<const ui::Image> image_;
};

struct StandInTab {
  std::shared_ptr<EditsHost> host;
  bool applyOnly = true;

  sui::AnyView body(sui::Context& ctx) const {
    ctx.observe(host);
    const auto cache = ctx.observe(host->tabThumbnailsRef());
    auto presets = host->firstRowPresets();
    // Presets of the first row keep their place, and a further one is added only if its stable key
    // is new. First row A, B and further B, C give A, B, C.
    for (auto& p : host->morePresets(true)) {
      const auto key = p.stableKey();
      const bool seen =
          std::any_of(presets.begin(), presets.end(),
                      [&](const LightweightPreset& q) { return q.stableKey() == key; });
      if (!seen) presets.push_back(std::move(p));
    }
    if (presets.empty()) return sui::Text("NO EDITS YET").accessibilityIdentifier("editsTab.empty");
    // One local copy of the map serves the whole loop, because find and end must come from the
    // same map and thumbnails() returns a new one per call.
    const auto thumbnails = cache->thumbnails();
    std::vector<sui::AnyView> cells;
    for (const auto& preset : presets) {
      const auto key = preset.stableKey();
      const auto it = thumbnails.find(key);
      sui::AnyView picture =
          it != thumbnails.end()
              ? sui::Representable(std::make_shared<ThumbnailRepresentable>(it->second))
              : sui::AnyView(sui::Color(ui::Color::white(0.85)));
      // The button's action holds the host weakly, so a strip that outlives the host does not keep
      // it alive and a late tap does nothing.
      auto weak = std::weak_ptr<EditsHost>(host);
      cells.push_back(
          sui::Button(sui::VStack(sui::HorizontalAlignment::center, 4,
                                  {picture.frame(86, 110), sui::Text(preset.name).lineLimit(1)}),
                      [weak, preset] {
                        if (auto h = weak.lock()) h->apply(preset, [] {});
                      })
              .accessibilityIdentifier("editsTab.edit." + key));
    }
    sui::ScrollOptions options;
    options.axis = sui::Axis::horizontal;
    options.showsIndicators = false;
    return sui::ScrollView(
               sui::HStack(sui::VerticalAlignment::top, 6, std::move(cells)).padding(10), options)
        .accessibilityIdentifier("editsTab");
  }
};

}  // namespace

sui::AnyView EditsTabStandInView(std::shared_ptr<EditsHost> host, bool applyOnly) {
  return StandInTab{std::move(host), applyOnly};
}

}  // namespace mirvok
