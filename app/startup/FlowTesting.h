#pragma once

// Shared by the flow tests: the whole app started as the executable starts it (the same parts,
// the real delegates and services) in a temporary container with a photo library of its own,
// driven by taps on the manual clock; and the pictures and clips a person would bring to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "Model/StoreEnvironment.h"
#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "app/startup/AppStartup.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/testdata/CatalogFixture.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "export/SaveVC.h"
#include "home/HomeVC.h"
#include "platform/av/TestClips.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/TestImages.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "render/photo/KivEditor.h"
#include "render/photo/TextureManager.h"
#include "tools/seed-catalog/CatalogSeed.h"

namespace mirvok::testing {

namespace fs = std::filesystem;

// The media of the flows, written into a folder as a camera or a download leaves them.
namespace media {

inline fs::path picture(const fs::path& file, const char* type, size_t width, size_t height,
                        const cg::PropertyDictionary& properties = {}) {
  fs::create_directories(file.parent_path());
  auto destination = cg::ImageDestination::createWithURL(file.string(), type, 1);
  EXPECT_TRUE(destination);
  destination->addImage(cg::test::gradient(width, height), properties);
  EXPECT_TRUE(destination->finalize()) << destination->errorMessage();
  return file;
}
// A 12-megapixel JPEG whose pixels are stored turned, EXIF orientation 6, as phones write them.
inline fs::path turnedPhoneJPEG(const fs::path& file) {
  return picture(file, "public.jpeg", 4000, 3000, {{cg::kImagePropertyOrientation, 6}});
}
inline fs::path smallPNG(const fs::path& file) { return picture(file, "public.png", 640, 480); }

// 320 × 180 H.264 and AAC, a second and a half.
inline fs::path landscapeClip(const fs::path& file) {
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(av::test::lavfiClip(file.string(), 1.5, "320x180"));
  return file;
}
// 360 × 640 H.264 and AAC, a second and a half, as messaging apps send them: a width that is
// 8 more than a multiple of 16, where FFmpeg's converter stores past the row.
inline fs::path messagingClip(const fs::path& file) {
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(av::test::lavfiClip(file.string(), 1.5, "360x640"));
  return file;
}
// 1280 × 720 H.264 and AAC, six seconds.
inline fs::path hdClip(const fs::path& file) {
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(av::test::lavfiClip(file.string(), 6, "1280x720"));
  return file;
}
// 320 × 240 coded, shown upright as 240 × 320 by a quarter turn on the track, as phones record.
inline fs::path portraitClip(const fs::path& file) {
  fs::create_directories(file.parent_path());
  av::test::ClipOptions clip;
  clip.width = 320;
  clip.height = 240;
  clip.frames = 45;
  clip.transform = {0, 1, -1, 0, 240, 0};
  EXPECT_EQ(av::test::writeClip(file.string(), clip), av::AssetWriter::Status::completed);
  return file;
}
// 320 × 240 coded with pixels a third wider than tall (sample aspect 4:3).
inline fs::path widePixelClip(const fs::path& file) {
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(av::test::lavfiClip(file.string(), 1.5, "320x240", "setsar=4/3"));
  return file;
}

}  // namespace media

class AppFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ph::PhotoLibrary::resetSharedForTesting();
    // The person's pictures lie apart from the app's container, as on a phone.
    setenv("MIRVOK_PHOTOS", (container_.root() / "PhotoLibrary").c_str(), 1);
    fs::create_directories(cameraRoll());
    fnd::UserDefaults::standard()->set("photosImportFolder", cameraRoll().string());
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       ph::AuthorizationStatus::authorized);
  }
  void TearDown() override {
    if (HasFailure() && driver_) showScreen();
    quit();
  }

  // The folder the photo library shows as the person's pictures.
  fs::path cameraRoll() const { return container_.root() / "Camera Roll"; }

  // Starts the app as the executable does, on the driver's window and clock; the gallery is
  // its first screen. `replaceParts` runs once the app's parts are installed, before it starts.
  void launch(const std::function<void()>& replaceParts = nullptr) {
    driver_ = std::make_unique<ui::Driver>(nullptr);
    ui::Application::shared().reset();
    installAppParts();
    if (replaceParts) replaceParts();
    const auto window = std::static_pointer_cast<ui::Window>(driver_->window().shared_from_this());
    launchApp(window);
    driver_->runUntilIdle();
    home_ = std::dynamic_pointer_cast<HomeVC>(driver_->window().rootViewController());
    ASSERT_TRUE(home_) << "the app did not open on the gallery";
  }

  // Ends the app as the executable ends it; its container and the library stay for the next
  // launch.
  void quit() {
    if (driver_) finishAppWork();
    driver_.reset();
    home_.reset();
    // What the screens' teardown started.
    waitForAppWorkInFlight();
    ui::Application::shared().reset();
    StoreEnvironment::install(nullptr);
    ph::PhotoLibrary::resetSharedForTesting();
  }

  // The catalog as the last sync left it on disk: a row and an editor tab of one photo edit
  // and of one video edit.
  static void storeCatalog() {
    writeSnapshot(EditsCatalogStore::snapshotFileURL(),
                  {catalogEdit("a", EditMedia::photo, "gra=0.5"),
                   catalogEdit("v", EditMedia::video, "gra=0.5")},
                  {tabCuration("picks", {"a"}, EditMedia::photo, 0, "row"),
                   tabCuration("videoPicks", {"v"}, EditMedia::video, 0, "row"),
                   tabCuration("videoTab", {"v"}, EditMedia::video, 1, "tab")});
  }

  // The curated catalog, seeded as the app seeds it on its first start into the document
  // database it syncs from, its media under the bundle's catalog folder. The covers and hero
  // clips are not made here, so the app goes without them.
  static void seedCatalog() {
    seed::SeedRequest request;
    request.makesMedia = false;
    ASSERT_TRUE(seed::seedConfiguredDatabase(fnd::Bundle::main(), request));
  }

  // Runs the loop with the clock moving until `done` holds; a wait past the bound shows where
  // the flow stood and fails.
  ::testing::AssertionResult waitFor(const std::function<bool()>& done,
                                     std::string_view what = "the flow's next step") {
    auto waited = fnd::test::loopUntil(
        [&] {
          driver_->advance(0.05);
          return done();
        },
        what);
    if (!waited) showScreen();
    return waited;
  }
  ::testing::AssertionResult waitForView(const std::string& id) {
    return waitFor([&] { return driver_->find(id) != nullptr; }, "the view " + id);
  }
  template <class VC>
  std::shared_ptr<VC> top() const {
    return std::dynamic_pointer_cast<VC>(driver_->topViewController());
  }

  // Picks these pictures of the camera roll (all when none are named) through the gallery's add
  // button and the library picker, and waits for the import to end.
  void importFromLibrary() {
    driver_->tap("home.cta");
    ASSERT_TRUE(waitFor([&] { return driver_->find("pickerAddButton") != nullptr; }));
    for (const auto& record : ph::PhotoLibrary::shared()->state().allAssets())
      driver_->tap(record.localIdentifier);
    driver_->tap("pickerAddButton");
    ASSERT_TRUE(waitFor([&] { return !home_->isImporting && !home_->presentedViewController(); }));
    driver_->runUntilIdle();
  }

  // After a failure: the identified views on screen with their centres, to tell where the
  // flow stood.
  void showScreen() {
    std::cerr << "The screen, the top controller a " << typeid(*driver_->topViewController()).name()
              << ":\n";
    showViews(*std::static_pointer_cast<ui::View>(driver_->window().shared_from_this()));
  }
  void showViews(ui::View& v) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    if (!v.accessibilityIdentifier().empty()) {
      const auto p = driver_->centerOf(v);
      std::cerr << "  " << v.accessibilityIdentifier() << " at " << p.x << ", " << p.y << "\n";
    }
    for (const auto& s : v.subviews()) showViews(*s);
  }

  fnd::TemporaryContainer container_;
  std::unique_ptr<ui::Driver> driver_;
  std::shared_ptr<HomeVC> home_;
};

// A flow through the photo editor: the editor it opens is stopped, and the textures it loads are
// in, before the app goes.
class PhotoEditorFlowTest : public AppFlowTest {
 protected:
  void TearDown() override {
    if (editor_) test::stopEditor(*editor_);
    editor_.reset();
    TextureManager::shared().waitForPreloads();
    AppFlowTest::TearDown();
  }
  std::shared_ptr<EditVC> editor_;
};

}  // namespace mirvok::testing
