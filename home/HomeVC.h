#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "home/HomeBatchServices.h"
#include "home/HomeGridItem.h"
#include "home/HomeScreenRules.h"
#include "home/HomeVideoServices.h"
#include "home/ImportDownloadTracker.h"
#include "home/ImportRun.h"
#include "home/SharedEditPresenting.h"
#include "platform/foundation/Cache.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/photos/PickerViewController.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/ViewController.h"
#include "ui/MigrationVC.h"
#include "ui/MirvokButton.h"
#include "ui/MirvokLabel.h"
#include "ui/PinterestLayout.h"
#include "ui/ZLLabel.h"

namespace svc {
class ListenerRegistration;
}

namespace mirvok {

class GridCVCell;
class KivImage;
struct KivImageSource;
class LightweightPreset;
class MirvokVideo;

// The application's first screen ("Main"/"HomeVC"): the masonry grid of photos and videos,
// newest first; selection of up to 100 items with the action menu and the call-to-action
// button; double tap opens an item in its editor, a long press shows it full screen; import
// from the photo library, Files and the share extension with the loading banner.
class HomeVC : public ui::ViewController,
               public SharedEditPresenting,
               public MigrationHost,
               public PinterestLayoutDelegate,
               public ui::CollectionViewDataSource,
               public ui::CollectionViewDelegate,
               public ui::GestureRecognizerDelegate,
               public ph::PickerViewControllerDelegate,
               public ui::DocumentPickerDelegate {
 public:
  static std::shared_ptr<HomeVC> make();
  ~HomeVC() override;
  // The live home screen, set when its view loads.
  static std::shared_ptr<HomeVC> current();
  static constexpr const char* kStoryboard = "Main";
  static constexpr const char* kIdentifier = "HomeVC";

  // Gallery state (main thread).
  std::vector<std::shared_ptr<KivImage>> images;  // loaded pages, newest first
  std::vector<std::shared_ptr<MirvokVideo>> videos;
  std::vector<HomeGridItem> gridItems;
  std::set<std::string> missingVideoIDs;
  bool hasMorePhotosToLoad = true;
  bool isLoadingMorePhotos = false;
  bool isImporting = false, isExporting = false;
  bool editModeReady = false;
  // An edit held for pasting (the batch actions set them).
  std::shared_ptr<KivImage> copiedEdit;
  std::shared_ptr<MirvokVideo> copiedVideoEdit;
  // The ids of the selected records, in selection order; rows are looked up in gridItems.
  std::vector<std::string> selectedItems;
  int64_t quickPreviewGeneration = 0;
  std::vector<std::string> admins;
  static constexpr size_t kPageSize = 200;
  static constexpr size_t kLookAhead = 30;
  static constexpr size_t kMaxSelection = 100;

  // Selection helpers.
  std::vector<int64_t> selectedRows() const;
  std::optional<int64_t> rowOf(const std::string& itemID) const;
  static std::string itemID(const HomeGridItem& item);
  bool isSelected(int64_t row) const;
  void clearSelection();
  bool selectionMixesPhotosAndVideos() const;
  std::shared_ptr<KivImage> getSelectedImage() const;

  // Gallery data.
  void reloadGallery();
  void loadMorePhotosIfNeeded(int64_t displayedIndex);
  void refreshMissingVideoIDs();
  bool isVideoSourceMissing(const MirvokVideo& video) const;
  void updateCounterLabel();
  void updateEmptyState() override;
  void showFirstPage(std::vector<std::shared_ptr<KivImage>> images) override;
  cg::Size itemSize(const ui::IndexPath& indexPath) override;
  cg::Size thumbnailPixelSize(const ui::IndexPath& indexPath);
  void reloadGrid();

  // Menu, call-to-action, banners and popups.
  void updateActionMenu();
  void updateCallToActionButton();
  void ctaButtonTap();
  void showAddMediaSheet();
  void showPopup(const std::string& text, double seconds);
  void updateImportProgress(int64_t completed, int64_t total);
  void updateApplyEditProgress(int64_t done, int64_t total);
  void hideLoadingBanner();
  void cancelLoadingTapped();
  std::function<void()> loadingBannerCancelHandler;
  void newVersionClose();
  void notisBannerClose();
  void notisBtnTurnOn();
  void tapDashboard();
  void cameraTap();
  void infoButtonTap();

  // Editors and hand-offs.
  void openPhotoEditor();
  void presentMissingSourceAlert(const std::shared_ptr<MirvokVideo>& video);
  void deleteMissingVideo(const std::shared_ptr<MirvokVideo>& video);
  Role sharedEditRole() const override { return Role::home; }
  void presentSharedEdit(const SharedEditParameters& parameters) override;
  void prepareForSegue(const Segue& segue) override;
  // Performs a segue to a screen of "Main"; logs and changes nothing when that screen is not
  // registered yet.
  bool performSegueIfAvailable(const std::string& identifier);

  // Actions of the menu on the selection (HomeVC+Batch.cpp, HomeVC+Export.cpp).
  void openQuickEditsForSelection();
  void applyEditToSelectedPhotos(const LightweightPreset& preset, const std::string& source);
  void applyEditToVideo(const LightweightPreset& preset, const std::string& source,
                        const HomeQuickEdits::SelectedVideos& videos);
  void copyEditOfSelection();
  void pasteEditOntoSelection();
  void duplicateSelection();
  void confirmDeleteSelection();
  void deleteSelection();
  void presentShareLink();
  void presentRateUs();
  void exportButtonTap();
  void cancelExport();
  bool isOpeningQuickEdits = false;
  // The quick-edits host kept between openings; dropped on a memory warning and as the screen
  // goes away.
  std::shared_ptr<KeptQuickEditsHost> quickEditsCache;
  void purgeQuickEditsCache() { quickEditsCache.reset(); }
  void purgeGridThumbCache() { gridThumbCache.removeAllObjects(); }
  // Shows the mark on the info button while photo access is limited.
  void refreshPhotosLimitedDot();
  bool exportCancelled = false;
  // The photo's edit rendered at full resolution with its text, else its stored processed
  // picture; none without either. Not on the main queue: it reads the record there.
  static std::shared_ptr<const ui::Image> renderExportImage(const std::shared_ptr<KivImage>& photo);
  // Runs the photo renders of an export, one at a time.
  std::shared_ptr<fnd::OperationQueue> exportQueue;

  // Quick preview.
  void handleLongPress(ui::GestureRecognizer& recognizer);
  void handleDoubleTap(ui::GestureRecognizer& recognizer);
  void hideQuickPreview();
  void stopQuickPreviewVideo();

  // Import.
  void presentPhotoPicker();
  void presentFilesPicker();
  void pickerDidFinishPicking(ph::PickerViewController& picker,
                              const std::vector<ph::PickerResult>& results) override;
  void didPickDocuments(ui::DocumentPickerViewController& picker,
                        const std::vector<std::string>& paths) override;
  // Imports files picked in Files or dropped on the gallery from the desktop.
  void importFiles(const std::vector<std::string>& paths);
  void cancelImport();
  // The app ends while an import runs: what was not imported is kept for the next start, which
  // names it (LaunchNotices).
  void noteUnfinishedImport();
  // The notices the last run left, in one alert, at the first appearance.
  void showLaunchNotices();
  void checkForNewImages();
  void loadSharedImages();
  void trackingAuthorizationAnswered(int status);
  // Work the gallery starts off the main queue and nothing on screen waits for (warm-ups,
  // thumbnail and preview decodes); the process waits for it before it exits.
  static const std::shared_ptr<fnd::DispatchGroup>& backgroundWork();
  static void waitForBackgroundWork();
  // Decodes the photos the editor opens, one at a time (their pictures are the largest).
  static const std::shared_ptr<fnd::DispatchQueue>& sourcePictureQueue();
  const std::shared_ptr<ImportDownloadTracker>& importDownloads() const { return downloads_; }
  void regenerateVideoThumbnail(const std::shared_ptr<MirvokVideo>& video,
                                const std::filesystem::path& source,
                                std::function<void()> completion);

  // Data source and delegate of both collection views (the menu has tag 2).
  int64_t numberOfItems(ui::CollectionView& cv, int64_t section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& cv,
                                                      const ui::IndexPath& ip) override;
  void didSelectItem(ui::CollectionView& cv, const ui::IndexPath& ip) override;
  void willDisplay(ui::CollectionView& cv, ui::CollectionViewCell& cell,
                   const ui::IndexPath& ip) override;
  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
    return true;
  }

