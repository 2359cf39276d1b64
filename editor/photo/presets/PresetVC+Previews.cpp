// The presets panel's previews: the open photo under each card's edit, rendered away from the
// main thread under the panel's generation, stored only on the card they were made for.

#include <algorithm>
#include <cmath>

#include "Model/KivImage.h"
#include "Model/UserDefaultsFlags.h"
#include "editor/photo/presets/PresetVC.h"
#include "home/HomeVC.h"
#include "platform/foundation/Logger.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/RenderGate.h"
#include "render/photo/TextCharacters.h"
#include "ui/ImageRedraw.h"
#include "ui/KitCells.h"

namespace mirvok {
namespace {

using ImageRef = std::shared_ptr<const ui::Image>;

// Rejects a missing image and sizes that are zero, negative, infinite or not a number, which could
// not be scaled to fit the base square.
bool usable(const ImageRef& image) {
  if (!image) return false;
  const cg::Size s = image->size();
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

// The renderer used when no other is set. An fnd::Error is logged and becomes a null preview,
// which the callers skip, so one failing edit does not stop the rest of a warm-up.
ImageRef defaultPreview(const PresetParams& params, const ImageRef& base,
                        const std::shared_ptr<KivImage>& source, cg::Size size) {
  try {
    // Held until the return value is ready, so both the render and the fill happen while the gate
    // is entered.
    const auto pass = RenderGate::shared().enter(RenderGate::Kind::thumbnail);
    auto editor = makePreviewEditor(params, base, source, size);
    return filledPreview(editor->renderPreviewImage(true), size);
  } catch (const fnd::Error& error) {
    fnd::Logger("mirvok", "presets")
        .error("preset preview failed: " + error.localizedDescription());
    return nullptr;
  }
}

// The name is compared as well because items without an object ID all match on the empty ID alone.
bool sameItem(const LightweightPreset& item, const std::optional<cd::ManagedObjectID>& objectID,
              const std::string& name) {
  return item.objectID == objectID && item.name == name;
}

}  // namespace

// Hands work to executor_ when one is set; that path bypasses the dispatch group below.
void PresetVC::runInBackground(fnd::DispatchQueue::Work work) {
  if (executor_) {
    executor_(std::move(work));
    return;
  }
  // The gallery's background work, which the process waits for before it exits: the render
  // statics outlive the preview.
  auto group = HomeVC::backgroundWork();
  // Entered before queueing, so a wait on the group also covers work that has not started yet.
  group->enter();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([work = std::move(work), group] {
    // Leaves the group from a destructor, so the count is balanced however `work` ends.
    struct Leave {
      std::shared_ptr<fnd::DispatchGroup> group;
      ~Leave() { group->leave(); }
    } leave{group};
    work();
  });
}

// Fills imgOriginal once and returns at once on later calls. Without an editor or a usable preview
// a placeholder of the same square size stands in, so the warm-up still has a base to draw from.
void PresetVC::makeBaseImageIfNeeded(bool log) {
  if (imgOriginal) return;
  auto host = editVC.lock();
  auto editor = host ? host->panelEditor() : nullptr;
  if (editor && usable(editor->previewImage))
    imgOriginal = fittedPreview(editor->previewImage, {kBaseSide, kBaseSide});
  else
    imgOriginal = placeholderImage({kBaseSide, kBaseSide});
  if (log) fnd::Logger("mirvok", "presets").info("Loading: imgOriginal (safe aspect)");
}

// Renders the missing previews in one background run. Everything the run needs is gathered here
// first, so the background code does not touch presetsDataLight. The run stops when the panel is
// gone or the generation has moved on.
void PresetVC::warmThumbnails() {
  if (userDefaultsBool("newPhotoEditsTab", true)) return;
  if (isWarmingThumbs) return;
  isWarmingThumbs = true;
  // Taking a new number makes earlier renders stale, including those begun by renderCellThumbnail.
  // From counter 4 this run becomes 5; if a reload raises it to 6, run 5 stops before its next
  // card and its queued results are refused.
  const int64_t generation = generation_->fetch_add(1) + 1;
  makeBaseImageIfNeeded(false);
  std::vector<ThumbWork> jobs;
  for (size_t c = 0; c < presetsDataLight.size(); ++c) {
    const auto& items = presetsDataLight[c].items;
    for (size_t r = 0; r < items.size(); ++r)
      if (!items[r].thumbnail)
        jobs.push_back({int64_t(c), int64_t(r), items[r].name, items[r].objectID, items[r].params});
  }
  auto host = editVC.lock();
  auto item = host ? host->panelImageItem() : nullptr;
  std::shared_ptr<KivImage> source = item ? item->detachedCopy() : nullptr;
  std::weak_ptr<PresetVC> weak = self();
  auto counter = generation_;
  auto render = renderer_ ? renderer_ : PreviewRenderer(defaultPreview);
  runInBackground([weak, counter, jobs, generation, base = imgOriginal, source, render] {
    for (const ThumbWork& job : jobs) {
      if (weak.expired() || counter->load() != generation) return;
      // With no photo item there is nothing to apply an edit to, so the cards get the plain base
      // image.
      ImageRef preview = source
                             ? render(job.params, base, source, kPreviewSize)
                             : filledPreview(base, kPreviewSize);
      fnd::DispatchQueue::main()->async([weak, generation, job, preview] {
        if (auto s = weak.lock()) s->storeWarmPreview(generation, job, preview);
      });
    }
    // Queued after the previews, so it runs once they have been stored. The flag is cleared just
    // for the run that still owns it; an older run must not clear the flag of a newer one.
    fnd::DispatchQueue::main()->async([weak, generation] {
      auto s = weak.lock();
      if (s && s->thumbWarmGeneration() == generation) s->isWarmingThumbs = false;
    });
  });
}

// Runs on the main queue and checks everything again, since the list may have changed during the
// render. A card that already has a thumbnail keeps it, so whichever of the two render paths
// finishes first wins.
void PresetVC::storeWarmPreview(int64_t generation, const ThumbWork& job, ImageRef preview) {
  if (!preview || thumbWarmGeneration() != generation) return;
  if (job.section < 0 || job.section >= int64_t(presetsDataLight.size())) return;
  auto& items = presetsDataLight[size_t(job.section)].items;
  if (job.row < 0 || job.row >= int64_t(items.size())) return;
  LightweightPreset& target = items[size_t(job.row)];
  if (!sameItem(target, job.objectID, job.name) || target.thumbnail) return;
  target.thumbnail = std::move(preview);
  auto strip = presetCollectionView.lock();
  if (!strip) return;
  // Jobs count collections from 0 and the strip has the link card as section 0: job section 1, row
  // 3 is path {2, 3}. Cards off screen are not reloaded, as cellForItem reads the thumbnail when
  // they appear.
  const ui::IndexPath ip{job.section + 1, job.row};
  const auto visible = strip->indexPathsForVisibleItems();
  if (std::find(visible.begin(), visible.end(), ip) != visible.end()) strip->reloadItems({ip});
}

// Renders one card that came on screen without a preview. It reads the current generation without
// raising it, so it runs beside a warm-up instead of cancelling it. The preset is taken by value
// because the list may change before the render ends.
void PresetVC::renderCellThumbnail(EditCVCell& cell, const ui::IndexPath& ip,
                                   LightweightPreset preset) {
  makeBaseImageIfNeeded(true);
  auto host = editVC.lock();
  auto item = host ? host->panelImageItem() : nullptr;
  std::shared_ptr<KivImage> source = item ? item->detachedCopy() : nullptr;
  const int64_t generation = thumbWarmGeneration();
  std::weak_ptr<PresetVC> weak = self();
  std::weak_ptr<EditCVCell> weakCell =
      std::static_pointer_cast<EditCVCell>(cell.shared_from_this());
  auto render = renderer_ ? renderer_ : PreviewRenderer(defaultPreview);
  auto counter = generation_;
  runInBackground(
      [weak, weakCell, counter, generation, base = imgOriginal, source, preset, ip, render] {
        // Unlike the warm-up, this path gives up when there is no photo item and leaves the card
        // as it is.
        if (!base || !source || weak.expired() || counter->load() != generation) return;
        ImageRef preview = render(preset.params, base, source, kPreviewSize);
        if (!preview) return;
        fnd::DispatchQueue::main()->async([weak, weakCell, generation, preset, ip, preview] {
          auto s = weak.lock();
          if (!s || s->thumbWarmGeneration() != generation) return;
          const int64_t c = ip.section - 1;
          if (c < 0 || c >= int64_t(s->presetsDataLight.size())) return;
          auto& items = s->presetsDataLight[size_t(c)].items;
          if (ip.item < 0 || ip.item >= int64_t(items.size())) return;
          LightweightPreset& target = items[size_t(ip.item)];
          if (!sameItem(target, preset.objectID, preset.name)) return;
          // Kept in the list before the cell is examined, so the render is not lost when the cell
          // has scrolled away.
          if (!target.thumbnail) target.thumbnail = preview;
          auto cell = weakCell.lock();
          auto strip = s->presetCollectionView.lock();
          // Cells are reused, so this one may show another card by now; its picture and name are
          // set just while it still sits at the same path.
          if (!cell || !strip || strip->indexPathForCell(*cell) != ip) return;
          if (auto name = cell->editNameLabel.lock()) name->setText(uppercased(target.name));
          if (auto image = cell->editImageView.lock()) image->setImage(target.thumbnail);
          if (auto wrapper = cell->wrapperView.lock()) wrapper->setAlpha(1);
          if (auto spinner = cell->loading.lock()) spinner->stopAnimating();
        });
      });
}

}  // namespace mirvok
