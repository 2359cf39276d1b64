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
// the list's remove mode the cells jiggle.
class TextLayerOverviewCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit TextLayerOverviewCell(Key) {}
  static std::shared_ptr<TextLayerOverviewCell> make();
  static constexpr const char* kReuseIdentifier = "textLayerOverviewCell";
  static constexpr const char* kJiggleRotationKey = "textLayerOverviewCell.jiggle.rotation";

  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::Label> subtitleLabel;
  std::shared_ptr<ui::Button> removeButton;
  bool isMoveModeEnabled = false;
  std::function<void()> onRemoveTap;

  // A small rotation back and forth on the content view, until stopped; once however often
  // started.
  void startJiggle();
  void stopJiggle();
  bool isJiggling() const;
  void applySelectionStyle(bool selected);
  void prepareForReuse() override;

 protected:
  void layoutSubviews() override;

 private:
  void swing(double angle, double duration, double delay = 0);
};

// What a dragged layer cell shows: its snapshot with a clear 8-point margin all round.
struct TextLayerDragPreview {
  std::shared_ptr<ui::View> view;
  cg::Rect visiblePath;
};
TextLayerDragPreview makeTextLayerDragPreview(TextLayerOverviewCell& cell);

// A style of the text style picker: its thumbnail on a tile; the owner sets both.
class TextStyleCVCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "textStyleCell";
  static std::shared_ptr<TextStyleCVCell> make();
  std::weak_ptr<ui::View> bgView;
  std::weak_ptr<ui::ImageView> imageView;

 protected:
  TextStyleCVCell() = default;
  void layoutSubviews() override;
};

}  // namespace mirvok
