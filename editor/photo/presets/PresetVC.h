#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/PresetCollectionLight.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

class EditCVCell;
class KivEditor;
class KivImage;
class KivPreset;

// What the presets panel asks of the photo editor that embeds it; the editor implements it.
class PresetPanelHost {
 public:
  virtual ~PresetPanelHost() = default;
  virtual std::shared_ptr<KivEditor> panelEditor() const = 0;
  virtual std::shared_ptr<KivImage> panelImageItem() const = 0;
  // Applies the edit and renders the preview; the completion always runs, on the main queue,
  // with whether the edit was applied.
  virtual void applyLightweightPreset(const LightweightPreset& preset,
                                      std::function<void(bool)> completion) = 0;
  virtual void removeAllEdits() = 0;
  virtual void showFeedbackPopup(const std::string& text) = 0;
  // The controller the share sheet is presented from.
  virtual ui::ViewController& panelPresenter() = 0;
};

// The editor's saved-edits strip: the link card, then the saved sections ("Link Edits",
// "My Edits") and the built-in ones, each edit a card with a preview of the open photo under
// it. A tap applies the edit (asking once before it replaces one), a tap on the applied card
// removes every edit, a long press on a saved edit opens its menu. Switched off while the
// "newPhotoEditsTab" default reads true.
class PresetVC : public ui::ViewController,
                 public ui::CollectionViewDataSource,
                 public ui::CollectionViewDelegate {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;
  static std::shared_ptr<PresetVC> make();
  // The "Main" scene the editor embeds.
  static constexpr const char* kIdentifier = "PresetVC";
  static void registerScene();
  ~PresetVC() override;

  static constexpr const char* kMyEdits = "My Edits";
  static constexpr const char* kLinkEdits = "Link Edits";
  static constexpr cg::Size kItemSize{86, 110};
  static constexpr cg::Size kPreviewSize{258, 330};
  static constexpr double kBaseSide = 660;
  static constexpr double kAddedSeconds = 1.0;

  std::weak_ptr<ui::CollectionView> presetCollectionView;
  std::weak_ptr<ui::ActivityIndicatorView> loadingIndicator;
  std::weak_ptr<PresetPanelHost> editVC;
  bool overridePopup = true;
  std::vector<PresetCollectionLight> presetsDataLight;
  bool isApplyingPreset = false;
  ImageRef imgOriginal;
  std::optional<std::string> lastAppliedPresetKey;
  bool isWarmingThumbs = false;
  int64_t thumbWarmGeneration() const { return generation_->load(); }

  void loadPresetCV(const fnd::Notification& notification);
  void scrollToStart(bool animated);
  void refreshAppliedMarkers();
  // "MY EDITS (3)": the collection's title upper-cased and its count.
  std::string headerTitle(int64_t collectionIndex) const;
  void refreshHeaderTitles();

  // Previews: one job of a warm-up run.
  struct ThumbWork {
    int64_t section = 0;
    int64_t row = 0;
    std::string name;
    std::optional<cd::ManagedObjectID> objectID;
    PresetParams params;
  };
  void warmThumbnails();
  void renderCellThumbnail(EditCVCell& cell, const ui::IndexPath& indexPath,
                           LightweightPreset item);
  // Renders a preview of `params` on `base` for `source` at `size`; the default makes a
  // preview editor and draws its picture with text layers, aspect filled. Tests swap it.
  using PreviewRenderer =
      std::function<ImageRef(const PresetParams& params, const ImageRef& base,
                             const std::shared_ptr<KivImage>& source, cg::Size size)>;
  void setPreviewRenderer(PreviewRenderer renderer) { renderer_ = std::move(renderer); }
  // Where preview work runs; a user-initiated global queue unless set (tests run it by hand).
  using Executor = std::function<void(fnd::DispatchQueue::Work)>;
  void setRenderExecutor(Executor executor) { executor_ = std::move(executor); }

  // Long-press menu actions on a saved edit.
  void handleLongPress(ui::GestureRecognizer& gesture);
  void deleteEdit(const ui::IndexPath& indexPath, int64_t collectionIndex);
  void promptRename(const ui::IndexPath& indexPath, int64_t collectionIndex);
  void updateToCurrent(const ui::IndexPath& indexPath);
  void moveEdit(const ui::IndexPath& indexPath, const std::string& source);
  void shareEdit(const ui::IndexPath& indexPath);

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
  PresetVC() = default;
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<PresetVC> self() {
    return std::static_pointer_cast<PresetVC>(shared_from_this());
  }
  const LightweightPreset* item(const ui::IndexPath& indexPath) const;
  void applyEdit(const ui::IndexPath& indexPath);
  void applyNow(const ui::IndexPath& indexPath);
  void finishApply(const LightweightPreset& item, const std::string& section, bool applied);
  void scrollToSection(const std::string& name);
  void makeBaseImageIfNeeded(bool log);
  void storeWarmPreview(int64_t generation, const ThumbWork& job, ImageRef preview);
  void invalidatePreviews();
  void refreshSavedSections();
  // Changes a saved edit in the store (`change` tells whether the store took it), then shows
  // the saved sections anew with `feedback`, or with the refusal; nothing when the edit is gone.
  void changeSavedEdit(const cd::ManagedObjectID& objectID,
                       std::function<bool(const std::shared_ptr<KivPreset>&)> change,
                       std::string feedback);
  // The place of a saved edit now, when it is still where the menu found it.
  std::optional<ui::IndexPath> resolve(const cd::ManagedObjectID& objectID,
                                       const ui::IndexPath& where) const;
  void runInBackground(fnd::DispatchQueue::Work work);

  std::shared_ptr<std::atomic<int64_t>> generation_ = std::make_shared<std::atomic<int64_t>>(0);
  PreviewRenderer renderer_;
  Executor executor_;
  fnd::ObserverToken reloadObserver_;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
};

}  // namespace mirvok
