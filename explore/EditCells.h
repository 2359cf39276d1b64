#pragma once

#include <memory>

#include "Model/LightweightPreset.h"
#include "explore/ExploreEditCell.h"
#include "platform/swiftui/AnyView.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The portrait card of one edit in the edit strips: its thumbnail under the fade with the name
// (or "ADDED!" while flashing) at the bottom, and the reset veil over the applied edit. Empty
// until the thumbnail arrives; the card then fades in.
struct EditPresetCellView {
  LightweightPreset preset;
  std::shared_ptr<const ui::Image> thumbnail;
  bool isFlashing = false;
  bool showsReset = false;
  EditCellStyle style = EditCellStyle::standard;

  sui::AnyView body(sui::Context& ctx) const;
};

// The card that leads from a strip to the edits catalog, on one of four pictures chosen once.
struct ExploreMoreEditsCellView {
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
