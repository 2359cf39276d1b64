// Leaving the app while work is open: the window's close asks as the editors' Close does, a
// running import or export asks whether to stop it, and the session's end keeps the edit without
// asking; what was done is kept, and the next start says what was not.

#include <gtest/gtest.h>

#include <algorithm>

#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "Model/StoreEnvironment.h"
#include "app/startup/FlowTesting.h"
#include "editor/photo/EditVC.h"
#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoSaveCoordinator.h"
#include "editor/video/VideoSaveHostingController.h"
#include "home/LaunchNotices.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Container.h"
#include "render/photo/TextureManager.h"
#include "video/MirvokVideoThumbnailRenderer.h"
#include "video/VideoFilterThumbnailCache.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

// How the app is left with an edit open, and whether the edit is kept.
struct LeavingCase {
  const char* name;
  bool canAsk;         // the window's close; else the session's end
  const char* answer;  // to "Save before closing?"; none when nothing is asked
  bool kept;
};
constexpr LeavingCase kLeavingCases[] = {
    {"Save", true, "Save", true},
    {"Don't save", true, "Don't save", false},
    {"the session's end", false, nullptr, true},
};

class QuitFlow : public testing::PhotoEditorFlowTest {
 protected:
  void TearDown() override {
    stopVideoEditor();
    PhotoEditorFlowTest::TearDown();
  }
  // The alert on top has this title.
  bool asked(const std::string& title) {
    const auto alert = driver_->alert();
    return alert && alert->alertTitle == title;
  }
  std::string alertMessage() {
    const auto alert = driver_->alert();
    return alert && alert->message ? *alert->message : "";
  }
  // Leaves the app as `c` says, over the editor `shown`: a close is asked "Save before
  // closing?", whose Cancel keeps the app and the editor, then answered; the session's end asks
  // nothing. Returns once the app agreed to end.
  void leave(const LeavingCase& c, const std::shared_ptr<ui::ViewController>& shown) {
    if (c.canAsk) {
      driver_->requestQuit();
      ASSERT_TRUE(asked("Save before closing?"));
      ASSERT_TRUE(driver_->chooseAlertAction("Cancel"));
      EXPECT_FALSE(driver_->quitAgreed());
      EXPECT_EQ(driver_->topViewController(), shown);
      driver_->requestQuit();
      ASSERT_TRUE(asked("Save before closing?"));
      ASSERT_TRUE(driver_->chooseAlertAction(c.answer));
    } else {
      driver_->requestQuit(false);
      EXPECT_FALSE(driver_->alert());
    }
    ASSERT_TRUE(waitFor([&] { return driver_->quitAgreed(); }));
  }
  // EDIT VIDEO on the gallery's only item, once the frames it grabs in the background are in.
  void openVideoEditor() {
    ASSERT_EQ(home_->gridItems.size(), 1u);
    driver_->doubleTap("gridCell.0");
    ASSERT_TRUE(waitFor([&] {
      video_ = top<VideoEditHostVC>();
      if (!video_ || !driver_->find("videoEdit.screen") || !video_->screen().player()) return false;
      const auto slots = video_->screen().trimThumbnails();
      return video_->screen().firstFrame() &&
             std::all_of(slots.begin(), slots.end(), [](const auto& s) { return s != nullptr; });
    }));
  }
  void stopVideoEditor() {
    if (!video_) return;
    video_->thumbnailCache().cancelled = true;
    video_->thumbnailCache().waitForWork();
    MirvokVideoThumbnailRenderer::queue()->sync([] {});
    video_.reset();
  }
  // Ends the app once it agreed, and starts it again on the same data.
  void restart() {
    if (editor_) test::stopEditor(*editor_);
    editor_.reset();
    stopVideoEditor();
    TextureManager::shared().waitForPreloads();
    quit();
    launch();
  }
  static std::shared_ptr<MirvokVideo> storedVideo() {
    const auto stored =
        StoreEnvironment::viewContext()->fetch<MirvokVideo>(cd::FetchRequest("MirvokVideo"));
    return stored.empty() ? nullptr : stored.front();
  }

  std::shared_ptr<VideoEditHostVC> video_;
};

