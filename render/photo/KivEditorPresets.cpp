/*
 * Copies a live editor into a plain edit record and builds an editor back from one. Saving and
 * updating presets both go through that same record, so a value missing from the copy would be
 * missing from both.
 */
#include "render/photo/KivEditorPresets.h"

#include "Model/KivPresetCore.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorFields.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {

using namespace editor_fields;

PresetParams presetParams(const KivEditor& editor) {
  PresetParams p;
  p.selectedFilter = editor.selectedFilter;
  p.filterIntensity = editor.filterIntensity;
  p.textLayers = editor.textLayers;
  const LAdjustments& a = *editor.adjustments;
  // Each table entry pairs an editor member with its record member. The dot binds tighter than
  // `.*`, so this reads as p.*(f.row.param).
  for (const auto& f : kFloatFields) p.*f.row.param = a.*f.adjustment;
  for (const auto& f : kIntFields) p.*f.row.param = a.*f.adjustment;
  for (const auto& f : kHSLFields) p.*f.row.param = a.*f.adjustment;
  // Copied by hand because the field tables leave it out.
  p.straighten = a.straighten;
  return p;
}

std::shared_ptr<KivEditor> makePreviewEditor(const PresetParams& params,
                                             std::shared_ptr<const ui::Image> image,
                                             const std::shared_ptr<KivImage>& kivImage,
                                             cg::Size size) {
  auto editor = KivEditor::make(kivImage, true, false, size);
  editor->originalImage = image;
  editor->previewImage = image;
  editor->scale = 1.0;
  editor->adjustments->inputImage = image;
  // A null image gives a zero size instead of being dereferenced.
  editor->adjustments->inputImageSize = image ? image->size() : cg::Size{0, 0};
  // Applied last, on an editor that already holds its picture, scale and input size.
  editor->apply(params);
  return editor;
}

std::optional<cd::ManagedObjectID> savePreset(const KivEditor& editor, const std::string& name,
                                              const std::string& source) {
  return KivPresetCore::savePreset(presetParams(editor), name, source);
}

bool updatePreset(const std::shared_ptr<KivPreset>& preset, const KivEditor& editor) {
  return KivPresetCore::updatePreset(preset, presetParams(editor));
}

}  // namespace mirvok
