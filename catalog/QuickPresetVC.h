#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Model/PresetCollectionLight.h"
#include "platform/coreimage/Image.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/IndexPath.h"
#include "platform/uikit/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace ui

namespace mirvok {

class MirvokVideo;

// What the quick preset screen hands back to the home gallery.
class QuickPresetHome {
 public:
  using SelectedVideos = std::vector<std::pair<ui::IndexPath, std::shared_ptr<MirvokVideo>>>;
  virtual ~QuickPresetHome() = default;
  // The loading animation and screen while the edit is applied.
  virtual void startLoading() {}
  virtual void applyEditToSelectedPhotos(const LightweightPreset& preset,
                                         const std::string& section) = 0;
  virtual void applyEditToVideo(const LightweightPreset& preset, const std::string& section,
                                const SelectedVideos& videos) = 0;
};

// One cell of the strip: the thumbnail in a wrapper, an overlay, the name and a spinner.
class QuickPresetCell final : public ui::CollectionViewCell {
 public:
  static std::shared_ptr<QuickPresetCell> make();
  std::shared_ptr<ui::View> wrapperView;
  std::shared_ptr<ui::ImageView> editImageView;
  std::shared_ptr<ui::View> editOverlayView;
  std::shared_ptr<ui::Label> editNameLabel;
  std::shared_ptr<ui::ActivityIndicatorView> loading;

 protected:
  void layoutSubviews() override;

 private:
  QuickPresetCell() = default;
};

// The older quick way to apply a saved edit or built-in look to the gallery's selection: the
// presets of the mode, section by section, as a strip of thumbnails; a tap hands the edit back.
class QuickPresetVC : public ui::ViewController,
                      public ui::CollectionViewDataSource,
                      public ui::CollectionViewDelegate {
 public:
  enum class PresetMode { photo, video };
  using VideoThumbnailRenderer =
      std::function<std::map<std::string, std::shared_ptr<const ui::Image>>(
          const std::vector<PresetCollectionLight>&, const ci::Image& frame, float scale)>;
  static constexpr double kSheetHeight = 180;

  static std::shared_ptr<QuickPresetVC> make();
  // Registers the scene "QuickPresetVC" of the storyboard "Main".
  static void registerScene();
  // The video thumbnail renderer of the video engine; none renders no video thumbnails.
  static void setVideoThumbnailRenderer(VideoThumbnailRenderer renderer);

  PresetMode mode = PresetMode::photo;
  std::weak_ptr<QuickPresetHome> homeVC;
  std::shared_ptr<const ui::Image> imgOriginal;
  QuickPresetHome::SelectedVideos selectedVideos;
  std::optional<ci::Image> videoFirstFrame;
  float videoRenderScale = 1.0f;

  const std::vector<PresetCollectionLight>& sections();
  const std::shared_ptr<ui::CollectionView>& presetCollectionView() const { return collection_; }
  const std::map<std::string, std::shared_ptr<const ui::Image>>& videoThumbs() const {
    return videoThumbs_;
  }
  bool isWarmingThumbs() const { return warming_->load(); }
  void closeTap();
  // The item rendered on `source` at 258 × 330, or the "noimage" picture when it cannot be.
  static std::shared_ptr<const ui::Image> renderThumb(
      const LightweightPreset& item, const std::shared_ptr<const ui::Image>& source);

  int64_t numberOfSections(ui::CollectionView&) override;
  int64_t numberOfItems(ui::CollectionView&, int64_t section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&,
                                                      const ui::IndexPath&) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElement(
      ui::CollectionView&, const std::string& kind, const ui::IndexPath&) override;
  void didSelectItem(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<cg::Size> sizeForItem(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<double> minimumLineSpacing(ui::CollectionView&, int64_t) override;
  std::optional<cg::Size> referenceSizeForHeader(ui::CollectionView&, int64_t) override;

 protected:
  QuickPresetVC();
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  void warmPhotoThumbs();
  void warmVideoThumbs();
  void configurePhotoCell(QuickPresetCell& cell, const ui::IndexPath& ip);
  void configureVideoCell(QuickPresetCell& cell, const ui::IndexPath& ip);

  std::vector<PresetCollectionLight> presetLight_;
  std::optional<std::vector<PresetCollectionLight>> videoPresetCollections_;
  std::map<std::string, std::shared_ptr<const ui::Image>> videoThumbs_;
  std::shared_ptr<std::atomic<bool>> warming_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<ui::CollectionView> collection_;
};

}  // namespace mirvok
