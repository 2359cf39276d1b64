/*
 * Turns each recipe of a legacy group into a preset: a new editor on the shared photo, with the
 * recipe applied, beside its bundle thumbnail. Both groups go through prepared(), and nothing is
 * kept between calls, so each call does the whole work again.
 */
#include "render/photo/Presets.h"

#include "Model/LegacyPresetRecipe.h"
#include "Model/PictureBitmaps.h"
#include "platform/foundation/Logger.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

std::vector<Preset> prepared(const std::vector<LegacyPresetRecipe>& recipes,
                             const std::shared_ptr<KivImage>& kivImage, cg::Size previewSize) {
  std::vector<Preset> presets;
  for (const LegacyPresetRecipe& recipe : recipes) {
    const cg::ImageRef thumbnail = bundlePicture(recipe.thumbnailName);
    auto image = thumbnail ? makePicture(*thumbnail) : nullptr;
    if (!image) {
      // A broken bundle: the preset is left out rather than shown without its picture.
      fnd::print("Missing legacy preset thumbnail " + recipe.thumbnailName);
      // The list can thus be shorter than the recipes, and positions in the two need not agree.
      continue;
    }
    auto editor = KivEditor::make(kivImage, false, false, previewSize);
    editor->adjustments = LAdjustments::make();
    // The fresh adjustments start without a picture, so they are given the editor's original.
    editor->adjustments->inputImage = editor->originalImage;
    // The look, intensity and values of the recipe; the legacy text reset.
    editor->apply(recipe.params);
    // Comes last, once nothing here needs the pictures, so that the finished list holds edits and
    // not a set of bitmaps per recipe.
    editor->releaseImages();
    presets.push_back({std::move(editor), recipe.name, std::move(image), nullptr});
  }
  return presets;
}

}  // namespace

std::shared_ptr<Presets> Presets::make(std::shared_ptr<KivImage> kivImage, cg::Size previewSize) {
  return std::shared_ptr<Presets>(new Presets(std::move(kivImage), previewSize));
}

std::vector<Preset> Presets::presetsFirstGroup() const {
  return prepared(LegacyPresetRecipe::firstGroup(), kivImage, previewSize);
}

std::vector<Preset> Presets::presetsSecondGroup() const {
  return prepared(LegacyPresetRecipe::secondGroup(), kivImage, previewSize);
}

}  // namespace mirvok
