#pragma once

#include <memory>

#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"

namespace mirvok {

// A photo of the camera's review strip, with the delete button its second tap reveals.
class ReviewCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit ReviewCVCell(Key) {}
  static std::shared_ptr<ReviewCVCell> make();
  static constexpr const char* kReuseIdentifier = "reviewCell";

  std::weak_ptr<ui::ImageView> imageView;
  std::weak_ptr<ui::Button> trashButton;

 protected:
  void layoutSubviews() override;
};

}  // namespace mirvok
