#pragma once

#include <memory>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TableView.h"
#include "ui/MirvokButton.h"
#include "ui/MirvokLabel.h"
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

// Cells whose content their screen's data source sets; each is its layout and its outlets.
class ExportDetailTVCell : public ui::TableViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit ExportDetailTVCell(Key) : ui::TableViewCell(Style::defaultStyle) {}
  static std::shared_ptr<ExportDetailTVCell> make();
  std::weak_ptr<ZLabelHeader3> headline;
  std::weak_ptr<ZLabelSubHeader> subHeadline;
  std::weak_ptr<ZButtonLink> copyBtn, lookBtn;

 protected:
  void layoutSubviews() override;
};

class MenuKivCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit MenuKivCVCell(Key) {}
  static std::shared_ptr<MenuKivCVCell> make();
  std::weak_ptr<ui::ImageView> imageView;
};

class ShortcutMenuCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit ShortcutMenuCVCell(Key) {}
  static std::shared_ptr<ShortcutMenuCVCell> make();
  std::weak_ptr<ZLabelSubHeaderSmall> menuLabel;
};

class PresetCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit PresetCell(Key) {}
  static std::shared_ptr<PresetCell> make();
  std::weak_ptr<ui::ImageView> presetImageView;
  std::weak_ptr<ui::View> fadeView;
  std::weak_ptr<ui::ImageView> plusImageView;
  std::weak_ptr<ui::View> presetNameBgView;
  std::weak_ptr<ZLabelSubHeaderSmallSerif> presetLabel;
  std::weak_ptr<ui::View> borderView, bigBorderView, addedView;

 protected:
  void layoutSubviews() override;
};

class HomeMenuCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit HomeMenuCVCell(Key) {}
  static std::shared_ptr<HomeMenuCVCell> make();
  std::weak_ptr<ZButtonMenuBox> menuBtn;
};

class CamFilterCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit CamFilterCVCell(Key) {}
  static std::shared_ptr<CamFilterCVCell> make();
  std::weak_ptr<ui::View> bgView;
  std::weak_ptr<LLabelBody> filterLabel;
};

class QuickPresetTVCell : public ui::TableViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit QuickPresetTVCell(Key) : ui::TableViewCell(Style::defaultStyle) {}
  static std::shared_ptr<QuickPresetTVCell> make();
  std::weak_ptr<ZLabelHeader3> nameLabel;
  std::weak_ptr<ui::ImageView> presetImage;

 protected:
  void layoutSubviews() override;
};

// The editor's bottom menu item: one boxed button the menu titles and colours.
class MenuCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit MenuCVCell(Key) {}
  static std::shared_ptr<MenuCVCell> make();
  std::weak_ptr<ZButtonMenuBox> menuButton;
};

// A saved edit's tile: its picture, an overlay view, its name and a spinner while the picture
// renders; it can mark the tile that resets the edit with an overlay over the picture.
class EditCVCell : public ui::CollectionViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit EditCVCell(Key) {}
  static std::shared_ptr<EditCVCell> make();

  std::weak_ptr<ui::View> wrapperView;
  std::weak_ptr<ui::ImageView> editImageView;
  std::weak_ptr<ui::View> editOverlayView;
  std::weak_ptr<ZLabelSubHeaderSmallSerif> editNameLabel;
  std::weak_ptr<ui::ActivityIndicatorView> loading;
  // Made on the first request to show it, then only hidden or shown.
  std::shared_ptr<ui::View> resetOverlayView;

  void showResetOverlay(bool show);
  void prepareForReuse() override;

 protected:
  void layoutSubviews() override;
};

}  // namespace mirvok
