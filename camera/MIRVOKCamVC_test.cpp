#include "camera/MIRVOKCamVC.h"

#include <gtest/gtest.h>

#include "Model/KivFavoriteCore.h"
#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/KivImageSource.h"
#include "Model/testdata/StoreFixture.h"
#include "camera/ReviewCVCell.h"
#include "editor/photo/EditorCells.h"
#include "export/ExportJPEG.h"
#include "export/SaveVC.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/TestExiftool.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/PresentationController.h"
#include "platform/av/TestClips.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using Position = av::CaptureDevicePosition;

// The photo editor as a stand-in: records the record the gallery opens.
class EditorStandIn : public ui::ViewController, public PhotoEditorHandoff {
 public:
  static inline std::shared_ptr<KivImage> opened;
  static std::shared_ptr<EditorStandIn> make() {
    return std::shared_ptr<EditorStandIn>(new EditorStandIn());
  }
  void configureFromHome(PhotoEditorInput input) override { opened = input.kivImageItem; }
};

class CameraTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    test::StoreFixture::SetUp();
    test::loadBundleOnce();
    ui::Application::shared().reset();
    registerHomeScreens();
    MIRVOKCamVC::registerScene();
    SaveVC::registerScene();
    ui::Storyboard::registerScene("Main", "EditVC", [] { return EditorStandIn::make(); });
    EditorStandIn::opened.reset();
    auto defaults = fnd::UserDefaults::standard();
    defaults->set("migrateImagesToDisk", true);
    defaults->removeObject(MIRVOKCamVC::kLastLookKey);
    av::CaptureDevice::setSyntheticCamera({});
    av::CaptureDevice::setAuthorizationStatus(av::AuthorizationStatus::authorized);
    ui::haptics::log().clear();
  }
  void TearDown() override {
    if (camera_) {
      std::weak_ptr<av::CaptureSession> session = camera_->captureSession;
      camera_.reset();
      driver_.reset();
      home_.reset();
      // The stop runs on the camera's session queue.
      EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return session.expired(); },
                                                fnd::test::kWaitBound));
    }
    driver_.reset();
    home_.reset();
    HomeVC::waitForBackgroundWork();
    av::CaptureDevice::setSyntheticCamera({});
    av::CaptureDevice::setAuthorizationStatus(av::AuthorizationStatus::notDetermined);
    ui::Application::shared().reset();
    test::StoreFixture::TearDown();
  }

  // The gallery (once a test), then its camera button.
  void openCamera() {
    if (!driver_) {
      home_ = std::static_pointer_cast<HomeVC>(ui::Storyboard::instantiate("Main", "HomeVC"));
      driver_ = std::make_unique<ui::Driver>(home_);
      driver_->runUntilIdle();
    }
    driver_->tap("home.camera");
    driver_->runUntilIdle();
    camera_ = std::dynamic_pointer_cast<MIRVOKCamVC>(home_->presentedViewController());
    ASSERT_TRUE(camera_);
    driver_->advance(0.5);  // the presentation
  }
  // Lets frames and background work come, one frame time at a time, until `done`, however long
  // that takes.
  bool waitFor(const std::function<bool()>& done) {
    while (!done()) {
      driver_->advance(1.0 / 30);
      fnd::RunLoop::main().runUntil(done, 0.02);
    }
    return true;
  }
  bool running() { return camera_->captureSession && camera_->captureSession->isRunning(); }
  // A camera of one frame a second on the manual clock: a session's first frame comes as it
  // starts, each later one only when the test moves the clock past it, so no frame or photo
  // of the source is on its way unless the test lets it come.
  static void holdSourceStill() {
    av::SyntheticCamera still;
    still.framesPerSecond = 1;
    av::CaptureDevice::setSyntheticCamera(still);
  }
  // The session's first frame, with the clock held.
  bool waitForFirstFrame() {
    return fnd::RunLoop::main().runUntil(
        [&] { return camera_->previewImageView->image() != nullptr; },
        fnd::test::kWaitBound);
  }
  // The source's next frame: the clock moves one frame time, the test waits without moving it.
  // The frame shown last has left the delegate's queue first, so the next is not dropped as late.
  bool nextFrame() {
    camera_->videoDataOutput->sampleBufferCallbackQueue()->sync([] {});
    camera_->previewImageView->setImage(nullptr);
    driver_->advance(1);
    return fnd::RunLoop::main().runUntil(
        [&] { return camera_->previewImageView->image() != nullptr; },
        fnd::test::kWaitBound);
  }
  bool waitForFrame() {
    camera_->previewImageView->setImage(nullptr);
    return waitFor([&] { return camera_->previewImageView->image() != nullptr; });
  }
  // One shutter tap, and the photo finished.
  void shoot() {
    const size_t before = camera_->capturedPhotos.size();
    driver_->tap("cam.capture");
    ASSERT_TRUE(waitFor([&] { return camera_->capturedPhotos.size() == before + 1; }));
  }
  void shoot(int n) {
    for (int i = 0; i < n; ++i) shoot();
  }
  std::shared_ptr<av::CaptureDevice> device() {
    return camera_->captureSession->inputs().front()->device();
  }
  void selectLook(const std::string& id) {
    for (size_t s = 0; s < camera_->allFilters.size(); ++s)
      for (size_t r = 0; r < camera_->allFilters[s].filters.size(); ++r)
        if (camera_->allFilters[s].filters[r]->id == id) {
          const ui::IndexPath ip{int64_t(s), int64_t(r)};
          camera_->filterCollectionView->scrollToItem(
              ip, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
          driver_->runUntilIdle();
          driver_->tap("cam.look." + id);
          return;
        }
    ADD_FAILURE() << "no look " << id;
  }
  std::string alertTitle() {
    auto alert = driver_->alert();
    return alert ? alert->alertTitle.value_or("") : std::string();
  }
  bool cameraShown() { return home_->presentedViewController() == camera_; }

  std::shared_ptr<HomeVC> home_;
  std::shared_ptr<MIRVOKCamVC> camera_;
  std::unique_ptr<ui::Driver> driver_;
};

