#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

// A look of the editor's strip: its thumbnail under a fade and a border, the intensity icon and
// the short name on a coloured band.
class FilterCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit FilterCVCell(Key) {}
  static std::shared_ptr<FilterCVCell> make();
  static constexpr const char* kReuseIdentifier = "filterCell";

  std::weak_ptr<ui::ImageView> filterImageView;
  std::weak_ptr<ui::ImageView> intensityIcon;
  std::weak_ptr<ZLabelSubHeaderSmall> filterLabel;
  std::weak_ptr<ui::View> filterNameBgView;
  std::weak_ptr<ui::View> fadeView;
  std::weak_ptr<ui::ImageView> igImageView;
  std::weak_ptr<ui::View> borderView;

 protected:
  void layoutSubviews() override;
};

// The header between two look sections: its title reads upwards along the section's left edge.
class FilterSectionHeaderView : public ui::CollectionReusableView {
 public:
  static std::shared_ptr<FilterSectionHeaderView> make();
  std::shared_ptr<ZLabelSubHeaderSmall> label;

 protected:
  FilterSectionHeaderView();
  void layoutSubviews() override;
};

// A row of the text panel's layer list: the layer's text, its style and a remove button; in
// the list's remove mode the cells jiggle. The text-layer tools give it its final look.
class TextLayerOverviewCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit TextLayerOverviewCell(Key) {}
  static std::shared_ptr<TextLayerOverviewCell> make();
  static constexpr const char* kReuseIdentifier = "textLayerOverviewCell";

  std::shared_ptr<ZLabelSubHeader> titleLabel;
  std::shared_ptr<ZLabelSubHeaderSmall> subtitleLabel;
  std::shared_ptr<ZButtonLink> removeButton;
  bool isMoveModeEnabled = false;
  std::function<void()> onRemoveTap;

  void startJiggle() { jiggling_ = true; }
  void stopJiggle();
  bool isJiggling() const { return jiggling_; }
  void applySelectionStyle(bool selected);

 protected:
  void layoutSubviews() override;

 private:
  bool jiggling_ = false;
};

}  // namespace mirvok
