#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camera/CapturePipeline.h"
#include "camera/CaptureSnapshotSlot.h"
#include "home/HomeHandoffs.h"
#include "platform/av/CaptureSession.h"
#include "platform/coreimage/Context.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/AllMirvokFilters.h"
#include "ui/LSlider.h"
#include "ui/MirvokButton.h"
#include "ui/MirvokLabel.h"

namespace mirvok {

class HomeVC;

// The in-app camera ("Main"/"MIRVOKCamVC"): the live feed with the selected look on every
// frame, bursts of up to ten photos, their review, and the hand-off to the export sheet or,
// through the gallery, to the photo editor. The gallery opens it with its "camera" segue.
class MIRVOKCamVC : public ui::ViewController,
                    public CameraHandoff,
                    public av::CapturePhotoCaptureDelegate,
                    public svc::MailComposeDelegate,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegate {
 public:
  static std::shared_ptr<MIRVOKCamVC> make();
  static void registerScene();
  ~MIRVOKCamVC() override;
  static constexpr const char* kIdentifier = "MIRVOKCamVC";
  static constexpr int64_t kMaxPhotos = 10;
  static constexpr const char* kLastLookKey = "lastUsedCamFilter";
  // The collection views' tags.
  static constexpr int64_t kLookStripTag = 0, kReviewStripTag = 1;
  // The feedback addresses (settings, with these values unless set).
  static constexpr const char* kSupportEmailKey = "supportEmail";
  static constexpr const char* kInstagramAccountKey = "instagramAccount";

  void setHomeVC(std::weak_ptr<HomeVC> home) override { homeVC = std::move(home); }

  // Views.
  std::shared_ptr<ui::CollectionView> filterCollectionView, reviewCollectionView;
  std::shared_ptr<LButtonCta> reviewDone, saveBtn, editBtn;
  std::shared_ptr<ui::View> reviewView, actionView, photoStackView;
  std::shared_ptr<LButtonLink> exitBtn, settingsBtn;
  std::shared_ptr<ui::Button> captureBtn, cameraSwitchBtn, flashBtn, trashBtn, expoResetBtn;
  std::shared_ptr<LSlider> expoSlider;
  std::shared_ptr<ui::ImageView> phStackImageView, previewImageView;
  std::shared_ptr<LLabelDigitalBig> phStackLabel;

  // State (main thread).
  av::CaptureFlashMode flashMode = av::CaptureFlashMode::off;
  std::shared_ptr<av::CaptureSession> captureSession;
  std::shared_ptr<av::CaptureVideoDataOutput> videoDataOutput;
  std::shared_ptr<av::CapturePhotoOutput> photoOutput;
  std::shared_ptr<ci::Context> context = ci::Context::make();
  std::weak_ptr<HomeVC> homeVC;
  std::vector<LFilterCollection> allFilters;
  ui::IndexPath selectedFilterIndex{0, 0};
  float expoValue = 0;
  std::shared_ptr<ui::View> circleView = ui::View::make();
  bool isFocusing = false;
  bool isReviewing = false;
  av::CaptureDevicePosition currentCameraPosition = av::CaptureDevicePosition::back;
  int64_t phStackCount = 0;  // shutter releases of this burst
  int64_t selectedReviewImage = 0;
  std::vector<CaptureImage> capturedPhotos;
  // Photo processing, one photo at a time.
  std::shared_ptr<fnd::OperationQueue> operationQueue;
  double lastZoomFactor = 1.0;
  // The look code of the frame the preview shows; empty before the first frame.
  std::string previewFrameLook;

  // What the frame queue and the photo pipeline read.
  std::shared_ptr<const CaptureSnapshot> snapshot() const { return snapshot_->get(); }
  // Photos taken and not yet finished or dropped.
  int64_t photosInProcess() const { return photosInProcess_; }
  std::string selectedLookID() const;

  void restoreLastUsedLook();
  void showCameraAccessAlert();
  void showCaptureControls();
  void setupCaptureSession(av::CaptureDevicePosition position);
  void focusAndExpose(cg::Point point);
  void showFocusRing(cg::Point point);
  void handlePinch(ui::PinchGestureRecognizer& gesture);
  void capturePhoto();
  void openReview();
  void exposureSliderChanged(ui::Slider& slider);
  void setExposureBias(float value);
  void presentExportSheet(bool storyOn);

  // Actions.
  void tappedOnPreview(ui::GestureRecognizer& gesture);
  void resetSliderTap();
  void flashBtnTap();
  void switchCamTap();
  void tapOnReview();
  void reviewTrashTap();
  void trashTap();
  void saveTap();
  void reviewDoneTap();
  void editTap();
  void exitTap();
  void settingsTap();

  // Photo capture.
  void willCapturePhoto() override;
  void didFinishProcessingPhoto(const std::shared_ptr<av::CapturePhoto>& photo,
                                av::ErrorRef error) override;
  // The feedback composer.
  void didFinish(svc::MailComposeViewController& composer, svc::MailComposeResult result,
                 const std::optional<fnd::Error>& error) override;

  // Both strips, told apart by tag.
  int64_t numberOfSections(ui::CollectionView& view) override;
  int64_t numberOfItems(ui::CollectionView& view, int64_t section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view,
                                                      const ui::IndexPath& ip) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElement(
      ui::CollectionView& view, const std::string& kind, const ui::IndexPath& ip) override;
  std::optional<cg::Size> referenceSizeForHeader(ui::CollectionView& view, int64_t section) override;
  std::optional<cg::Size> sizeForItem(ui::CollectionView& view, const ui::IndexPath& ip) override;
  std::optional<double> minimumLineSpacing(ui::CollectionView& view, int64_t section) override;
  void didSelectItem(ui::CollectionView& view, const ui::IndexPath& ip) override;

 protected:
  MIRVOKCamVC();
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  class FrameReceiver;
  struct PendingShot {
    std::shared_ptr<const CaptureSnapshot> snapshot;
    bool released = false;  // its will-capture came
  };

  std::shared_ptr<MIRVOKCamVC> self();
  std::shared_ptr<av::CaptureDevice> currentDevice() const;
  void publishSnapshot();
  void stopSessionAsync();
  void closeCamera(std::function<void()> completion = {});
  void photoFinished(std::optional<CaptureImage> photo);
  void takeBackRelease();
  void showReviewBars();
  void handOffFirstPhoto();
  void styleLookCell(ui::CollectionViewCell& cell, const ui::IndexPath& ip, bool selected);
  // The look's thumbnail in the cell, tagged with the look's code: cached per code, else
  // rendered once in the background as the photo editor's look strip renders its own.
  void loadLookThumbnail(const std::shared_ptr<ui::CollectionViewCell>& cell, const std::string& id);

  std::shared_ptr<CaptureSnapshotSlot> snapshot_ = std::make_shared<CaptureSnapshotSlot>();
  uint64_t generation_ = 0;
  std::shared_ptr<FrameReceiver> frameReceiver_;
  std::shared_ptr<fnd::DispatchQueue> sessionQueue_;
  std::deque<PendingShot> pendingShots_;
  int64_t photosInProcess_ = 0;
  bool stopAfterShots_ = false;  // the review waits for the photos asked for
  std::map<std::string, std::shared_ptr<const ui::Image>> lookThumbnails_;
  std::map<const ui::CollectionViewCell*, std::string> cellLooks_;
  std::set<std::string> renderingLooks_;
};

}  // namespace mirvok