TEST_F(CameraTest, EachAccessStateLeadsToARunningSessionOrTheAccessAlert) {
  const struct {
    av::AuthorizationStatus status;
    bool grants;
    bool runs;
  } cases[] = {
      {av::AuthorizationStatus::notDetermined, true, true},
      {av::AuthorizationStatus::notDetermined, false, false},
      {av::AuthorizationStatus::restricted, true, false},
      {av::AuthorizationStatus::denied, true, false},
      {av::AuthorizationStatus::authorized, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.status) << " grants " << c.grants);
    av::SyntheticCamera synthetic;
    synthetic.grantsAccess = c.grants;
    av::CaptureDevice::setSyntheticCamera(synthetic);
    av::CaptureDevice::setAuthorizationStatus(c.status);
    openCamera();
    if (c.runs) {
      ASSERT_TRUE(waitFor([&] { return running(); }));
      EXPECT_TRUE(waitForFrame());
      EXPECT_FALSE(driver_->alert());
      driver_->tap("cam.exit");  // no photos: closes at once

    } else {
      ASSERT_TRUE(waitFor([&] { return driver_->alert() != nullptr; }));
      EXPECT_EQ(alertTitle(), "Need Camera Access");
      EXPECT_EQ(driver_->alert()->message,
                "MIRVOK CAM requires camera access. Please go to Settings and give access");
      ASSERT_EQ(driver_->alert()->actions().size(), 2u);
      ASSERT_TRUE(driver_->alert()->preferredAction);
      EXPECT_EQ(driver_->alert()->preferredAction->title(), "Settings");
      EXPECT_FALSE(camera_->captureSession);
      ASSERT_TRUE(driver_->chooseAlertAction("Cancel"));
    }
    driver_->advance(1);
    EXPECT_FALSE(home_->presentedViewController());
    camera_.reset();
  }

  // A status the screen does not know sets nothing up.
  av::CaptureDevice::setAuthorizationStatus(av::AuthorizationStatus::unknown);
  fnd::LogCapture log;
  openCamera();
  driver_->advance(0.5);
  EXPECT_FALSE(camera_->captureSession);
  EXPECT_FALSE(driver_->alert());
  const auto& lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Unknown AVCaptureDevice authorization status."),
            lines.end());
}

TEST_F(CameraTest, EveryLiveFrameShowsTheSelectedLookAndTheLookIsRemembered) {
  // No frame is on its way while a look is picked.
  holdSourceStill();
  openCamera();
  ASSERT_TRUE(waitForFirstFrame());
  EXPECT_EQ(camera_->previewFrameLook, "NO FILTER");
  // The landscape sensor frame stands upright on the screen.
  EXPECT_EQ(camera_->previewImageView->image()->orientation(), ui::Image::Orientation::right);
  EXPECT_EQ(camera_->previewImageView->image()->size(), cg::Size(108, 192));

  for (const std::string look : {"BW01", "FLM04", "CFLM02"}) {
    SCOPED_TRACE(look);
    selectLook(look);
    EXPECT_EQ(camera_->snapshot()->lookID, look);
    EXPECT_EQ(fnd::UserDefaults::standard()->string(MIRVOKCamVC::kLastLookKey), look);
    ASSERT_TRUE(nextFrame());
    EXPECT_EQ(camera_->previewFrameLook, look);
  }

  // The next opening starts on the stored look; a code no longer in the catalogue starts on
  // the first look.
  driver_->tap("cam.exit");
  driver_->advance(1);
  for (const auto& [stored, id] : std::initializer_list<std::pair<std::string, std::string>>{
           {"CFLM02", "CFLM02"}, {"GONE01", "NO FILTER"}}) {
    SCOPED_TRACE(stored);
    fnd::UserDefaults::standard()->set(MIRVOKCamVC::kLastLookKey, stored);
    camera_.reset();
    openCamera();
    EXPECT_EQ(camera_->selectedLookID(), id);
    ASSERT_TRUE(waitForFirstFrame());
    EXPECT_EQ(camera_->previewFrameLook, id);
    driver_->tap("cam.exit");
    driver_->advance(1);
  }
}

