// The presets panel's previews: the open photo under each card's edit, rendered away from the
// main thread under the panel's generation, stored only on the card they were made for.

#include <algorithm>
#include <cmath>

#include "Model/KivImage.h"
#include "Model/UserDefaultsFlags.h"
#include "editor/photo/presets/PresetVC.h"
#include "home/HomeVC.h"
#include "platform/foundation/Logger.h"
#include "platform/graphics/Context.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "ui/KitCells.h"

namespace mirvok {
namespace {

using ImageRef = std::shared_ptr<const ui::Image>;

std::string uppercased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

bool usable(const ImageRef& image) {
  if (!image) return false;
  const cg::Size s = image->size();
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

ImageRef scaledInto(const ImageRef& image, double width, double height, bool fill) {
  width = std::max(width, 2.0);
  height = std::max(height, 2.0);
  if (!usable(image)) return presetPlaceholderImage(width, height);
  const cg::Size s = image->size();
  const double fx = width / s.width, fy = height / s.height;
  const double f = fill ? std::max(fx, fy) : std::min(fx, fy);
  const cg::Size drawn{s.width * f, s.height * f};
  cg::ImageRenderer renderer({width, height}, {image->scale(), false});
  const auto out = renderer.image([&](cg::Context& ctx) {
    ctx.setInterpolationQuality(cg::InterpolationQuality::High);
    drawImage(ctx, *image,
              cg::Rect((width - drawn.width) / 2, (height - drawn.height) / 2, drawn.width,
                       drawn.height));
  });
  return out ? uiImage(*out, image->scale()) : presetPlaceholderImage(width, height);
}

ImageRef defaultPreview(const PresetParams& params, const ImageRef& base,
                        const std::shared_ptr<KivImage>& source, cg::Size size) {
  try {
    auto editor = makePreviewEditor(params, base, source, size);
    return presetAspectFillImage(editor->renderPreviewImage(true), size.width, size.height);
  } catch (const fnd::Error& error) {
    fnd::Logger("mirvok", "presets")
        .error("preset preview failed: " + error.localizedDescription());
    return nullptr;
  }
}

bool sameItem(const LightweightPreset& item, const std::optional<cd::ManagedObjectID>& objectID,
              const std::string& name) {
  return item.objectID == objectID && item.name == name;
}

}  // namespace

ImageRef presetPlaceholderImage(double width, double height) {
  width = std::max(width, 2.0);
  height = std::max(height, 2.0);
  cg::ImageRenderer renderer({width, height}, {1, false});
  const auto out = renderer.image([&](cg::Context& ctx) {
    ctx.setFillColor(cg::Color::white(0.95));
    ctx.fill(cg::Rect(0, 0, width, height));
    ctx.setStrokeColor(cg::Color::white(0.8));
    ctx.setLineWidth(1);
    constexpr double inset = 8;
    ctx.moveTo({inset, inset});
    ctx.addLineTo({width - inset, height - inset});
    ctx.moveTo({width - inset, inset});
    ctx.addLineTo({inset, height - inset});
    ctx.strokePath();
  });
  return out ? uiImage(*out, 1) : nullptr;
}

ImageRef presetAspectFillImage(const ImageRef& image, double width, double height) {
  return scaledInto(image, width, height, true);
}

ImageRef presetAspectFitImage(const ImageRef& image, double width, double height) {
  return scaledInto(image, width, height, false);
}

void PresetVC::runInBackground(fnd::DispatchQueue::Work work) {
  if (executor_) {
    executor_(std::move(work));
    return;
  }
  // The gallery's background work, which the process waits for before it exits: the render
  // statics outlive the preview.
  auto group = HomeVC::backgroundWork();
  group->enter();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([work = std::move(work), group] {
    struct Leave {
      std::shared_ptr<fnd::DispatchGroup> group;
      ~Leave() { group->leave(); }
    } leave{group};
    work();
  });
}

void PresetVC::makeBaseImageIfNeeded(bool log) {
  if (imgOriginal) return;
  auto host = editVC.lock();
  auto editor = host ? host->panelEditor() : nullptr;
  if (editor && usable(editor->previewImage))
    imgOriginal = presetAspectFitImage(editor->previewImage, kBaseSide, kBaseSide);
  else
    imgOriginal = presetPlaceholderImage(kBaseSide, kBaseSide);
  if (log) fnd::Logger("mirvok", "presets").info("Loading: imgOriginal (safe aspect)");
}

void PresetVC::warmThumbnails() {
  if (userDefaultsBool("newPhotoEditsTab", true)) return;
  if (isWarmingThumbs) return;
  isWarmingThumbs = true;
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
      ImageRef preview = source
                             ? render(job.params, base, source, kPreviewSize)
                             : presetAspectFillImage(base, kPreviewSize.width, kPreviewSize.height);
      fnd::DispatchQueue::main()->async([weak, generation, job, preview] {
        if (auto s = weak.lock()) s->storeWarmPreview(generation, job, preview);
      });
    }
    fnd::DispatchQueue::main()->async([weak, generation] {
      auto s = weak.lock();
      if (s && s->thumbWarmGeneration() == generation) s->isWarmingThumbs = false;
    });
  });
}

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
  const ui::IndexPath ip{job.section + 1, job.row};
  const auto visible = strip->indexPathsForVisibleItems();
  if (std::find(visible.begin(), visible.end(), ip) != visible.end()) strip->reloadItems({ip});
}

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
          if (!target.thumbnail) target.thumbnail = preview;
          auto cell = weakCell.lock();
          auto strip = s->presetCollectionView.lock();
          if (!cell || !strip || strip->indexPathForCell(*cell) != ip) return;
          if (auto name = cell->editNameLabel.lock()) name->setText(uppercased(target.name));
          if (auto image = cell->editImageView.lock()) image->setImage(target.thumbnail);
          if (auto wrapper = cell->wrapperView.lock()) wrapper->setAlpha(1);
          if (auto spinner = cell->loading.lock()) spinner->stopAnimating();
        });
      });
}

}  // namespace mirvok
