#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Path.h"
#include "platform/swiftui/AnyView.h"
#include "platform/uikit/Image.h"

namespace mirvok {

using CellImage = std::shared_ptr<const ui::Image>;

// The collection cards of the 86 × 110 grid.
inline constexpr cg::Size kCollectionCellSize{86, 110};

// A collection (or ALL SAVED): a 2 × 2 mosaic of its first images, its name, and a neon
// border with a check mark when selected. Null images are empty tiles with a border.
struct EditCollectionCellView {
  std::string name;
  std::vector<CellImage> images;
  bool isSelected = false;
  sui::AnyView body(sui::Context& ctx) const;
};

// The dashed "add" card.
struct DashedCollectionCellView {
  std::string title;
  sui::AnyView body(sui::Context& ctx) const;
};

// The narrow back card at the start of an open collection's row.
struct EditsBackCellView {
  sui::AnyView body(sui::Context& ctx) const;
};

// The vertical "COLLECTIONS" caption before the collections of the saved strip.
struct CollectionsSectionLabel {
  sui::AnyView body(sui::Context& ctx) const;
};

// Three small white dots under a soft shadow: the label of an edit card's menu.
struct SettingsDotsView {
  sui::AnyView body(sui::Context& ctx) const;
};

// The selection mark: a neon disc with a black check.
struct CheckBadge {
  sui::AnyView body(sui::Context& ctx) const;
};

// The check of the badge (an open polyline) and the card sketch of the "add" card.
cg::Path checkShapePath(const cg::Rect& rect);
cg::Path collectionIconPath(const cg::Rect& rect);

// An image filling its frame with aspect fill, clipped (a kit image view).
sui::AnyView imageTile(CellImage image);

}  // namespace mirvok