TEST_F(CameraTest, TapFocusesAndExposesWithTheRingOnTheClock) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  const cg::Rect preview = camera_->previewImageView->bounds();
  const cg::Point point(preview.width() / 4, preview.height() / 2);
  driver_->tap(camera_->previewImageView->convert(point, nullptr));
  const cg::Point interest(point.y / preview.height(), 1 - point.x / preview.width());
  EXPECT_EQ(device()->focusPointOfInterest(), interest);
  EXPECT_EQ(device()->exposurePointOfInterest(), interest);
  EXPECT_EQ(device()->focusMode(), av::CaptureFocusMode::continuousAutoFocus);

  const auto ring = camera_->circleView;
  EXPECT_EQ(ring->superview().get(), camera_->previewImageView.get());
  EXPECT_EQ(ring->bounds().size, cg::Size(120, 120));
  EXPECT_EQ(ring->center(), point);
  // Shrunk to 70 points over 0.1 s; then it fades out after a second.
  EXPECT_DOUBLE_EQ(ring->transform().a * 120, 70);
  EXPECT_EQ(ring->alpha(), 1);
  EXPECT_TRUE(camera_->isFocusing);
  driver_->advance(0.1);
  EXPECT_EQ(ring->alpha(), 0);
  EXPECT_TRUE(camera_->isFocusing);
  driver_->advance(1.05);
  EXPECT_TRUE(camera_->isFocusing);
  driver_->advance(0.1);
  EXPECT_FALSE(camera_->isFocusing);
  EXPECT_EQ(ring->superview().get(), camera_->previewImageView.get());  // faded, still there

  // A second tap takes the faded ring away.
  driver_->tap(camera_->previewImageView->convert(cg::Point(50, 60), nullptr));
  EXPECT_FALSE(ring->superview());
  EXPECT_NE(camera_->circleView, ring);
}

TEST_F(CameraTest, PinchZoomStaysWithinTheCameraLimits) {
  av::SyntheticCamera synthetic;
  synthetic.maxVideoZoomFactor = 4;
  av::CaptureDevice::setSyntheticCamera(synthetic);
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  const struct {
    double scale, zoom;
  } steps[] = {{2, 2}, {1.5, 3}, {3, 4}, {0.5, 2}, {0.1, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.scale);
    driver_->pinch("cam.preview", s.scale);
    EXPECT_NEAR(device()->videoZoomFactor(), s.zoom, 1e-9);
    EXPECT_NEAR(camera_->lastZoomFactor, s.zoom, 1e-9);
  }
  driver_->pinch("cam.preview", 2);
  driver_->tap("cam.switch");
  EXPECT_EQ(camera_->lastZoomFactor, 1.0);  // a new session starts unzoomed
}

TEST_F(CameraTest, ExposureSliderRoundsClampsAndResets) {
  av::SyntheticCamera synthetic;
  synthetic.minExposureTargetBias = -1.5;
  av::CaptureDevice::setSyntheticCamera(synthetic);
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  const struct {
    float slider, value, bias;
    size_t haptics;
  } steps[] = {
      {0.004f, 0.f, 0.f, 0},        {-0.012f, -0.01f, -0.01f, 1}, {-0.0099f, -0.01f, -0.01f, 1},
      {0.5f, 0.5f, 0.5f, 1},        {-0.01f, -0.01f, -0.01f, 2},  {-2.f, -2.f, -1.5f, 2},
      {1.236f, 1.24f, 1.24f, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.slider);
    camera_->expoSlider->setValue(s.slider);
    camera_->expoSlider->sendActions(ui::controlEvent::valueChanged);
    EXPECT_FLOAT_EQ(camera_->expoValue, s.value);
    EXPECT_FLOAT_EQ(device()->exposureTargetBias(), s.bias);
    EXPECT_EQ(ui::haptics::log().size(), s.haptics);
  }
  driver_->tap("cam.exposureReset");
  EXPECT_EQ(camera_->expoSlider->value(), 0);
  EXPECT_EQ(device()->exposureTargetBias(), 0);
  EXPECT_FLOAT_EQ(camera_->expoValue, 1.24f);  // the reset leaves the last value
}

TEST_F(CameraTest, FlashAndCameraSwitch) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  EXPECT_EQ(camera_->flashMode, av::CaptureFlashMode::off);
  driver_->tap("cam.flash");
  EXPECT_EQ(camera_->flashMode, av::CaptureFlashMode::on);
  driver_->tap("cam.flash");
  EXPECT_EQ(camera_->flashMode, av::CaptureFlashMode::off);

  // The exposure start value goes to the camera being set up, front or back.
  camera_->expoSlider->setValue(0.75f);
  driver_->tap("cam.switch");
  ASSERT_TRUE(waitFor([&] { return running(); }));
  EXPECT_EQ(device()->position(), Position::front);
  EXPECT_EQ(camera_->snapshot()->position, Position::front);
  EXPECT_FLOAT_EQ(device()->exposureTargetBias(), 0.75f);
  // The front camera has no flash; switching back does not bring the button back.
  EXPECT_TRUE(camera_->flashBtn->isHidden());
  EXPECT_FALSE(camera_->flashBtn->isEnabled());
  ASSERT_TRUE(waitForFrame());
  driver_->tap("cam.switch");
  ASSERT_TRUE(waitFor([&] { return running(); }));
  EXPECT_EQ(device()->position(), Position::back);
  EXPECT_TRUE(camera_->flashBtn->isHidden());

  // Without a front camera the switch sets up a session that never starts.
  av::SyntheticCamera backOnly;
  backOnly.hasFront = false;
  av::CaptureDevice::setSyntheticCamera(backOnly);
  camera_->setupCaptureSession(Position::back);
  ASSERT_TRUE(waitFor([&] { return running(); }));
  driver_->tap("cam.switch");
  driver_->advance(0.2);
  EXPECT_TRUE(camera_->captureSession->inputs().empty());
  EXPECT_FALSE(running());
}

