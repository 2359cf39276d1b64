#include <gtest/gtest.h>

#include "Model/MirvokVideo.h"
#include "app/startup/FlowTesting.h"
#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoEditsHosting.h"
#include "platform/av/Asset.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/photos/PhotoLibrary.h"
#include "render/video/VideoEditState.h"
#include "video/VideoFilterThumbnailCache.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

class VideoFlowTest : public testing::AppFlowTest {
 protected:
  void TearDown() override {
    if (editor_) {
      editor_->thumbnailCache().cancelled = true;
      editor_->thumbnailCache().waitForWork();
    }
    editor_.reset();
    AppFlowTest::TearDown();
  }

  // Imports the camera roll's clip and opens it with EDIT VIDEO, on the seeded catalog.
  void openEditor() {
    seedCatalog();
    launch();
    importFromLibrary();
    ASSERT_EQ(home_->gridItems.size(), 1u);
    driver_->doubleTap("gridCell.0");
    ASSERT_TRUE(waitFor([&] {
      editor_ = top<VideoEditHostVC>();
      return editor_ && driver_->find("videoEdit.screen") && editor_->screen().player();
    }));
  }

  // SAVE & EXPORT: the edit is stored in the video's document and one movie more is in the
  // library; returns that movie.
  av::AssetRef saveAndExport() {
    const auto before = ph::PhotoLibrary::shared()->state().allAssets();
    driver_->tap("videoEdit.save");
    if (!waitForView("videoSave.primary")) return nullptr;
    EXPECT_EQ(editor_->mirvokVideo()->selectedFilterId(), editor_->state().selectedFilterId());
    EXPECT_FLOAT_EQ(editor_->mirvokVideo()->contrast(), editor_->state().contrast());
    driver_->tap("videoSave.primary");
    const auto& library = ph::PhotoLibrary::shared()->state();
    if (!waitFor([&] { return library.allAssets().size() == before.size() + 1; })) return nullptr;
    EXPECT_TRUE(waitFor([&] { return driver_->topViewController() == home_; }));
    for (const auto& record : library.allAssets()) {
      const bool isNew = std::none_of(before.begin(), before.end(), [&](const auto& old) {
        return old.localIdentifier == record.localIdentifier;
      });
      if (const auto file = library.fileOf(record); isNew && file)
        return av::Asset::make(fnd::URL::fileURL(*file));
    }
    return nullptr;
  }

  // The exported movie's stream is `size`.
  static void expectSize(const av::AssetRef& movie, cg::Size size) {
    ASSERT_TRUE(movie);
    const auto video = movie->tracksWithMediaType(av::MediaType::video);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->naturalSize(), size);
    EXPECT_EQ(video[0]->formatDescriptions().front().dimensions, size);
  }
  // The exported movie shows its picture at `size`, filling every column of the frame.
  static void expectMovie(const av::AssetRef& movie, cg::Size size) {
    expectSize(movie, size);
    if (movie) {
      EXPECT_EQ(av::test::blackColumns(movie, av::Time(1, 2)), 0);
    }
  }

  std::shared_ptr<VideoEditHostVC> editor_;
};

struct Clip {
  const char* name;
  fs::path (*write)(const fs::path&);
  cg::Size exported;  // the exported movie's stream size
};

class VideoFlow : public VideoFlowTest, public ::testing::WithParamInterface<Clip> {};

// EDIT VIDEO on a gallery clip: every tab, a look, a tool, an EDITS tile, EXPLORE ALL, then
// SAVE & EXPORT to the library.
TEST_P(VideoFlow, EditVideoExport) {
  GetParam().write(cameraRoll() / (std::string(GetParam().name) + ".mov"));
  openEditor();
  ASSERT_TRUE(editor_);
  EXPECT_EQ(editor_->state().activeTab(), VideoEditTab::edits);

  struct Tab {
    const char* title;
    VideoEditTab tab;
    const char* page;
  };
  for (const Tab t : {Tab{"FILTERS", VideoEditTab::filters, "videoEdit.page.filters"},
                      Tab{"TOOLS", VideoEditTab::tools, "videoEdit.page.tools"},
                      Tab{"EFFECTS", VideoEditTab::effects, "videoEdit.page.tools"},
                      Tab{"TEXTURES", VideoEditTab::textures, "videoEdit.page.textures"}}) {
    driver_->tap(std::string("videoEdit.tab.") + t.title);
    EXPECT_EQ(editor_->state().activeTab(), t.tab) << t.title;
    EXPECT_TRUE(driver_->find(t.page)) << t.title;
  }

  // A look: its thumbnails render, and the tap selects it. The tab row scrolls to keep the
  // chosen tab in view; from TEXTURES it is TOOLS that shows FILTERS again.
  driver_->tap("videoEdit.tab.TOOLS");
  driver_->tap("videoEdit.tab.FILTERS");
  ASSERT_TRUE(waitForView("videoEdit.look.f-1-0"));
  driver_->tap("videoEdit.look.f-1-0");
  driver_->advance(1);
  EXPECT_TRUE(driver_->find("videoEdit.pill"));

  // A tool opens its panel; done closes it.
  driver_->tap("videoEdit.tab.TOOLS");
  ASSERT_TRUE(waitForView("toolCell.icon.Contrast"));
  driver_->tap("toolCell.icon.Contrast");
  ASSERT_TRUE(waitForView("toolPanel.done"));
  driver_->drag("toolPanel.single", {60, 0});
  driver_->tap("toolPanel.done");
  driver_->advance(1);

  // An EDITS tile of the catalog's video tab, tapped at its lower edge just above EXPLORE ALL,
  // applies its edit while the preview plays it.
  driver_->tap("videoEdit.tab.EDITS");
  const std::string tile = "popular-video-0|catalog:super8-summer";
  ASSERT_TRUE(waitForView(tile));
  const auto tileView = driver_->find(tile);
  const cg::Point centre = driver_->centerOf(*tileView);
  const cg::Point lowerEdge{centre.x, centre.y + tileView->bounds().size.height / 2 - 2};
  ASSERT_TRUE(driver_->window().bounds().contains(lowerEdge));
  ASSERT_LT(lowerEdge.y, driver_->centerOf(*driver_->require("explore.entry")).y);
  driver_->tap(lowerEdge);
  ASSERT_TRUE(waitFor([&] { return editor_->editsHost()->appliedCatalogEditName().has_value(); }));
  EXPECT_EQ(editor_->editsHost()->appliedCatalogEditName(), "Super 8 Summer");
  driver_->advance(2);

  // EXPLORE ALL opens Explore on the video edits; its close returns to the editor.
  driver_->tap("explore.entry");
  ASSERT_TRUE(waitForView("explore.edit.tape-rec"));
  EXPECT_FALSE(driver_->find("explore.edit.golden-hour"));
  driver_->tap("explore.close");
  ASSERT_TRUE(waitFor([&] { return driver_->topViewController() == editor_; }));

  expectMovie(saveAndExport(), GetParam().exported);
}

