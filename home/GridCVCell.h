#pragma once

#include <memory>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"

namespace mirvok {

// A cell of the home grid: one picture view filling it, with the decorations drawn inside it.
class GridCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit GridCVCell(Key) {}
  static std::shared_ptr<GridCVCell> make();
  static constexpr const char* kReuseIdentifier = "gridCell";

  std::weak_ptr<ui::ImageView> gridImageView;
  // The 6-point neon border of a selected cell, on its decoration frame.
  void applySelectionBorder(bool selected);

 protected:
  void layoutSubviews() override;
};

}  // namespace mirvok