TEST_F(CameraTest, BurstsStopAtTenAndOpenTheReview) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  shoot(9);
  EXPECT_FALSE(camera_->isReviewing);
  EXPECT_EQ(camera_->phStackLabel->text(), "9");
  EXPECT_FALSE(camera_->photoStackView->isHidden());
  shoot();  // the tenth release opens the review
  ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
  EXPECT_EQ(camera_->capturedPhotos.size(), 10u);
  EXPECT_FALSE(camera_->reviewView->isHidden());
  EXPECT_TRUE(camera_->captureBtn->isHidden());

  // Back to capturing with the ten: an eleventh tap captures nothing.
  driver_->tap("cam.exit");
  EXPECT_FALSE(camera_->isReviewing);
  EXPECT_EQ(camera_->phStackCount, 10);
  ASSERT_TRUE(waitFor([&] { return running(); }));
  driver_->tap("cam.capture");
  EXPECT_EQ(alertTitle(), "Max 10 Photos");
  driver_->chooseAlertAction("OK");
  ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
  driver_->advance(1);
  EXPECT_EQ(camera_->capturedPhotos.size(), 10u);
  EXPECT_EQ(camera_->phStackCount, 10);
}

// The live camera and the review of a photo over a white and over a black scene, once every
// shown look's thumbnail is drawn, then the save sheet and the alert before the photo is
// discarded. Left out: the looks' thumbnails, pictures of their own, and the names of looks the
// window's edge cuts, which show only their ground.
TEST_F(CameraTest, TheCameraScreensReadInLightAndDarkOverBrightAndDarkScenes) {
  const av::test::TempDir dir;
  for (const std::string scene : {"white", "black"}) {
    SCOPED_TRACE(scene);
    const std::string clip = dir.file(scene + ".mov");
    ASSERT_TRUE(av::test::ffmpeg("-f lavfi -i color=c=" + scene +
                                 ":s=192x108:r=30:d=1 -c:v libx264 -pix_fmt yuv420p \"" + clip +
                                 "\""));
    av::SyntheticCamera still;
    still.framesPerSecond = 1;
    still.clipPath = clip;
    av::CaptureDevice::setSyntheticCamera(still);
    openCamera();
    ASSERT_TRUE(waitForFirstFrame());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          const auto cells = camera_->filterCollectionView->visibleCells();
          for (const auto& cell : cells) {
            const auto look = std::dynamic_pointer_cast<FilterCVCell>(cell);
            const auto image = look ? look->filterImageView.lock() : nullptr;
            if (!image || !image->image() || image->alpha() < 1) return false;
          }
          return !cells.empty();
        },
        fnd::test::kWaitBound));
    driver_->advance(0.5);  // the thumbnails' fade-in
    std::vector<std::string> leftOut;
    for (const auto& section : camera_->allFilters)
      for (const auto& look : section.filters)
        leftOut.push_back("cam.look." + look->id.value_or(""));
    const cg::Rect window = driver_->window().bounds();
    for (const auto& cell : camera_->filterCollectionView->visibleCells())
      if (!window.contains(cell->convert(cell->bounds(), nullptr)))
        if (const auto look = std::dynamic_pointer_cast<FilterCVCell>(cell))
          leftOut.push_back("\"" + look->filterLabel.lock()->text() + "\"");
    test::expectReadableInBoth(*driver_, "camera-" + scene, {}, leftOut);

    shoot();
    driver_->tap("cam.stack");
    ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
    test::expectReadableInBoth(*driver_, "camera-review-" + scene);
    if (scene == "white") {
      driver_->tap("cam.save");
      ASSERT_TRUE(std::dynamic_pointer_cast<SaveVC>(camera_->presentedViewController()));
      driver_->advance(0.5);
      test::expectReadableInBoth(*driver_, "camera-save");
      camera_->presentedViewController()->dismiss(false);
    }
    driver_->tap("cam.exit");  // back from the review
    driver_->tap("cam.exit");
    ASSERT_TRUE(driver_->alert());
    if (scene == "white")
      test::expectReadableInBoth(*driver_, "camera-discard",
                                 [&] { return driver_->alert()->view(); });
    ASSERT_TRUE(driver_->chooseAlertAction("Discard"));
    driver_->advance(0.5);
    ASSERT_FALSE(cameraShown());
    std::weak_ptr<av::CaptureSession> session = camera_->captureSession;
    camera_.reset();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return session.expired(); },
                                              fnd::test::kWaitBound));
  }
}

