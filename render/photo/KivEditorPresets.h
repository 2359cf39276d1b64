#pragma once

// The photo editor's side of the edit record: a live editor as PresetParams, an editor made from
// an edit for previews, and the saved-presets store fed from an open editor.

#include <memory>
#include <optional>
#include <string>

#include "Model/PresetParams.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"

namespace mirvok {

class KivEditor;
class KivImage;
class KivPreset;

// A snapshot of the editor's edit: its look, intensity and text layers as they stand (not
// sorted), every adjustment value, chromaticID as videoChromaticID; the video-only fields keep
// their defaults.
PresetParams presetParams(const KivEditor& editor);

// An editor for `kivImage` that loads none of its pictures but renders `image` at scale 1, with
// `params` applied. Throws fnd::Error for a value the editor refuses.
std::shared_ptr<KivEditor> makePreviewEditor(const PresetParams& params,
                                             std::shared_ptr<const ui::Image> image,
                                             const std::shared_ptr<KivImage>& kivImage,
                                             cg::Size size);

// The editor's edit saved as a new preset, or written over `preset`, through its PresetParams
// snapshot (KivPresetCore's forms of the same names).
std::optional<cd::ManagedObjectID> savePreset(const KivEditor& editor, const std::string& name,
                                              const std::string& source);
bool updatePreset(const std::shared_ptr<KivPreset>& preset, const KivEditor& editor);

}  // namespace mirvok