  // Views (built with the screen).
  std::shared_ptr<ui::CollectionView> gridCollectionView, menuCollectionView;
  std::shared_ptr<PinterestLayout> layout = PinterestLayout::make();
  std::shared_ptr<ZButtonCTA> ctaButton;
  std::shared_ptr<ui::ActivityIndicatorView> loadingCTAIndicator;
  std::shared_ptr<ZLabelLogo> navTitle;
  std::shared_ptr<ui::Button> infoBtn, cameraBtn;
  std::shared_ptr<LLabelUltraSmall> counterLabel;
  std::shared_ptr<ZLabelBody> feedbackLabel;
  std::shared_ptr<ui::ImageView> emptygalleryImageView, quickPreviewImageView;
  std::shared_ptr<ui::View> toolBarView, loadingScreen, fadedScreen, feedbackView, loadingBanner,
      loadingBarView;
  std::shared_ptr<ZLabelHeader1> popupLabel;
  std::shared_ptr<ZLabelHeader3> importLabel;
  std::shared_ptr<ui::Button> loadingCancelButton;
  std::shared_ptr<ui::View> newVersionView, notisBannerView;
  std::shared_ptr<ZLabelHeader3> newVersionTitle;
  std::shared_ptr<ZLabelSubHeader> newVersionDesc;
  std::shared_ptr<ZLabelHeader1> notisBannerTitle;
  std::shared_ptr<ZLabelSubHeader> notisBannerDesc;
  std::shared_ptr<ui::Button> notisBannerButton;
  std::shared_ptr<ui::GradientLayer> gradient = ui::GradientLayer::make();
  std::vector<std::vector<ui::Color>> gradientSet;
  size_t currentGradient = 0;
  fnd::Cache<std::string, std::shared_ptr<const ui::Image>> gridThumbCache;