TEST_F(CameraTest, ReviewStatesOfOneAndOfSeveralPhotos) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  shoot();
  driver_->tap("cam.stack");
  ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
  EXPECT_FALSE(camera_->actionView->isHidden());
  EXPECT_TRUE(camera_->reviewView->isHidden());
  EXPECT_EQ(camera_->previewImageView->image(), camera_->capturedPhotos[0].processedImage);

  // Save: the sheet with the Stories option, 230 points high, holding the looked photo.
  driver_->tap("cam.save");
  auto sheet = std::dynamic_pointer_cast<SaveVC>(camera_->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->storyOn);
  ASSERT_EQ(sheet->sheetPresentationController()->detents.size(), 1u);
  EXPECT_EQ(sheet->sheetPresentationController()->detents[0].resolvedValue({}), 230);
  ASSERT_EQ(sheet->cameraPhotos.size(), 1u);
  EXPECT_EQ(sheet->cameraPhotos[0], camera_->capturedPhotos[0].processedImage);
  // The photo goes out with when it was taken, and the file meets the EXIF standard.
  ASSERT_EQ(sheet->cameraPhotoMetadata.size(), 1u);
  const auto* taken =
      cg::dictionaryValue(sheet->cameraPhotoMetadata[0], cg::kImagePropertyExifDictionary);
  ASSERT_TRUE(taken);
  for (const char* key :
       {cg::kImagePropertyExifDateTimeOriginal, cg::kImagePropertyExifDateTimeDigitized,
        cg::kImagePropertyExifOffsetTimeOriginal, cg::kImagePropertyExifOffsetTimeDigitized})
    EXPECT_TRUE(taken->count(key)) << key;
  const auto saved = jpegDataWithMetadata(sheet->cameraPhotos[0], sheet->cameraPhotoMetadata[0],
                                          "Edited with Mirvok app");
  ASSERT_TRUE(saved);
  EXPECT_EQ(cg::test::exiftoolValidation(*saved, "camera"), "OK\n");
  sheet->dismiss(false);
  driver_->runUntilIdle();

  // Trash: back to capturing with a new session on the same camera, the stack empty.
  const auto before = camera_->captureSession;
  driver_->tap("cam.trash");
  EXPECT_FALSE(camera_->isReviewing);
  EXPECT_NE(camera_->captureSession, before);
  EXPECT_TRUE(camera_->photoStackView->isHidden());
  EXPECT_EQ(camera_->phStackCount, 0);
  ASSERT_TRUE(waitFor([&] { return running(); }));

  // Three photos: the review bar; done opens the sheet without Stories, 180 points.
  shoot(3);
  driver_->tap("cam.stack");
  ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
  EXPECT_TRUE(camera_->actionView->isHidden());
  EXPECT_FALSE(camera_->reviewView->isHidden());
  driver_->tap("cam.reviewDone");
  sheet = std::dynamic_pointer_cast<SaveVC>(camera_->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->storyOn);
  EXPECT_EQ(sheet->sheetPresentationController()->detents[0].resolvedValue({}), 180);
  ASSERT_EQ(sheet->cameraPhotos.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sheet->cameraPhotos[i], camera_->capturedPhotos[i].processedImage);
  sheet->dismiss(false);
  driver_->runUntilIdle();

  // The review strip: a second tap on the reviewed photo shows its trash button.
  driver_->tap("cam.review.1");
  EXPECT_EQ(camera_->selectedReviewImage, 1);
  EXPECT_EQ(camera_->previewImageView->image(), camera_->capturedPhotos[1].processedImage);
  EXPECT_FALSE(driver_->find("cam.reviewTrash.1"));
  driver_->tap("cam.review.1");
  ASSERT_TRUE(driver_->find("cam.reviewTrash.1"));
  driver_->tap("cam.reviewTrash.1");
  EXPECT_EQ(camera_->capturedPhotos.size(), 2u);
  EXPECT_EQ(camera_->selectedReviewImage, 0);
  EXPECT_FALSE(camera_->reviewView->isHidden());
  driver_->tap("cam.review.0");  // already the reviewed one: its trash shows at once
  driver_->tap("cam.reviewTrash.0");
  EXPECT_EQ(camera_->capturedPhotos.size(), 1u);
  EXPECT_FALSE(camera_->actionView->isHidden());
  EXPECT_TRUE(camera_->reviewView->isHidden());
  EXPECT_EQ(camera_->phStackCount, 1);
}

TEST_F(CameraTest, TheReviewOfABurstShowsNoLookStripAroundItsPhotos) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  // Any shown look cell or section title, as a person would see one.
  const auto lookStripShows = [&] {
    for (const auto& cell : camera_->filterCollectionView->visibleCells())
      if (driver_->find(cell->accessibilityIdentifier())) return true;
    return driver_->find("cam.lookHeader.0") != nullptr || driver_->find("cam.looks") != nullptr;
  };
  ASSERT_TRUE(lookStripShows());
  shoot(3);
  driver_->tap("cam.stack");
  ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
  ASSERT_TRUE(driver_->find("cam.review.0"));
  EXPECT_FALSE(lookStripShows());
  // Down to one photo the action bar shows, still without the strip; back to capturing, it is back.
  driver_->tap("cam.review.0");
  driver_->tap("cam.reviewTrash.0");
  driver_->tap("cam.review.0");
  driver_->tap("cam.reviewTrash.0");
  ASSERT_FALSE(camera_->actionView->isHidden());
  EXPECT_FALSE(lookStripShows());
  driver_->tap("cam.exit");
  EXPECT_FALSE(camera_->isReviewing);
  EXPECT_TRUE(lookStripShows());
}