// A look applied in the photo editor, then the window closed (or the session ended).
TEST_F(QuitFlow, AnOpenPhotoEditIsAskedForAsCloseAsksOrKeptWhenTheSessionEnds) {
  testing::media::smallPNG(cameraRoll() / "screen.png");
  launch();
  importFromLibrary();
  for (const auto& c : kLeavingCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(home_->gridItems.size(), 1u);
    driver_->doubleTap("gridCell.0");
    ASSERT_TRUE(waitFor([&] {
      editor_ = top<EditVC>();
      return editor_ && editor_->previewImageView.lock()->image();
    }));
    const auto before = KivImageCore::fetchAllImages().front()->filter();
    auto& menu = *editor_->menuCollectionView.lock();
    menu.scrollToItem({0, EditVC::filtersMenu},
                      ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver_->runUntilIdle();
    driver_->tap("menu." + std::to_string(EditVC::filtersMenu));
    ASSERT_TRUE(waitFor([&] { return test::lookCellsShowThumbnails(*editor_); }));
    driver_->tap(before.value_or("NO FILTER") == "NO FILTER" ? "look.1.1" : "look.1.2");
    const std::string look = editor_->kivEditor->selectedFilter;
    ASSERT_NE(std::optional<std::string>(look), before);

    leave(c, editor_);
    restart();
    const auto stored = KivImageCore::fetchAllImages().front()->filter();
    EXPECT_EQ(stored == std::optional<std::string>(look), c.kept) << stored.value_or("none");
  }
}

// A look chosen in the video editor, then the window closed (or the session ended).
TEST_F(QuitFlow, AnOpenVideoEditIsAskedForAsCloseAsksOrKeptWhenTheSessionEnds) {
  testing::media::landscapeClip(cameraRoll() / "clip.mov");
  seedCatalog();
  launch();
  importFromLibrary();
  for (const auto& c : kLeavingCases) {
    SCOPED_TRACE(c.name);
    openVideoEditor();
    ASSERT_TRUE(video_);
    const auto before = storedVideo()->selectedFilterId();
    // Each case its own look of the strip, never the one stored.
    const std::string look = "videoEdit.look.f-1-" + std::to_string(&c - std::begin(kLeavingCases));
    driver_->tap("videoEdit.tab.FILTERS");
    ASSERT_TRUE(waitForView(look));
    driver_->tap(look);
    driver_->advance(1);
    const std::string chosen = video_->state().selectedFilterId();
    ASSERT_NE(std::optional<std::string>(chosen), before);

    leave(c, video_);
    restart();
    const auto stored = storedVideo()->selectedFilterId();
    EXPECT_EQ(stored == std::optional<std::string>(chosen), c.kept) << stored.value_or("none");
  }
}

// An import of three photos, two of them still downloading, when the window is closed.
TEST_F(QuitFlow, ARunningImportIsAskedForAndTheNextStartNamesWhatWasNotImported) {
  testing::media::smallPNG(cameraRoll() / "kept.png");
  testing::media::smallPNG(cameraRoll() / "cloud-1.png");
  testing::media::smallPNG(cameraRoll() / "cloud-2.png");
  launch();
  for (const auto& record : ph::PhotoLibrary::shared()->state().allAssets())
    if (record.originalFilename.starts_with("cloud"))
      ph::PhotoLibrary::shared()->markCloudOnlyForTesting(record.localIdentifier, 3600);
  driver_->tap("home.cta");
  ASSERT_TRUE(waitForView("pickerAddButton"));
  for (const auto& record : ph::PhotoLibrary::shared()->state().allAssets())
    driver_->tap(record.localIdentifier);
  driver_->tap("pickerAddButton");
  ASSERT_TRUE(waitFor([&] { return home_->isImporting && KivImageCore::imageCount() == 1; }));

  driver_->requestQuit();
  ASSERT_TRUE(asked("Stop importing?"));
  ASSERT_TRUE(driver_->chooseAlertAction("Keep importing"));
  EXPECT_FALSE(driver_->quitAgreed());
  EXPECT_TRUE(home_->isImporting);
  driver_->requestQuit();
  ASSERT_TRUE(driver_->chooseAlertAction("Stop and quit"));
  ASSERT_TRUE(driver_->quitAgreed());

  restart();
  EXPECT_EQ(home_->gridItems.size(), 1u);
  ASSERT_TRUE(asked("Import incomplete"));
  const std::string message = alertMessage();
  EXPECT_NE(message.find("2 of 3"), std::string::npos) << message;
  EXPECT_NE(message.find("cloud-1.png"), std::string::npos) << message;
  EXPECT_NE(message.find("cloud-2.png"), std::string::npos) << message;
  EXPECT_EQ(message.find("kept.png"), std::string::npos) << message;
  ASSERT_TRUE(driver_->chooseAlertAction("OK"));
  restart();
  EXPECT_FALSE(driver_->alert()) << "said once";
}

// Unfinished movies of the export in the temporary folder.
size_t exportFiles() {
  size_t n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fnd::Container::tmp(), ec))
    n += entry.path().filename().string().find("mirvok-app-") != std::string::npos;
  return n;
}

// A video export running when the window is closed.
TEST_F(QuitFlow, ARunningExportIsAskedForStoppedWithoutItsFileAndSaidAtTheNextStart) {
  testing::media::hdClip(cameraRoll() / "long.mov");
  seedCatalog();
  launch();
  importFromLibrary();
  ASSERT_EQ(home_->gridItems.size(), 1u);
  openVideoEditor();
  const size_t library = ph::PhotoLibrary::shared()->state().allAssets().size();
  driver_->tap("videoEdit.save");
  ASSERT_TRUE(waitForView("videoSave.primary"));
  driver_->tap("videoSave.primary");
  const auto sheet = top<VideoSaveHostingController>();
  ASSERT_TRUE(sheet && sheet->coordinator()->hasRunningExport());

  driver_->requestQuit();
  ASSERT_TRUE(asked("Stop exporting?"));
  ASSERT_TRUE(driver_->chooseAlertAction("Keep exporting"));
  EXPECT_FALSE(driver_->quitAgreed());
  ASSERT_TRUE(sheet->coordinator()->hasRunningExport()) << "the export went on";
  driver_->requestQuit();
  ASSERT_TRUE(driver_->chooseAlertAction("Stop and quit"));
  // The app ends once the stopped export has, its unfinished file gone (the clock stands, so
  // this is the export's end, not the bound on it).
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return driver_->quitAgreed(); }, 60));
  EXPECT_FALSE(sheet->coordinator()->hasRunningExport());
  EXPECT_EQ(exportFiles(), 0u);

  stopVideoEditor();
  quit();
  launch();
  EXPECT_TRUE(asked(LaunchNotices::kExportStoppedTitle));
  EXPECT_EQ(ph::PhotoLibrary::shared()->state().allAssets().size(), library);
}

}  // namespace
}  // namespace mirvok