  // What the layout reads (the storyboard's constraints).
  double gridTopConstraint = 0;
  double toolbarHeightConstraint = 0;
  double loadingbarHeightConstraint = 0;
  double loadingbarConstraint = 0;
  double headerHeightConstraint = 60;
  double headerSideConstraint = 20;
  static constexpr double kBannerHeight = 92;
  static constexpr int64_t kMenuTag = 2;
  static constexpr double kMenuHeight = 60;
  static constexpr double kLoadingBannerHeight = 50;

 protected:
  HomeVC();
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  // A light or dark switch: the loading overlay's colours follow it.
  void traitCollectionDidChange() override;

 private:
  std::shared_ptr<HomeVC> self();
  void buildViews();
  void layoutViews();
  void updateHeaderLayout();
  void rebuildGradientColors();
  void startGradientAnimation();
  void updateImportLabel();
  void showLoadingBanner();
  void collapseLoadingBanner(double delay);
  void loadGridThumbnail(const HomeGridItem& item, const std::string& key, int64_t row,
                         cg::Size size);
  void fadeInThumbnail(int64_t row, const std::shared_ptr<const ui::Image>& picture,
                       const std::string& itemID);
  // Reads on the worker pool the picture sizes of the grid's photos that the layout has not
  // read yet.
  void readPhotoSizes();
  // The thumbnail migration an appearance asked for starts once the first screen shows (every
  // visible cell with its picture), or at once with `now`.
  void startThumbnailMigrationWhenShown(bool now);
  void decorateGridCell(GridCVCell& cell, const ui::Image& picture, const HomeGridItem& item,
                        int64_t row);
  void refreshVisibleBorders();
  void openItem(int64_t row, bool fromCallToAction);
  void configurePhotoEditor(class PhotoEditorHandoff& editor, const std::shared_ptr<KivImage>& photo);
  void decodeSourcePicture(class PhotoEditorHandoff& editor, const KivImageSource& source);
  void openVideoEditor(const std::shared_ptr<MirvokVideo>& video,
                       const std::optional<std::filesystem::path>& url, bool fromCallToAction);
  void restoreCallToAction();
  void showQuickPreviewImage(std::shared_ptr<const ui::Image> picture, int64_t generation);
  void showQuickPreviewVideo(std::shared_ptr<HomeVideoQuickPreview> preview,
                             const std::shared_ptr<MirvokVideo>& video, int64_t generation);
  void showMaximumSelectionAlert();
  void startAdminWatch();
  void requestTrackingAuthorization();