TEST_F(CameraTest, ExitGoesBackAsksOrCloses) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  shoot(2);
  driver_->tap("cam.stack");
  ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
  // While reviewing the button is a back button: the photos stay.
  driver_->tap("cam.exit");
  EXPECT_FALSE(camera_->isReviewing);
  EXPECT_EQ(camera_->capturedPhotos.size(), 2u);
  EXPECT_EQ(camera_->phStackLabel->text(), "2");
  ASSERT_TRUE(waitFor([&] { return running(); }));

  driver_->tap("cam.exit");
  EXPECT_EQ(alertTitle(), "Discard content?");
  EXPECT_EQ(driver_->alert()->message,
            "If you close the camera now, you will lose the content you’ve created");
  ASSERT_TRUE(driver_->chooseAlertAction("Continue shooting"));
  EXPECT_TRUE(cameraShown());
  EXPECT_EQ(camera_->capturedPhotos.size(), 2u);

  // A photo still on its way is content too.
  camera_->trashTap();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  camera_->capturePhoto();
  ASSERT_TRUE(camera_->capturedPhotos.empty());
  camera_->exitTap();
  driver_->runUntilIdle();
  EXPECT_EQ(alertTitle(), "Discard content?");
  ASSERT_TRUE(driver_->chooseAlertAction("Discard"));
  driver_->advance(1);
  EXPECT_FALSE(home_->presentedViewController());
}

// Escape does what the exit button does: back from the review, asks while there are photos,
// and closes the camera without.
TEST_F(CameraTest, EscapeDoesWhatTheExitButtonDoes) {
  const auto within5s = [&](const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(1.0 / 30);
          return done();
        },
        5);
  };
  openCamera();
  ASSERT_TRUE(within5s([&] { return running(); }));
  driver_->tap("cam.capture");
  ASSERT_TRUE(within5s([&] { return camera_->capturedPhotos.size() == 1; }));
  driver_->tap("cam.stack");
  ASSERT_TRUE(within5s([&] { return camera_->isReviewing; }));
  EXPECT_TRUE(driver_->press(ui::Key::escape));
  EXPECT_FALSE(camera_->isReviewing);
  ASSERT_TRUE(within5s([&] { return running(); }));
  EXPECT_TRUE(driver_->press(ui::Key::escape));
  EXPECT_EQ(alertTitle(), "Discard content?");
  ASSERT_TRUE(driver_->chooseAlertAction("Continue shooting"));
  camera_->trashTap();
  ASSERT_TRUE(within5s([&] { return running() && camera_->capturedPhotos.empty(); }));
  EXPECT_TRUE(driver_->press(ui::Key::escape));
  EXPECT_TRUE(within5s([&] { return !home_->presentedViewController(); }));
}

TEST_F(CameraTest, ThePhotoKeepsTheLookAndCameraOfTheShutterPress) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  selectLook("BW01");
  ASSERT_TRUE(waitForFrame());
  driver_->tap("cam.capture");
  // Changed before the photo is processed.
  selectLook("FLM01");
  ASSERT_TRUE(waitFor([&] { return camera_->capturedPhotos.size() == 1; }));
  EXPECT_EQ(camera_->capturedPhotos[0].filter, "BW01");
  const auto photo = camera_->capturedPhotos[0];
  ASSERT_TRUE(photo.originalImage && photo.processedImage);
  EXPECT_EQ(photo.originalImage->pixelWidth(), photo.processedImage->pixelWidth());
  EXPECT_EQ(photo.originalImage->pixelHeight(), photo.processedImage->pixelHeight());
  // The 192 × 108 sensor frame upright is 9:16 already.
  EXPECT_EQ(photo.originalImage->pixelWidth(), 108);
  EXPECT_EQ(photo.originalImage->pixelHeight(), 192);
}

TEST_F(CameraTest, NoLiveFrameReachesTheReview) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  shoot();
  driver_->tap("cam.stack");
  const auto reviewed = camera_->capturedPhotos[0].processedImage;
  for (int i = 0; i < 20; ++i) {
    driver_->advance(1.0 / 30);
    fnd::RunLoop::main().runFor(0.005);
  }
  driver_->runUntilIdle();
  EXPECT_TRUE(camera_->isReviewing);
  EXPECT_EQ(camera_->previewImageView->image(), reviewed);
  EXPECT_TRUE(waitFor([&] { return !running(); }));
}

TEST_F(CameraTest, AFailedCaptureTakesItsCountBack) {
  // The source's own photo of the press cannot come before the broken one.
  holdSourceStill();
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  ASSERT_TRUE(waitForFirstFrame());
  driver_->tap("cam.capture");  // the release's feedback comes at once
  EXPECT_EQ(camera_->phStackCount, 1);
  // The photo comes back unusable.
  camera_->didFinishProcessingPhoto(
      std::make_shared<av::CapturePhoto>(fnd::dataFromString("broken"), 6, av::CaptureFlashMode::off),
      nullptr);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return camera_->photosInProcess() == 0; },
                                            fnd::test::kWaitBound));
  EXPECT_EQ(camera_->phStackCount, 0);
  EXPECT_EQ(camera_->phStackLabel->text(), "0");
  EXPECT_TRUE(camera_->capturedPhotos.empty());
  driver_->advance(0.5);
  // Ten more still fit the burst.
  shoot(9);
  EXPECT_FALSE(camera_->isReviewing);
  EXPECT_EQ(camera_->phStackCount, 9);
}