const auto clipName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(
    Clips, VideoFlow,
    ::testing::Values(Clip{"landscape", testing::media::landscapeClip, {320, 180}},
                      Clip{"portrait", testing::media::portraitClip, {240, 320}},
                      Clip{"messaging", testing::media::messagingClip, {360, 640}},
                      Clip{"hd", testing::media::hdClip, {1280, 720}},
                      Clip{"widePixels", testing::media::widePixelClip, {426, 240}}),
    clipName);

// The crop tool's rotate button turns a landscape clip a quarter; the export comes out turned,
// at the clip's full resolution.
TEST_F(VideoFlowTest, CropTurnExportsTurned) {
  testing::media::landscapeClip(cameraRoll() / "landscape.mov");
  openEditor();
  ASSERT_TRUE(editor_);
  driver_->tap("videoEdit.tab.TOOLS");
  ASSERT_TRUE(waitForView("toolCell.icon.Crop"));
  driver_->tap("toolCell.icon.Crop");
  ASSERT_TRUE(waitForView("cropper.rotate"));
  driver_->tap("cropper.rotate");
  driver_->advance(1);
  driver_->tap("cropper.done");
  ASSERT_TRUE(waitFor([&] { return driver_->topViewController() == editor_; }));
  EXPECT_TRUE(editor_->state().cropperState().has_value());

  expectMovie(saveAndExport(), {180, 320});
}

// An export that ends while the save sheet is still sliding in (the clock stands still until
// the movie is in the library) closes the sheet and the editor all the same.
TEST_F(VideoFlowTest, AnExportThatEndsBeforeTheSheetHasSlidInClosesTheEditor) {
  testing::media::landscapeClip(cameraRoll() / "landscape.mov");
  openEditor();
  ASSERT_TRUE(editor_);
  const size_t before = ph::PhotoLibrary::shared()->state().allAssets().size();
  driver_->tap("videoEdit.save");
  ASSERT_TRUE(driver_->find("videoSave.primary"));
  ASSERT_TRUE(editor_->presentedViewController()->isBeingPresented());
  driver_->tap("videoSave.primary");
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return ph::PhotoLibrary::shared()->state().allAssets().size() == before + 1; },
      fnd::test::kWaitBound));
  EXPECT_TRUE(waitFor([&] { return driver_->topViewController() == home_; }));
}

// A library save that fails leaves no movie in the temporary folder, nor does TRY AGAIN, which
// exports anew and saves.
TEST_F(VideoFlowTest, AFailedLibrarySaveAndItsRetryLeaveNoMovieBehind) {
  testing::media::landscapeClip(cameraRoll() / "landscape.mov");
  openEditor();
  ASSERT_TRUE(editor_);
  const auto movies = [] {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(fnd::Container::tmp()))
      n += entry.path().filename().string().starts_with("mirvok-app-");
    return n;
  };
  const size_t before = ph::PhotoLibrary::shared()->state().allAssets().size();
  driver_->tap("videoEdit.save");
  ASSERT_TRUE(waitForView("videoSave.primary"));
  ph::PhotoLibrary::shared()->injectFailureForTesting(ph::PhotoLibrary::Failure::notEnoughSpace);
  driver_->tap("videoSave.primary");
  ASSERT_TRUE(waitForView("videoExport.retry"));
  EXPECT_EQ(movies(), 0u);
  driver_->tap("videoExport.retry");
  ASSERT_TRUE(waitFor(
      [&] { return ph::PhotoLibrary::shared()->state().allAssets().size() == before + 1; }));
  EXPECT_TRUE(waitFor([&] { return driver_->topViewController() == home_; }));
  EXPECT_EQ(movies(), 0u);
}

}  // namespace
}  // namespace mirvok
