#pragma once

// Shared by the tests that open the video editor from the gallery: a video store, the gallery
// screens and the video editor installed, and a gallery video opened on the editor screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoEditorInstalls.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "home/HomeVideoServices.h"
#include "home/VideoEditorOpening.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "ui/testdata/KitEnvironment.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoFilterThumbnailCache.h"
#include "video/VideoHomeServices.h"
#include "video/testdata/VideoTestSupport.h"

namespace mirvok::test {

class GalleryEditorFixture : public VideoStoreTest {
 protected:
  void SetUp() override {
    VideoStoreTest::SetUp();
    loadBundleOnce();
    ui::Application::shared().reset();
    registerHomeScreens();
    fnd::UserDefaults::standard()->set("migrateImagesToDisk", true);
    installVideoHomeServices();
    installVideoEditor();
  }
  void TearDown() override {
    if (auto editor = std::dynamic_pointer_cast<VideoEditHostVC>(driver_ ? driver_->topViewController() : nullptr)) {
      editor->thumbnailCache().cancelled = true;
      editor->thumbnailCache().waitForWork();
    }
    driver_.reset();
    home_.reset();
    HomeVC::waitForBackgroundWork();
    uninstall();
    VideoEditorOpening::install(nullptr);
    HomeVideoServices::install(nullptr);
    ui::Application::shared().reset();
    VideoStoreTest::TearDown();
  }
  // Removes what a test installed beyond the gallery's and the editor's own.
  virtual void uninstall() {}

  // Imports the test clip, shows the gallery and double-taps the video: the editor once its
  // screen plays; none when it does not come.
  std::shared_ptr<VideoEditHostVC> openGalleryVideo() {
    auto folder = MirvokVideoCore::shared()->prepareImportedFileFolder();
    std::filesystem::copy_file(clip("clip.mov"), folder->second / "original.mov");
    video_ = MirvokVideoCore::shared()->createFromImportedFile(folder->first, "original.mov");
    MirvokVideoCore::shared()->save(*video_);
    home_ = std::static_pointer_cast<HomeVC>(ui::Storyboard::instantiate("Main", "HomeVC"));
    driver_ = std::make_unique<ui::Driver>(home_);
    driver_->runUntilIdle();
    if (!waitOnMain([&] { return driver_->find("gridCell.0") != nullptr; })) return nullptr;
    driver_->doubleTap("gridCell.0");
    std::shared_ptr<VideoEditHostVC> editor;
    // The catalog is readied first, on the clock.
    waitOnMain([&] {
      driver_->advance(0.05);
      editor = std::dynamic_pointer_cast<VideoEditHostVC>(driver_->topViewController());
      return editor && driver_->find("videoEdit.screen") && editor->screen().player();
    });
    return editor && editor->screen().player() ? editor : nullptr;
  }

  std::shared_ptr<MirvokVideo> video_;
  std::shared_ptr<HomeVC> home_;
  std::unique_ptr<ui::Driver> driver_;
};

}  // namespace mirvok::test
