/*
 * Draws one edit as a button and ties its thumbnail's work to the cell's time on screen. The body
 * observes the cache, so a picture that arrives later redraws the cell in place of the grey fill.
 * Appearing, disappearing and the dwell task all use the key and preset computed in that same body
 * call.
 */
#include "explore/ExploreEditCell.h"

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Screen.h"

namespace mirvok {

// Divides the byte budget by one picture's size in pixels times 4. An output of 104 × 141 at scale
// 3 takes 527,904 bytes, which allows 127 pictures. The inner max avoids dividing by zero for an
// empty size, and the outer one allows at least one picture.
size_t ExploreEditCell::thumbnailBudget(const EditsThumbnailCache& cache) {
  const double scale = ui::Screen::main().scale;
  const double bytes = cache.outputSize().width * scale * cache.outputSize().height * scale * 4;
  return size_t(std::max(1.0, kThumbnailBudgetBytes / std::max(1.0, bytes)));
}

cg::Size ExploreEditCell::size(EditCellStyle style) {
  return style == EditCellStyle::medium ? cg::Size{104, 141} : cg::Size{110, 141};
}

sui::AnyView ExploreEditCell::body(sui::Context& ctx) const {
  ctx.observe(thumbnails);
  const LightweightPreset preset = host->preset(edit);
  const std::string key = EditsThumbnailCache::key(preset);
  const auto images = thumbnails->thumbnails();
  const auto it = images.find(key);
  const cg::Size cell = size(style);
  constexpr double kNameHeight = 16;

  sui::AnyView picture =
      it != images.end() ? pictureView(it->second) : sui::AnyView(sui::Color(ui::Color(0, 0, 0, 0.05)));
  // The picture gets what the name line and the gap of 2 leave: 141 - 16 - 2 = 123 high, with or
  // without an image, so the cell does not jump when one arrives.
  auto label = sui::VStack(sui::HorizontalAlignment::leading, 2.0,
                           {picture.frame(cell.width, cell.height - kNameHeight - 2).clipped(),
                            styledText(upperCased(edit.name), "Geist-Regular", 10, exploreColor::text())
                                .lineLimit(1)
                                .frame(cell.width, kNameHeight, sui::Alignment::leading())});
  auto host = this->host;
  auto cache = thumbnails;
  std::weak_ptr<EditsHost> weakHost = host;
  return sui::buttonStyle(sui::Button(label, onTap), NoTapEffectButtonStyle::shared())
      .accessibilityIdentifier("explore.edit." + edit.id)
      .onAppear([cache, host, preset, key] {
        cache->setOnScreen(key, true);
        cache->requestUrgent(preset, host);
      })
      .onDisappear([cache, preset, key] {
        // The key is unmarked before the trim below, so this cell no longer counts as on screen
        // there.
        cache->setOnScreen(key, false);
        cache->deprioritize(preset);
        // Off-screen thumbnails past the budget go; a cell that comes back renders again.
        if (cache->thumbnails().size() > thumbnailBudget(*cache)) cache->trim();
      })
      .task(key, [weakHost, preset](sui::Task task) {
        task.sleep(kComparisonDwell, [weakHost, preset, task] {
          auto h = weakHost.lock();
          // A cell scrolled past in 0.2 s is cancelled by now and asks for nothing; the weak host
          // lets the editor close during the wait.
          if (!h || task.isCancelled()) return;
          h->comparisons().request(preset, false);
        });
      });
}

}  // namespace mirvok