TEST_F(CameraTest, EditSavesTheFirstPhotoAndTheGalleryOpensThatRecord) {
  // A photo dated after the capture sits first in the gallery.
  auto files = KivImageCore::makeImageFiles(*test::picture(16, 12));
  ASSERT_TRUE(files && KivImageCore::saveImportedImage(*files, std::nullopt));
  auto newer = KivImageCore::fetchImages(0, 1).front();
  newer->setCreated_at(fnd::Date(fnd::Date::now().timeIntervalSinceReferenceDate() + 1e7));
  context()->save();

  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  selectLook("BW02");
  shoot(2);
  driver_->tap("cam.stack");
  ASSERT_TRUE(waitFor([&] { return camera_->isReviewing; }));
  // Two photos: the review bar has no edit; through the action bar after trashing one.
  driver_->tap("cam.review.1");
  driver_->tap("cam.review.1");
  driver_->tap("cam.reviewTrash.1");
  ASSERT_EQ(camera_->capturedPhotos.size(), 1u);

  // A failed save keeps the burst and says so.
  poisonNextSave();
  driver_->tap("cam.edit");
  EXPECT_EQ(alertTitle(), "Couldn't save");
  driver_->chooseAlertAction("OK");
  EXPECT_TRUE(cameraShown());
  EXPECT_EQ(camera_->capturedPhotos.size(), 1u);
  context()->rollback();
  EXPECT_EQ(KivImageCore::imageCount(), 1);

  const auto look = camera_->capturedPhotos[0].originalImage;
  driver_->tap("cam.edit");
  driver_->advance(1);
  ASSERT_TRUE(EditorStandIn::opened);
  EXPECT_NE(EditorStandIn::opened, newer);
  EXPECT_EQ(EditorStandIn::opened->filter(), "BW02");
  EXPECT_EQ(KivImageCore::imageCount(), 2);
  // The record holds the look-free picture.
  auto stored = KivImageSource::make(*EditorStandIn::opened);
  ASSERT_TRUE(stored);
  auto upright = stored->loadUprightImage();
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->pixelWidth(), look->pixelWidth());
  EXPECT_EQ(upright->pixelHeight(), look->pixelHeight());
  EXPECT_NE(home_->presentedViewController(), camera_);
}

TEST_F(CameraTest, EditWithSeveralPhotosSaysOnlyTheFirstGoes) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  shoot(2);
  camera_->editTap();
  driver_->runUntilIdle();
  EXPECT_EQ(alertTitle(), "Edit the first photo?");
  ASSERT_TRUE(driver_->chooseAlertAction("Go back"));
  EXPECT_TRUE(cameraShown());
  EXPECT_EQ(camera_->capturedPhotos.size(), 2u);
  EXPECT_EQ(KivImageCore::imageCount(), 0);
  camera_->editTap();
  driver_->runUntilIdle();
  ASSERT_TRUE(driver_->chooseAlertAction("Edit"));
  driver_->advance(1);
  EXPECT_EQ(KivImageCore::imageCount(), 1);
  EXPECT_TRUE(EditorStandIn::opened);
}

