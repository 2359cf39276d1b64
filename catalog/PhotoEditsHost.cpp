#include "catalog/PhotoEditsHost.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "Model/KivImage.h"
#include "analytics/LAnalytics.h"
#include "catalog/CatalogEditParams.h"
#include "catalog/EditsImageGeometry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Screen.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/RenderGate.h"
#include "ui/ImageRedraw.h"

namespace mirvok {
namespace {

const ImageRef& placeholder() {
  static const ImageRef image =
      solidImage(ui::Color(142.0 / 255, 142.0 / 255, 147.0 / 255, 1), {4, 4}, 1.0);
  return image;
}

std::string sizeKey(cg::Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A detached record without its crop, so previews start from the uncropped photo.
std::shared_ptr<KivImage> uncropped(const std::shared_ptr<KivImage>& item) {
  if (!item) return nullptr;
  item->setCroppedImageURL(std::string());
  item->setCroppedImage(std::nullopt);
  return item;
}

ImageRef renderPreview(const PresetParams& params, const ImageRef& image,
                       const std::shared_ptr<KivImage>& item, cg::Size size, double scale,
                       double textScale, RenderGate::Kind kind) {
  try {
    const auto pass = RenderGate::shared().enter(kind);
    auto editor = makePreviewEditor(params, image, item, size);
    editor->scale = scale;
    editor->textRenderScale = textScale;
    return editor->renderPreviewImage(true);
  } catch (const fnd::Error&) {
    return nullptr;  // a value the editor refuses
  }
}

struct ThumbnailBase {
  ImageRef image;
  double renderScale = 1;
  double textScale = 1;
};

}  // namespace

PresetParams photoParamsForCatalogEdit(const CatalogEdit& edit) {
  const auto params = PresetParams::fromLinkParameters(editParamsDictionary(edit.editParams));
  try {
    auto editor = KivEditor::make(placeholder(), {4, 4});
    editor->apply(params);
    return presetParams(*editor);
  } catch (const fnd::Error&) {
    return params;
  }
}

std::shared_ptr<PhotoEditsHost> PhotoEditsHost::make(std::weak_ptr<PhotoEditing> editor,
                                                     Stores stores) {
  auto host =
      std::shared_ptr<PhotoEditsHost>(new PhotoEditsHost(std::move(editor), std::move(stores)));
  host->start();
  host->captureBasePreview();
  return host;
}

PhotoEditsHost::PhotoEditsHost(std::weak_ptr<PhotoEditing> editor, Stores stores)
    : EditsHost(std::move(stores)), editor_(std::move(editor)) {}

void PhotoEditsHost::showEditsTab() {
  if (auto e = editor()) e->showEditsPanel();
}

std::optional<PresetParams> PhotoEditsHost::currentPreset() {
  const auto e = editor();
  const auto kiv = e ? e->kivEditor() : nullptr;
  if (!kiv) return PresetParams{};
  return presetParams(*kiv);
}

std::optional<cg::Size> PhotoEditsHost::sourceSize() {
  if (!basePreview_) return std::nullopt;
  return basePreview_->size();
}

LightweightPreset PhotoEditsHost::preset(const CatalogEdit& edit) {
  return cachedCatalogPreset(edit, [&] { return photoParamsForCatalogEdit(edit); });
}

std::shared_ptr<KivImage> PhotoEditsHost::sourceItem() {
  const auto e = editor();
  const auto item = e ? e->kivImage() : nullptr;
  return item ? item->detachedCopy() : nullptr;
}

void PhotoEditsHost::captureBasePreview() {
  const auto e = editor();
  const auto kiv = e ? e->kivEditor() : nullptr;
  if (!kiv) return;
  ImageRef base = kiv->croppedImage ? kiv->croppedImage->previewImage : kiv->previewImage;
  const double scale = kiv->croppedImage ? kiv->croppedImage->scale : kiv->scale;
  if (!base || !(base->size().width > 0) || !(base->size().height > 0)) return;
  setBasePreview(std::move(base), scale);
}

void PhotoEditsHost::setBasePreview(ImageRef image, double editorScale) {
  basePreview_ = std::move(image);
  editorScale_ = editorScale;
  invalidateSource();
}

EditsHost::ThumbnailRenderer PhotoEditsHost::thumbnailRenderer() {
  if (!basePreview_) return nullptr;
  const auto item = uncropped(sourceItem());
  if (!item) return nullptr;
  const ImageRef base = basePreview_;
  const double editorScale = editorScale_;
  const double screenScale = ui::Screen::main().scale;
  auto lock = std::make_shared<std::mutex>();
  auto bases = std::make_shared<std::map<std::string, ThumbnailBase>>();
  return [base, editorScale, screenScale, item, lock, bases](const LightweightPreset& preset,
                                                             cg::Size size) -> ImageRef {
    ThumbnailBase record;
    {
      std::lock_guard guard(*lock);
      const auto key = sizeKey(size);
      if (auto it = bases->find(key); it != bases->end()) {
        record = it->second;
      } else {
        const auto cropped = centerCropped(base, size.width / size.height);
        double target = std::max(size.width, size.height) * screenScale * 1.2;
        if (cropped->scale() > 1) target /= cropped->scale();
        const auto scaled = scaledDown(cropped, std::min(target, 660.0));
        record.image = scaled;
        record.renderScale =
            editorScale * pixelWidth(*scaled) / std::max(1.0, pixelWidth(*cropped));
        const double croppedMetric = textMetric(cropped->size());
        record.textScale = croppedMetric > 0 ? textMetric(base->size()) / croppedMetric : 1;
        (*bases)[key] = record;
      }
    }
    // Each render works on its own copy of the record.
    const auto rendered = renderPreview(preset.params, record.image, item->detachedCopy(),
                                        {size.width * screenScale, size.height * screenScale},
                                        record.renderScale, record.textScale,
                                        RenderGate::Kind::thumbnail);
    if (!rendered || !(rendered->size().width > 0) || !(rendered->size().height > 0))
      return nullptr;
    return aspectFilledImage(*rendered, size, screenScale);
  };
}

std::optional<EditComparisonRendering> PhotoEditsHost::comparisonRenderer() {
  if (!basePreview_) return std::nullopt;
  const auto item = uncropped(sourceItem());
  if (!item) return std::nullopt;
  const cg::Size s = basePreview_->size();
  const double aspect = s.width / (s.height <= 1 ? 1 : s.height);
  const ImageRef comparisonBase = aspect < 0.8 ? centerCropped(basePreview_, 0.8) : basePreview_;
  const double divisor = textMetric(comparisonBase->size());
  const double ratio = divisor > 0 ? textMetric(s) / divisor : 1;
  const double editorScale = editorScale_;
  EditComparisonRendering rendering;
  rendering.original = [comparisonBase] { return comparisonBase; };
  rendering.edited = [comparisonBase, item, editorScale, ratio](const LightweightPreset& preset) {
    return renderPreview(preset.params, comparisonBase, item->detachedCopy(),
                         comparisonBase->size(), editorScale, ratio, RenderGate::Kind::preview);
  };
  return rendering;
}

void PhotoEditsHost::apply(const LightweightPreset& preset) { apply(preset, nullptr); }

void PhotoEditsHost::apply(const LightweightPreset& preset, std::function<void()> completion) {
  const auto e = editor();
  if (!e) {
    if (completion) completion();
    return;
  }
  std::weak_ptr<EditsHost> weak = weak_from_this();
  const std::string key = preset.stableKey();
  e->applyLightweightPreset(preset, [weak, key, completion](bool applied) {
    if (auto self = weak.lock())
      if (applied) self->lastAppliedPresetKey = key;
    if (completion) completion();
  });
  // The source is what the preset is: only catalog edits count as "Catalog".
  const char* source = preset.catalogID ? "Catalog" : preset.objectID ? "MY OWN" : "Built-in";
  LAnalytics::shared()->logPresetApplied(preset.name, source);
}

void PhotoEditsHost::resetAppliedEdit() {
  lastAppliedPresetKey = std::nullopt;
  if (auto e = editor()) e->removeAllEdits();
}

void PhotoEditsHost::showFeedback(const std::string& text) {
  if (auto e = editor()) e->showFeedbackPopup(text);
}

bool PhotoEditsHost::updateSavedEdit(const cd::ManagedObjectID& savedEdit) {
  const auto e = editor();
  return e && e->kivEditor() && e->updateSavedEdit(savedEdit);
}

std::shared_ptr<LinkEditsHost> LinkEditsHost::make(EditMedia media, ImageRef source,
                                                   Stores stores) {
  auto host = std::shared_ptr<LinkEditsHost>(
      new LinkEditsHost(media, std::move(source), std::move(stores)));
  host->start();
  return host;
}

LightweightPreset LinkEditsHost::preset(const CatalogEdit& edit) {
  return cachedCatalogPreset(edit, [&] {
    return linkMedia_ == EditMedia::photo
               ? photoParamsForCatalogEdit(edit)
               : PresetParams::fromLinkParameters(editParamsDictionary(edit.editParams));
  });
}

EditsHost::ThumbnailRenderer LinkEditsHost::thumbnailRenderer() {
  if (!source_ || !(source_->size().width > 0) || !(source_->size().height > 0)) return nullptr;
  const ImageRef source = source_;
  const double screenScale = ui::Screen::main().scale;
  auto lock = std::make_shared<std::mutex>();
  auto bases = std::make_shared<std::map<std::string, std::pair<ImageRef, double>>>();
  return [source, screenScale, lock, bases](const LightweightPreset& preset,
                                            cg::Size size) -> ImageRef {
    std::pair<ImageRef, double> base;
    {
      std::lock_guard guard(*lock);
      const auto key = sizeKey(size);
      if (auto it = bases->find(key); it != bases->end()) {
        base = it->second;
      } else {
        double fill = 1;
        base.first = aspectFilledImage(
            *source, {size.width * screenScale * 1.2, size.height * screenScale * 1.2}, 1, &fill);
        base.second = fill;
        (*bases)[key] = base;
      }
    }
    if (!base.first) return nullptr;
    try {
      const auto pass = RenderGate::shared().enter(RenderGate::Kind::thumbnail);
      auto editor = KivEditor::make(base.first, base.first->size());
      editor->apply(preset.params);
      editor->scale = base.second;
      const auto rendered = editor->renderPreviewImage(true);
      if (!rendered || !(rendered->size().width > 0)) return nullptr;
      return aspectFilledImage(*rendered, size, screenScale);
    } catch (const fnd::Error&) {
      return nullptr;
    }
  };
}

}  // namespace mirvok
