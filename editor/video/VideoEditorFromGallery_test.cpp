#include <gtest/gtest.h>

#include "Model/MirvokVideo.h"
#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoEditorInstalls.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "home/HomeVideoServices.h"
#include "home/VideoEditorOpening.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "render/video/VideoEditState.h"
#include "ui/testdata/KitEnvironment.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoFilterThumbnailCache.h"
#include "video/VideoHomeServices.h"
#include "video/testdata/VideoTestSupport.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

class VideoEditorFromGalleryTest : public test::VideoStoreTest {
 protected:
  void SetUp() override {
    test::VideoStoreTest::SetUp();
    test::loadBundleOnce();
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
    VideoEditorOpening::install(nullptr);
    HomeVideoServices::install(nullptr);
    ui::Application::shared().reset();
    test::VideoStoreTest::TearDown();
  }

  fnd::TemporaryContainer container_;
  std::shared_ptr<HomeVC> home_;
  std::unique_ptr<ui::Driver> driver_;
};

TEST_F(VideoEditorFromGalleryTest, AGalleryVideoOpensOnTheEditorScreen) {
  auto folder = MirvokVideoCore::shared()->prepareImportedFileFolder();
  fs::copy_file(clip("clip.mov"), folder->second / "original.mov");
  auto video = MirvokVideoCore::shared()->createFromImportedFile(folder->first, "original.mov");
  MirvokVideoCore::shared()->save(*video);

  home_ = std::static_pointer_cast<HomeVC>(ui::Storyboard::instantiate("Main", "HomeVC"));
  driver_ = std::make_unique<ui::Driver>(home_);
  driver_->runUntilIdle();
  ASSERT_TRUE(waitOnMain([&] { return driver_->find("gridCell.0") != nullptr; }));
  driver_->doubleTap("gridCell.0");
  std::shared_ptr<VideoEditHostVC> editor;
  // The catalog is readied first, on the clock.
  ASSERT_TRUE(waitOnMain([&] {
    driver_->advance(0.05);
    editor = std::dynamic_pointer_cast<VideoEditHostVC>(driver_->topViewController());
    return editor && driver_->find("videoEdit.screen") && editor->screen().player();
  }));
  EXPECT_EQ(editor->mirvokVideo()->id(), video->id());
  // An unedited video opens on EDITS; the look strip is one tap away.
  EXPECT_EQ(editor->state().activeTab(), VideoEditTab::edits);
  driver_->tap("videoEdit.tab.FILTERS");
  EXPECT_EQ(editor->state().activeTab(), VideoEditTab::filters);
  EXPECT_TRUE(driver_->find("videoEdit.look.f-0-0"));
}

}  // namespace
}  // namespace mirvok