  // Import internals (HomeVC+Import.cpp).
  void beginImportBackgroundTask();
  void endImportBackgroundTask();
  // `names`: the run's items as the person knows them, in the run's order.
  void startRun(std::shared_ptr<ImportRun> run, bool recordFirstPhoto,
                std::vector<std::string> names);
  void finishImport(int64_t imported, int64_t total);
  void showImportIncompleteAlert(int64_t failed, int64_t total);
  void importPickerItem(const ph::PickerResult& result, bool isVideo, bool fullAccess,
                        std::function<void(bool)> done);
  void loadImageFileRepresentation(const ph::PickerResult& result, std::function<void(bool)> done);
  void loadVideoFileRepresentation(const ph::PickerResult& result, std::function<void(bool)> done);
  void importVideoFromPhotosAsset(const ph::PickerResult& result, std::function<void(bool)> done);
  void importFileItem(const std::filesystem::path& file, std::function<void(bool)> done);
  void createFromImportedFile(const HomeVideoServices::ImportedFileFolder& folder,
                              const std::string& fileName, const std::string& extension,
                              std::function<void(bool)> done);
  void noteFailure(const std::string& name, const std::string& reason);
  // Decodes a staged picture into the gallery, or notes why there is none; any queue.
  static void importStagedCopy(std::weak_ptr<HomeVC> weak,
                               const std::optional<std::filesystem::path>& staged,
                               const std::string& name, const std::string& unreadable,
                               std::function<void(bool)> done);
  void sharedImportsFinished(int64_t total);

  // Batch internals.
  struct ExportBatch;
  struct PasteRun;
  void prepareAlbumAndExport();
  void exportSelectedItems();
  void exportItem(const std::shared_ptr<ExportBatch>& batch, size_t index);
  void exportPhoto(const std::shared_ptr<ExportBatch>& batch, size_t index);
  void exportVideo(const std::shared_ptr<ExportBatch>& batch, size_t index);
  void photoExportEnded(const std::shared_ptr<ExportBatch>& batch, size_t index, bool success,
                        const std::shared_ptr<const fnd::Error>& error);
  void exportItemFinished(const std::shared_ptr<ExportBatch>& batch, size_t index);
  void finishExport(bool cancelled);
  void updateExportProgress(int64_t current, int64_t total, double fraction);
  void showNoPhotoAccessAlert();
  void showOutOfStorageAlert();
  void showExportFailuresAlert(int64_t count);
  void incrementExportCounter();
  void applyEditToPhoto(std::vector<std::shared_ptr<KivImage>> photos, size_t index,
                        std::shared_ptr<LightweightPreset> preset, std::string source,
                        std::shared_ptr<int64_t> done, int64_t total);
  void applyEditToVideoAt(std::shared_ptr<const LightweightPreset> preset, std::string source,
                          HomeQuickEdits::SelectedVideos videos, size_t index,
                          std::shared_ptr<int64_t> saved);
  void finishApplyEdit(bool videos, bool anySaved);
  void pasteEditOntoPhoto(const std::shared_ptr<PasteRun>& run, size_t index);
  void pasteStep(const std::shared_ptr<PasteRun>& run);
  void finishPaste();
  void duplicatePhoto(const std::filesystem::path& file,
                      std::optional<cg::PropertyDictionary> metadata);
  void duplicateVideo(const std::shared_ptr<MirvokVideo>& video);
  void selectFirstItemAndScrollToTop();
  void deleteRecords(std::vector<std::shared_ptr<KivImage>> photos,
                     std::vector<std::shared_ptr<MirvokVideo>> videos);
  void finishDelete();
  void dropCopiedEditIfGone();
  std::function<void(bool cancelled)> exportFinishHandler_;
  std::shared_ptr<HomeVideoServices::ExportTask> currentVideoExportTask_;
  std::shared_ptr<ExportBatch> exportBatch_;

  std::shared_ptr<HomeVideoServices> videoServices_;
  std::shared_ptr<ImportDownloadTracker> downloads_;
  std::shared_ptr<ImportRun> currentRun_;
  int64_t importBackgroundTaskID_ = 0;
  int64_t lastImportCompleted_ = 0, lastImportTotal_ = 0;
  bool isOpeningPhotoEditor_ = false;
  bool migrationShown_ = false;
  bool thumbnailMigrationPending_ = false;
  bool sharedRunActive_ = false;
  std::set<std::string> sharedFilesInFlight_, sharedFilesKept_;
  std::vector<std::string> lastFailures_;  // "name: reason" of the run's items not imported
  std::vector<std::string> runNames_;      // the current run's items
  bool launchNoticesShown_ = false;
  std::vector<ImportFailureKind> lastFailureKinds_;  // their reasons' kinds
  std::map<std::string, cg::Size> photoSizeCache_;
  std::shared_ptr<HomeVideoQuickPreview> quickPreviewVideo_;
  std::shared_ptr<ui::View> quickPreviewVideoView_;
  std::shared_ptr<fnd::Timer> sharedTimer_, gradientTimer_;
  std::vector<fnd::ObserverToken> observers_;
  std::shared_ptr<svc::ListenerRegistration> adminListener_;
};

}  // namespace mirvok
