#pragma once

#include <memory>
#include <vector>

#include "render/photo/LTool.h"

namespace mirvok {

// The editor's tool catalogue: one fresh descriptor per tool, icons loaded from the bundle.
// Short-lived: make one where descriptors are needed and drop it.
class GetLTool {
 public:
  GetLTool();

  // The three lists of the tool strip, holding this catalogue's own descriptors.
  std::vector<std::shared_ptr<LTool>> basics() const;
  std::vector<std::shared_ptr<LTool>> effects() const;
  std::vector<std::shared_ptr<LTool>> textures() const;

  std::shared_ptr<LTool> brightness, contrast, temperature, colorTone, skintone, shadows,
      highlights, saturation, vibrance, hsl, grain, filmBlur, hazy, vignette, motion, OOF, smear,
      halation, shoulder, loRes, cromatic, sharpen, adjust, paper, light, digital, dust, edge;
};

}  // namespace mirvok
