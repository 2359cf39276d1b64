/*
 * Drives the camera from the home screen to saved library assets by tapping through the running
 * app. Each case launches the app, opens the camera, shoots, reviews, exports and quits, with
 * waits on the camera's state between the steps.
 */
#include <gtest/gtest.h>

#include "app/startup/FlowTesting.h"
#include "camera/MIRVOKCamVC.h"
#include "export/SaveVC.h"
#include "platform/av/CaptureSession.h"

namespace mirvok {
namespace {

class CameraFlow : public testing::AppFlowTest {
 protected:
  std::shared_ptr<MIRVOKCamVC> openCamera() {
    driver_->tap("home.camera");
    driver_->advance(0.5);
    auto camera = std::dynamic_pointer_cast<MIRVOKCamVC>(home_->presentedViewController());
    EXPECT_TRUE(camera);
    // ASSERT cannot be used in a function that returns a value, so null goes back and the caller's
    // ASSERT ends the test.
    if (!camera) return nullptr;
    EXPECT_TRUE(
        waitFor([&] { return camera->captureSession && camera->captureSession->isRunning(); }));
    return camera;
  }
  // A failed ASSERT leaves only this helper; the caller carries on.
  void shoot(MIRVOKCamVC& camera, size_t photos) {
    for (size_t i = 0; i < photos; ++i) {
      // Counted before the tap, so each shot waits for its own photo: three shots from empty wait
      // for 1, 2, then 3.
      const size_t before = camera.capturedPhotos.size();
      driver_->tap("cam.capture");
      ASSERT_TRUE(waitFor([&] { return camera.capturedPhotos.size() == before + 1; }));
    }
  }
};

// One photo leaves through the action bar's save, several through the review bar's done; the
// sheet's call to action saves every photo to the library.
TEST_F(CameraFlow, ShootExport) {
  struct Case {
    size_t photos;
    const char* exportButton;
  };
  for (const Case c : {Case{1, "cam.save"}, Case{3, "cam.reviewDone"}}) {
    SCOPED_TRACE(c.photos);
    launch();
    const size_t libraryBefore = ph::PhotoLibrary::shared()->state().allAssets().size();
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    shoot(*camera, c.photos);
    driver_->tap("cam.stack");
    ASSERT_TRUE(waitFor([&] { return camera->isReviewing; }));
    driver_->tap(c.exportButton);
    driver_->advance(1);
    auto sheet = std::dynamic_pointer_cast<SaveVC>(camera->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cameraPhotos.size(), c.photos);
    driver_->tap("saveCTA");
    // The library is read once below, without waiting, so the sheet must be gone first.
    ASSERT_TRUE(waitFor([&] { return !camera->presentedViewController(); }));
    EXPECT_EQ(ph::PhotoLibrary::shared()->state().allAssets().size(), libraryBefore + c.photos);
    quit();
  }
}

}  // namespace
}  // namespace mirvok
