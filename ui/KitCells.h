#pragma once

#include <memory>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"
#include "ui/ZLLabel.h"

namespace mirvok {

// The cells of the kit that screens lay out.

// A texture choice of the editor's strip: it draws its own frame lines (top, left, bottom, and
// right on the last cell) so that a row of cells reads as one segmented strip, black or neon
// around the selection.
class TextureCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit TextureCVCell(Key) {}
  // The cell with its layout: a background view filling the content and a name label.
  static std::shared_ptr<TextureCVCell> make();

  std::weak_ptr<ui::View> bgView;
  std::weak_ptr<ZLabelSubHeader> nameLabel;

  // Redraws the frame lines for the cell's place in the strip; only `isLast` changes them.
  void updateSelectionAppearance(bool isFirst, bool isLast);
  virtual void recolorEdges(const ui::Color& color);
  // "ColorNEON" in dark appearance, else black.
  virtual ui::Color selectionAccentColor() const;

  void setSelected(bool selected) override;
  void prepareForReuse() override;

  static constexpr const char* kEdgePrefix = "Edge_";

 protected:
  void layoutSubviews() override;
  void traitCollectionDidChange() override;

 private:
  ui::Color lineColor() const;
  std::optional<ui::UserInterfaceStyle> lastStyle_;
};

// The picture tile that opens the edits panel's first section: a random one of four bundle
// pictures under an underlined white label, in a 1-point black frame.
class OGPCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit OGPCVCell(Key) {}
  static std::shared_ptr<OGPCVCell> make();
  static constexpr const char* kReuseIdentifier = "OGPCell";

  std::weak_ptr<ZLabelSubHeader> label;
  std::weak_ptr<ui::ImageView> backgroundImageView;

  // Picks the background picture anew on every call.
  void configure();
  // The name of the picture shown by the last configure().
  const std::string& backgroundPictureName() const { return pictureName_; }

 private:
  std::string pictureName_;
};

}  // namespace mirvok
