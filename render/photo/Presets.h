#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"

namespace mirvok {

class KivEditor;
class KivImage;

// One prepared editor of the legacy catalogue: its edit set, its pictures released.
struct Preset {
  std::shared_ptr<KivEditor> editor;
  std::string name;
  std::shared_ptr<const ui::Image> image;       // the bundle thumbnail
  std::shared_ptr<const ui::Image> previewImg;  // left empty by the builders
};

// A titled group of legacy presets.
struct PresetCollection {
  std::string section;
  std::vector<Preset> presets;
};

// Builds the legacy presets for one photo: one new editor per recipe of LegacyPresetRecipe,
// made from `kivImage` at `previewSize`. The render warm-up builds them for a record in no
// context, so they never reach the store.
class Presets {
 public:
  static std::shared_ptr<Presets> make(std::shared_ptr<KivImage> kivImage, cg::Size previewSize);

  // "Original", "Mono", "Fuji", "Kodak", "Kodak Muted", "TMAX".
  std::vector<Preset> presetsFirstGroup() const;
  // "Glowen", "Faden", "Analog", "Push".
  std::vector<Preset> presetsSecondGroup() const;

  const std::shared_ptr<KivImage> kivImage;
  const cg::Size previewSize;

 private:
  Presets(std::shared_ptr<KivImage> kivImage, cg::Size previewSize)
      : kivImage(std::move(kivImage)), previewSize(previewSize) {}
};

}  // namespace mirvok