TEST_F(CameraTest, StripsSizesHeadersAndFavourites) {
  KivFavoriteCore::saveFavorite("FLM02");
  openCamera();
  auto& looks = *camera_->filterCollectionView;
  auto& reviews = *camera_->reviewCollectionView;
  EXPECT_EQ(camera_->sizeForItem(looks, {0, 0}), cg::Size(74, 94));
  EXPECT_EQ(camera_->sizeForItem(reviews, {0, 0}), cg::Size(54, 90));
  EXPECT_EQ(camera_->minimumLineSpacing(looks, 0), 6);
  EXPECT_EQ(camera_->minimumLineSpacing(reviews, 0), 6);
  EXPECT_EQ(camera_->referenceSizeForHeader(looks, 0), cg::Size(0, looks.bounds().height()));
  EXPECT_EQ(camera_->referenceSizeForHeader(looks, 1), cg::Size(14, looks.bounds().height()));
  EXPECT_EQ(camera_->referenceSizeForHeader(reviews, 0), cg::Size(0, 0));
  EXPECT_EQ(camera_->numberOfSections(reviews), 1);
  EXPECT_EQ(camera_->numberOfItems(reviews, 0), 0);

  // The favourites section's title is written upwards in the accent colour.
  ASSERT_GE(camera_->allFilters.size(), 2u);
  EXPECT_EQ(camera_->allFilters[1].section, "Favorites");
  auto header = camera_->viewForSupplementaryElement(
      looks, ui::CollectionView::elementKindSectionHeader, {1, 0});
  ASSERT_EQ(header->subviews().size(), 1u);
  auto title = std::dynamic_pointer_cast<ui::Label>(header->subviews()[0]);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "FAVORITES");
  test::expectAsset(title->textColor(), "ColorAccent");
  header = camera_->viewForSupplementaryElement(looks, ui::CollectionView::elementKindSectionHeader,
                                                {2, 0});
  title = std::dynamic_pointer_cast<ui::Label>(header->subviews().at(0));
  test::expectAsset(title->textColor(), "ColorDarkGray");

  // The no-look entry: a gray bar, black text, no accent frame, when selected.
  auto cell = std::dynamic_pointer_cast<FilterCVCell>(camera_->cellForItem(looks, {0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->fadeView.lock()->layer().borderWidth(), 0);
  test::expectAsset(cell->filterNameBgView.lock()->backgroundColor(), "ColorGray");
  EXPECT_EQ(cell->filterLabel.lock()->textColor(), ui::Color::black());
  EXPECT_TRUE(cell->intensityIcon.lock()->isHidden());
  cell = std::dynamic_pointer_cast<FilterCVCell>(camera_->cellForItem(looks, {1, 0}));
  EXPECT_EQ(cell->filterLabel.lock()->text(), camera_->allFilters[1].filters[0]->shortName.value_or(""));
  EXPECT_EQ(cell->filterNameBgView.lock()->backgroundColor(), camera_->allFilters[1].filters[0]->color);
}

TEST_F(CameraTest, LookThumbnailsStayWithTheirLook) {
  openCamera();
  auto& looks = *camera_->filterCollectionView;
  // Scrolled along the strip: cells are reused while their renders are on their way.
  for (int64_t s = 0; s < camera_->numberOfSections(looks); ++s) {
    looks.scrollToItem({s, 0}, ui::CollectionView::ScrollPosition::left, false);
    driver_->runUntilIdle();
  }
  ASSERT_TRUE(waitFor([&] {
    for (const auto& c : looks.visibleCells()) {
      auto cell = std::dynamic_pointer_cast<FilterCVCell>(c);
      if (!cell || !cell->filterImageView.lock()->image()) return false;
    }
    return true;
  }));
  driver_->advance(1);
  // Each visible look shows the picture of its own code: the same code, the same picture.
  std::map<std::string, std::shared_ptr<const ui::Image>> byLook;
  for (const auto& c : looks.visibleCells()) {
    auto cell = std::dynamic_pointer_cast<FilterCVCell>(c);
    const auto ip = looks.indexPathForCell(*cell);
    ASSERT_TRUE(ip);
    const std::string id = camera_->allFilters[size_t(ip->section)].filters[size_t(ip->item)]->id.value_or("");
    EXPECT_EQ(cell->accessibilityIdentifier(), "cam.look." + id);
    auto fresh = std::dynamic_pointer_cast<FilterCVCell>(camera_->cellForItem(looks, *ip));
    EXPECT_EQ(fresh->filterImageView.lock()->image(), cell->filterImageView.lock()->image()) << id;
    byLook.emplace(id, cell->filterImageView.lock()->image());
  }
  EXPECT_FALSE(byLook.empty());
}

TEST_F(CameraTest, SwitchingCamerasAndLooksWhileFramesAndPhotosAreInFlight) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  const std::string looks[] = {"BW01", "NO FILTER", "FLM04", "VI02"};
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) {
    const std::string look = looks[i % 4];
    camera_->didSelectItem(*camera_->filterCollectionView, [&] {
      for (size_t s = 0; s < camera_->allFilters.size(); ++s)
        for (size_t r = 0; r < camera_->allFilters[s].filters.size(); ++r)
          if (camera_->allFilters[s].filters[r]->id == look) return ui::IndexPath{int64_t(s), int64_t(r)};
      return ui::IndexPath{};
    }());
    // A switch restarts the session; the next shutter press waits for it.
    ASSERT_TRUE(waitFor([&] { return running(); }));
    camera_->capturePhoto();
    expected.push_back(look);
    driver_->advance(1.0 / 30);
    if (i % 2) camera_->switchCamTap();
    fnd::RunLoop::main().runFor(0.01);
  }
  // Every photo that was taken finishes with the look of its shutter press.
  ASSERT_TRUE(waitFor([&] {
    return camera_->photosInProcess() == 0 &&
           int64_t(camera_->capturedPhotos.size()) == camera_->phStackCount;
  }));
  std::vector<std::string> got;
  for (const auto& p : camera_->capturedPhotos) got.push_back(p.filter);
  for (const auto& g : got) EXPECT_NE(std::find(expected.begin(), expected.end(), g), expected.end());
  EXPECT_LE(got.size(), expected.size());
  EXPECT_GT(got.size(), 0u);
  ASSERT_TRUE(waitForFrame());
  EXPECT_EQ(camera_->previewFrameLook, "VI02");
}

TEST_F(CameraTest, OnlyTheNewestSessionStartsAndTheScreenLeavesNoneRunning) {
  openCamera();
  ASSERT_TRUE(waitFor([&] { return running(); }));
  const std::weak_ptr<av::CaptureSession> first = camera_->captureSession;
  // Two set-ups in a row: the older one is stopped before it is replaced, and the start queued
  // for it finds it outdated.
  camera_->setupCaptureSession(Position::back);
  const std::weak_ptr<av::CaptureSession> second = camera_->captureSession;
  camera_->setupCaptureSession(Position::front);
  ASSERT_TRUE(waitFor([&] { return running(); }));
  EXPECT_TRUE(waitFor([&] { return first.expired(); }));
  auto skipped = second.lock();
  EXPECT_TRUE(!skipped || !skipped->isRunning());
  skipped.reset();

  // Closed while a photo is on its way: the photo's work finds no screen, and nothing runs on.
  camera_->capturePhoto();
  const std::weak_ptr<av::CaptureSession> last = camera_->captureSession;
  std::weak_ptr<MIRVOKCamVC> screen = camera_;
  camera_->dismiss(false);
  camera_.reset();
  driver_->advance(0.5);
  HomeVC::waitForBackgroundWork();
  EXPECT_TRUE(waitFor([&] { return last.expired() && screen.expired(); }));
}

}  // namespace
}  // namespace mirvok
