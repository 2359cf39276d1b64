/*
 * Checks the video hosts with real media work: clips are written to a temporary folder, frames are
 * grabbed and rendered, and the results are read back as sizes, pixels and source versions. The
 * first fixture joins a bare state and screen to a host, so a test changes either by hand and
 * watches the host follow. Grabs and background renders report on the main queue, so tests spin
 * its run loop until a condition holds, and a little longer where nothing more should happen.
 * Later fixtures reach the hosts through the gallery and the full editor, and undo the installs
 * they make.
 */
#include "explore/VideoEditsHost.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/testdata/StoreFixture.h"
#include "catalog/EditsTabViewing.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/GalleryQuickEdits.h"
#include "catalog/QuickEdits.h"
#include "catalog/QuickPresetVC.h"
#include "catalog/testdata/CatalogFixture.h"
#include "editor/video/VideoEditView.h"
#include "editor/video/VideoEditorScreenState.h"
#include "editor/video/testdata/GalleryEditorFixture.h"
#include "explore/EditClipPlayerLayer.h"
#include "explore/EditDetailPage.h"
#include "explore/EditsTabView.h"
#include "home/testdata/GalleryFixture.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/av/Player.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/TestClips.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/TestImages.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/RenderContext.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

using testing::catalogEdit;
using testing::tabCuration;

// The red of a frame's centre pixel, 0…255.
int centreRed(const ci::Image& frame) {
  const cg::Rect e = frame.extent();
  std::uint8_t px[4] = {};
  // Renders a single pixel, so four bytes are both the whole buffer and one row. A fixed sRGB
  // output lets the value be compared with the clip's known reds.
  RenderContext::sharedContext()->render(frame, px, 4, cg::Rect(e.midX(), e.midY(), 1, 1),
                                         ci::Format::RGBA8, cg::ColorSpace::sRGB());
  return px[0];
}

bool waitFor(const std::function<bool()>& done) {
  // Background work hands its results to the main queue, so the loop has to run while waiting; a
  // plain sleep would hold those results back.
  return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
}

class VideoEditsHostTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The two video edits differ in filter and values, so their renders can be told apart. The
    // photo edit stays out of the tab, which is why the first row is expected to hold two presets.
    catalog_.load({catalogEdit("mono", EditMedia::video, "fid=BW01&gra=0.4"),
                   catalogEdit("pale", EditMedia::video, "st=0.2&br=0.3"),
                   catalogEdit("photo", EditMedia::photo, "st=0.5")},
                  {tabCuration("tab", {"mono", "pale"}, EditMedia::video)});
  }

  std::shared_ptr<VideoEditsHost> makeHost(bool withScreen = true) {
    auto host = VideoEditsHost::make(state_, {catalog_.catalog, &catalog_.recents});
    if (withScreen) host->attachScreen(screen_);
    return host;
  }
  // A numbered clip of `width` × `height` on the screen, with its first frame at `frameWidth`.
  void openClip(int width = 64, int height = 48, double frameWidth = 64) {
    av::test::ClipOptions options;
    options.width = width;
    options.height = height;
    ASSERT_EQ(av::test::writeClip(dir_.file("clip.mov"), options),
              av::AssetWriter::Status::completed);
    screen_->videoURL = fnd::URL::fileURL(dir_.file("clip.mov"));
    // The clip's full size, even when the first frame is scaled down below. Crops are worked out
    // against this size, so the two must be allowed to differ.
    screen_->sourceDisplaySize = cg::Size{double(width), double(height)};
    auto generator = av::AssetImageGenerator::make(av::Asset::make(*screen_->videoURL()));
    // With no tolerance on either side the grab is exactly frame 0, whose red the trim test
    // compares with.
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::zero());
    ci::Image frame = ci::Image::fromCGImage(generator->copyCGImage(av::Time::zero()));
    const double f = frameWidth / width;
    if (f != 1) frame = frame.transformed(cg::AffineTransform::scale(f, f));
    screen_->firstFrame = frame;
  }
  // What the video editor does with each first frame.
  void frameChanged(const std::shared_ptr<VideoEditsHost>& host) {
    // A host made after openClip has already taken this frame from the screen, so the call starts
    // a second source. Tests that count source versions take their baseline after it.
    host->sourceFrameChanged(screen_->firstFrame());
  }

  testing::CatalogFixture catalog_;
  av::test::TempDir dir_;
  std::shared_ptr<VideoEditState> state_ = std::make_shared<VideoEditState>();
  std::shared_ptr<VideoEditorScreenState> screen_ = std::make_shared<VideoEditorScreenState>();
};

TEST_F(VideoEditsHostTest, RendersThumbnailsAndComparisonsOnTheFrame) {
  // With neither a screen nor a frame, each request for a picture, size or clip has to come back
  // empty.
  auto host = makeHost(false);
  EXPECT_FALSE(host->thumbnailRenderer());
  EXPECT_FALSE(host->comparisonRenderer());
  EXPECT_FALSE(host->sourceSize());
  EXPECT_FALSE(host->basePreview());
  EXPECT_FALSE(host->clipSource());

  const int64_t before = host->sourceVersion();
  host->sourceFrameChanged(ci::Image::fromCGImage(cg::test::gradient(96, 54)));
  EXPECT_GT(host->sourceVersion(), before);
  EXPECT_EQ(host->sourceSize(), (cg::Size{96, 54}));
  ASSERT_TRUE(host->basePreview());
  EXPECT_EQ(host->basePreview()->size(), (cg::Size{96, 54}));
  EditsHost::ImageRef loaded;
  host->loadBasePreview([&](EditsHost::ImageRef image) { loaded = image; });
  ASSERT_TRUE(waitFor([&] { return loaded != nullptr; }));

  const auto presets = host->firstRowPresets();
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].stableKey(), "catalog:mono");
  EXPECT_EQ(presets[0].params.selectedFilter, "BW01");
  host->tabThumbnails().requestUrgentBatch(presets, host);
  ASSERT_TRUE(waitFor([&] { return host->tabThumbnails().isIdle(); }));
  // Flushed before reading, so the map holds the finished renders and not just those already
  // handed over.
  host->tabThumbnails().flushPending();
  const auto thumbnails = host->tabThumbnails().thumbnails();
  ASSERT_EQ(thumbnails.size(), 2u);
  EXPECT_EQ(thumbnails.at("catalog:mono")->size(), (cg::Size{110, 141}));
  EXPECT_NE(thumbnails.at("catalog:mono")->pixels(), thumbnails.at("catalog:pale")->pixels());

  // Without a file the comparison's original is the frame itself, wider than 4:5: uncut.
  bool compared = false;
  host->comparisons().request(presets[1], true, [&] { compared = true; });
  ASSERT_TRUE(waitFor([&] { return compared; }));
  ASSERT_TRUE(host->comparisons().original());
  // 96 / 54 is about 1.78, well above 4:5 = 0.8, so no width is cut.
  EXPECT_EQ(host->comparisons().original()->size(), (cg::Size{96, 54}));
  ASSERT_TRUE(host->comparisons().edited().count("catalog:pale"));
  EXPECT_NE(host->comparisons().edited().at("catalog:pale")->pixels(),
            host->comparisons().original()->pixels());
}

TEST_F(VideoEditsHostTest, TheComparisonComesFromASharperGrabCutToFourByFive) {
  // A tall clip whose first frame is at half its width: the comparison grabs the file.
  openClip(64, 112, 32);
  auto host = makeHost();
  frameChanged(host);
  // Half of 64 × 112. The base still stays at the first frame's size; only the comparison goes
  // back to the file.
  EXPECT_EQ(host->sourceSize(), (cg::Size{32, 56}));
  const auto preset = host->preset(catalog_.catalog->edits().at("mono"));
  bool compared = false;
  host->comparisons().request(preset, true, [&] { compared = true; });
  ASSERT_TRUE(waitFor([&] { return compared; }));
  ASSERT_TRUE(host->comparisons().original());
  // The grab's longer side is 112 against 56, so it replaces the still. At 4:5 a width of 64
  // leaves 64 / 0.8 = 80 of the 112 rows. A comparison made from the small still would be 32 wide.
  EXPECT_EQ(host->comparisons().original()->size(), (cg::Size{64, 80}));
  ASSERT_TRUE(host->comparisons().edited().count("catalog:mono"));
  // The edited side is rendered over the original's extent, so the two line up.
  EXPECT_EQ(host->comparisons().edited().at("catalog:mono")->size(), (cg::Size{64, 80}));
}

TEST_F(VideoEditsHostTest, AppliesToTheStateAndFollowsItsKey) {
  auto host = makeHost();
  const auto mono = host->preset(catalog_.catalog->edits().at("mono"));
  host->apply(mono);
  EXPECT_EQ(state_->selectedFilterId(), "BW01");
  EXPECT_NEAR(state_->grainAmount(), 0.4f, 1e-6);
  EXPECT_EQ(host->lastAppliedPresetKey(), "catalog:mono");
  EXPECT_EQ(host->appliedCatalogEditName(), "Edit mono");
  // Matched although case and surrounding white space differ from the edit's name.
  EXPECT_TRUE(host->catalogSaveRequest(" edit MONO\n"));

  // A changed value: no longer that edit.
  state_->grainAmount = 0.9f;
  // The applied edit is recognised by its values, not by the key alone: the key is still
  // catalog:mono here, as the rename below shows by finding it.
  EXPECT_FALSE(host->appliedCatalogEdit());
  EXPECT_FALSE(host->catalogSaveRequest("Edit mono"));

  host->appliedEditRenamed("catalog:pale", "Other");
  EXPECT_EQ(state_->lastAppliedPresetName(), "Edit mono");
  host->appliedEditRenamed("catalog:mono", "Renamed");
  EXPECT_EQ(state_->lastAppliedPresetName(), "Renamed");

  // The editor clears its key: so does the host; the reset goes through the editor's screen.
  state_->lastAppliedPresetKey = std::nullopt;
  // Checked without waiting, because the key sink runs during the assignment.
  EXPECT_FALSE(host->lastAppliedPresetKey());
  host->resetAppliedEdit();
  // Only the token is expected to move. No editor view runs in this test to act on it.
  EXPECT_EQ(screen_->removeAllEditsToken(), 1);

  host->showEditsTab();
  EXPECT_EQ(state_->activeTab(), VideoEditTab::edits);
  screen_->tabReselectToken = screen_->tabReselectToken() + 1;
  EXPECT_EQ(host->tabReselectToken(), 1);
  state_->activeTab = VideoEditTab::filters;
  screen_->tabReselectToken = screen_->tabReselectToken() + 1;
  // Still 1: with the filters tab active, the tap doesn't reach the host.
  EXPECT_EQ(host->tabReselectToken(), 1);
}

TEST_F(VideoEditsHostTest, WithoutAScreenTheResetRemovesTheEditsItself) {
  auto host = makeHost(false);
  host->apply(host->preset(catalog_.catalog->edits().at("mono")));
  // No screen was attached, so the host clears the state directly. The missing key below shows the
  // change coming back through the subscription.
  host->resetAppliedEdit();
  EXPECT_FLOAT_EQ(state_->grainAmount(), 0);
  EXPECT_FALSE(host->lastAppliedPresetKey());
}

TEST_F(VideoEditsHostTest, PausesTheEditorsPlayerOnlyWhileItPlays) {
  auto host = makeHost();
  auto player = av::Player::make();
  screen_->player = player;
  player->play();
  EXPECT_FALSE(host->pausePlayback());  // the editor is paused: nothing to pause
  EXPECT_EQ(player->rate(), 1.0f);
  player->pause();
  host->resumePlayback();
  EXPECT_TRUE(state_->isPlaying());
  EXPECT_EQ(player->rate(), 1.0f);
  EXPECT_TRUE(host->pausePlayback());
  EXPECT_FALSE(state_->isPlaying());
  EXPECT_EQ(player->rate(), 0.0f);
}

TEST_F(VideoEditsHostTest, OverwritesASavedEditWithTheStateOnlyWhileItExists) {
  auto host = makeHost();
  PresetParams params;
  params.grainAmount = 0.1f;
  const auto id = MirvokVideoPresetCore::savePreset(params, "Mine", "");
  ASSERT_TRUE(id);
  state_->grainAmount = 0.7f;
  EXPECT_TRUE(host->updateSavedEdit(*id));
  const auto saved = MirvokVideoPresetCore::preset(*id);
  ASSERT_TRUE(saved);
  // The saved 0.1 has given way to the state's 0.7.
  EXPECT_NEAR(saved->grainAmount(), 0.7f, 1e-6);

  ASSERT_TRUE(MirvokVideoPresetCore::deletePreset(saved));
  EXPECT_FALSE(host->updateSavedEdit(*id));
}

TEST_F(VideoEditsHostTest, TheTrimStartPicksTheFrameOnceItSettles) {
  // Installed before the host is made, so the trim debounce counts on this clock. Time for it
  // passes only through advance, while grabs still need the real run loop.
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  openClip();
  auto host = makeHost();
  frameChanged(host);
  const int64_t opened = host->sourceVersion();
  const int firstRed = centreRed(*host->baseFrame());
  // A margin of 3 levels allows for the loss from encoding the clip and converting its colours.
  EXPECT_NEAR(firstRed, av::test::clipRed(0), 3);

  // Under 0.01 s the first frame serves; nothing is grabbed.
  state_->trimStart = 0.005;
  clock->advance(0.31);
  fnd::RunLoop::main().runFor(0.1);
  EXPECT_EQ(host->sourceVersion(), opened);

  // Several moves within 300 ms: one grab, at the last start.
  state_->trimStart = 0.2;
  clock->advance(0.1);
  state_->trimStart = 0.4;
  clock->advance(0.1);
  state_->trimStart = 0.5;
  // The last move restarted the 0.3 s wait, so 0.29 s later nothing may have happened although
  // 0.49 s have passed since the first move. The next 0.02 s bring it to 0.31 and set off the
  // grab.
  clock->advance(0.29);
  fnd::RunLoop::main().runFor(0.1);
  EXPECT_EQ(host->sourceVersion(), opened);
  clock->advance(0.02);
  ASSERT_TRUE(waitFor([&] { return host->sourceVersion() == opened + 1; }));
  // Gives a second, unwanted grab time to show up in the version.
  fnd::RunLoop::main().runFor(0.2);
  EXPECT_EQ(host->sourceVersion(), opened + 1);
  // 0.5 s at 30 frames per second is frame 15. A grab for 0.2 or 0.4 would show frame 6 or 12.
  EXPECT_NEAR(centreRed(*host->baseFrame()), av::test::clipRed(15), 3);

  // Within 0.001 s of the grabbed start: no new grab.
  state_->trimStart = 0.5004;
  // The debounce does fire, but 0.0004 s is under the 0.001 limit, so renderTrimFrame returns
  // before it starts anything.
  clock->advance(0.31);
  fnd::RunLoop::main().runFor(0.2);
  EXPECT_EQ(host->sourceVersion(), opened + 1);

  // Back under 0.01 s: the trim frame goes, the first frame is back.
  state_->trimStart = 0;
  clock->advance(0.31);
  // No wait is needed: dropping the trim frame involves no grab, so it is done when the debounce
  // fires.
  EXPECT_EQ(host->sourceVersion(), opened + 2);
  EXPECT_NEAR(centreRed(*host->baseFrame()), firstRed, 1);

  // A new crop starts a new source.
  CropperState crop;
  // Half the view's width and half as high as wide: 64 × 100 / 200 = 32, then 32 × 50 / 100 = 16.
  // The frame is as wide as the video, so no further scaling applies.
  crop.cropBoxFrame = {{0, 0}, {100, 50}};
  crop.imageViewBoundsSize = {200, 150};
  state_->cropperState = crop;
  // Waited for, unlike the step above, because the crop reaches the host through the main queue.
  ASSERT_TRUE(waitFor([&] { return host->sourceVersion() == opened + 3; }));
  EXPECT_EQ(host->sourceSize(), (cg::Size{32, 16}));
}

TEST_F(VideoEditsHostTest, AGrabOvertakenByANewerOneIsDropped) {
  openClip();
  auto host = makeHost();
  frameChanged(host);
  state_->trimStart = 0.3;
  // Called directly to get past the debounce, so that a second grab can start while this one is
  // still running. Each call raises the token, and only the grab carrying the latest number may
  // store its frame.
  host->renderTrimFrame();
  state_->trimStart = 0.8;
  host->renderTrimFrame();
  ASSERT_TRUE(waitFor([&] {
    const auto frame = host->baseFrame();
    // 0.8 s at 30 frames per second is frame 24. Until that grab lands baseFrame returns the first
    // frame, so the condition simply stays false.
    return frame && std::abs(centreRed(*frame) - av::test::clipRed(24)) <= 3;
  }));
  // Whatever order the grabs end in, the older never replaces the newer.
  fnd::RunLoop::main().runFor(0.3);
  EXPECT_NEAR(centreRed(*host->baseFrame()), av::test::clipRed(24), 3);
}

TEST_F(VideoEditsHostTest, OffersTheEditPagesTheClipWithItsTrimAndCrop) {
  auto host = makeHost();
  EXPECT_FALSE(host->clipSource());
  // The file doesn't exist yet, which is fine: clipSource passes the URL on without opening it.
  screen_->videoURL = fnd::URL::fileURL(dir_.file("clip.mov"));
  EXPECT_FALSE(host->clipSource());  // no first frame yet: the video is not ready
  openClip();
  frameChanged(host);
  state_->trimStart = 0.2;
  state_->trimEnd = 0.8;
  auto source = host->clipSource();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->url, *screen_->videoURL());
  EXPECT_DOUBLE_EQ(source->trimStart, 0.2);
  EXPECT_DOUBLE_EQ(source->trimEnd, 0.8);
  EXPECT_FALSE(source->crop);
  CropperState crop;
  crop.cropBoxFrame = {{0, 0}, {100, 50}};
  state_->cropperState = crop;
  // The crop is read from the state at each call, so the new one is there at once.
  source = host->clipSource();
  ASSERT_TRUE(source && source->crop);
  EXPECT_EQ(source->crop->state.cropBoxFrame, crop.cropBoxFrame);
  // The clip's size goes along with the crop, since the crop box alone doesn't say how many pixels
  // it covers.
  EXPECT_EQ(source->crop->sourceSize, (cg::Size{64, 48}));
}

// Every clip layer under `view` that shows a player.
int layersWithPlayers(const ui::View& view) {
  int n = 0;
  // The cast gives null for other views, which then count as nothing while their children are
  // still searched. A clip layer without a player doesn't count either.
  if (auto* layer = dynamic_cast<const EditClipPlayerLayer::LayerView*>(&view); layer && layer->player())
    ++n;
  for (const auto& child : view.subviews()) n += layersWithPlayers(*child);
  return n;
}

TEST_F(VideoEditsHostTest, TheDetailPagePlaysTheEditorsClipAndPausesTheEditor) {
  openClip();
  auto host = makeHost();
  frameChanged(host);
  // Gives the pause something to change. The screen has no player here, so only the state's flag
  // can show that the host was asked to stop.
  state_->isPlaying = true;
  EditDetailPage page;
  page.host = host;
  page.thumbnails = host->tabThumbnailsRef();
  page.edit = catalog_.catalog->edits().at("mono");
  page.onUse = [](const LightweightPreset&) {};
  page.onOpen = [](const CatalogEdit&) {};
  page.catalog = catalog_.catalog;
  ui::Driver d(sui::HostingController::make(sui::AnyView(page)));
  d.runUntilIdle();
  // The clip plays over the editor, whose own video stops once the clip starts.
  ASSERT_TRUE(waitFor([&] {
    // The driver has to be run on every try, or the page would not act on a clip that became ready
    // in the meantime.
    d.runUntilIdle();
    return layersWithPlayers(d.window()) == 2 && !state_->isPlaying();
  }));
}

TEST_F(VideoEditsHostTest, FromTheEditorsTabExploreOpensADetailPageThatPlaysTheClip) {
  // Loaded again before the host is made, this time with a second curation for the explore page to
  // list.
  catalog_.load({catalogEdit("mono", EditMedia::video, "fid=BW01&gra=0.4"),
                 catalogEdit("pale", EditMedia::video, "st=0.2&br=0.3")},
                {tabCuration("tab", {"mono", "pale"}, EditMedia::video),
                 tabCuration("looks", {"mono", "pale"}, EditMedia::video, 1, "row")});
  openClip();
  auto host = makeHost();
  frameChanged(host);
  ui::Driver d(sui::HostingController::make(host->editsTab()));
  d.runUntilIdle();
  host->setEditsTabVisible(true);
  d.runUntilIdle();
  d.tap("explore.entry");
  d.advance(1.0);
  ASSERT_TRUE(waitFor([&] {
    d.advance(0.1);
    return d.find("explore.edit.pale") != nullptr;
  }));
  d.tap("explore.edit.pale");
  ASSERT_TRUE(waitFor([&] {
    d.advance(0.1);
    // Finding the button alone would only show that the page opened; the two players show that it
    // received the clip from the host.
    return d.find("detail.use") && layersWithPlayers(d.window()) == 2;
  }));
}

TEST(CropFrameForEditsTest, CutsAtTheFramesResolution) {
  const ci::Image frame = ci::Image::fromCGImage(cg::test::gradient(64, 48));
  CropperState boxed;
  // In the 128-wide display the box covers 128 × 100 / 200 = 64 by 32 pixels. The frame has half
  // that resolution, so the cut is 32 × 16.
  boxed.cropBoxFrame = {{0, 0}, {100, 50}};
  boxed.imageViewBoundsSize = {200, 150};
  CropperState plain;  // no crop box: the display size serves
  // A missing crop or a display side of 1 hands the frame back whole. The plain crop takes the
  // other way round: it goes through the cutting code and still ends at 64 × 48, because 128 × 96
  // is halved.
  const struct {
    const char* name;
    std::optional<CropperState> crop;
    cg::Size display;
    cg::Size expected;
  } cases[] = {
      {"no crop", std::nullopt, {128, 96}, {64, 48}},
      {"display too narrow", boxed, {1, 96}, {64, 48}},
      {"display one high", boxed, {128, 1}, {64, 48}},
      {"crop box at half resolution", boxed, {128, 96}, {32, 16}},
      {"display size", plain, {128, 96}, {64, 48}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cg::Rect out = cropFrameForEdits(frame, c.crop, c.display).extent();
    EXPECT_EQ(out.size, c.expected);
    EXPECT_EQ(out.origin, (cg::Point{0, 0}));
  }
}

// The gallery as the quick sheet sees it.
class FakeHome final : public QuickEditsHome {
 public:
  std::shared_ptr<ui::ViewController> presentingController() override { return nullptr; }
  void showPopup(const std::string& text, double seconds) override {
    // to_string writes 1.000000, so the first three characters keep the text short and exact to
    // compare.
    popups.push_back(text + " " + std::to_string(seconds).substr(0, 3));
  }
  std::vector<std::string> popups;
};

TEST_F(VideoEditsHostTest, TheQuickHostHandsTheEditBackAndRecordsItsUse) {
  auto home = std::make_shared<FakeHome>();
  std::vector<std::string> applied;
  auto host = QuickVideoEditsHost::make(
      ci::Image::fromCGImage(cg::test::gradient(64, 36)), 0.25f, home,
      [&](const LightweightPreset& p) { applied.push_back(p.stableKey()); },
      {catalog_.catalog, &catalog_.recents});
  EXPECT_EQ(host->sourceSize(), (cg::Size{64, 36}));
  ASSERT_TRUE(host->thumbnailRenderer());
  // A still alone is no clip: without a screen there is no URL.
  EXPECT_FALSE(host->clipSource());

  const auto mono = host->preset(catalog_.catalog->edits().at("mono"));
  bool done = false;
  // The overload with a completion comes from the base class. It has to end in the quick host's
  // own apply, and the flag is read right after, so it must complete before returning.
  host->apply(mono, [&] { done = true; });
  EXPECT_TRUE(done);
  LightweightPreset plain;  // neither a catalog nor a saved edit: applied, not recorded
  plain.name = "Plain";
  // Swapped between two uses, as for a host that is kept and opened again for another selection.
  // The word again in the result shows which callback ran.
  host->setOnApply([&](const LightweightPreset& p) { applied.push_back("again " + p.stableKey()); });
  host->apply(plain);
  EXPECT_EQ(applied, (std::vector<std::string>{"catalog:mono", "again builtin:Plain"}));
  EXPECT_EQ(catalog_.recents.ids(EditMedia::video), (std::vector<std::string>{"mono"}));
  EXPECT_TRUE(catalog_.recents.ids(EditMedia::photo).empty());
  // No editor state is edited.
  EXPECT_EQ(host->videoState()->selectedFilterId(), "NO FILTER");

  host->showFeedback("Edit applied");
  EXPECT_EQ(home->popups, (std::vector<std::string>{"Edit applied 1.0"}));
  EXPECT_EQ(host->currentPreset()->grainAmount, PresetParams{}.grainAmount);
  EXPECT_FALSE(host->updateSavedEdit(cd::ManagedObjectID()));
  // The private state is set to playing, yet the pause must report nothing and leave it so: there
  // is no editor behind this host whose playback could be stopped.
  host->videoState()->isPlaying = true;
  EXPECT_FALSE(host->pausePlayback());
  EXPECT_TRUE(host->videoState()->isPlaying());
}

TEST_F(VideoEditsHostTest, TheVideoEditorsTabIsTheFullTabOverTheVideoHost) {
  auto e = catalogEdit("v1", EditMedia::video, "gra=0.4&bri=0.1");
  e.name = "Night";
  catalog_.load({e}, {tabCuration("vt", {"v1"}, EditMedia::video)});
  auto host = makeHost();
  auto root = sui::HostingController::make(host->editsTab());
  ui::Driver d(root);
  d.runUntilIdle();
  EXPECT_TRUE(d.find("editsTab.chip.tab|vt"));
  EXPECT_TRUE(d.find("explore.entry"));
  host->setEditsTabVisible(true);  // the editor shows its EDITS tab
  // Named through the base class to check that the call also reached EditsHost, not just the
  // editor-facing interface.
  EXPECT_TRUE(host->EditsHost::isEditsTabVisible());
  d.runUntilIdle();
  d.advance(2.5);
  // The count in the label is the single video edit loaded above.
  EXPECT_TRUE(d.findByLabel("EXPLORE ALL 1 VIDEO EDITS"));
}

// The video editor's screen over the whole window, as its host sets it above the home
// indicator: the safe area gives the EDITS tab's strip of cards a few points of vertical range
// that no drag uses. The vertical wheel over a card moves nothing up or down, five notches
// each way.
TEST_F(VideoEditsHostTest, TheVerticalWheelLeavesTheEditorsCardsWhereTheyAre) {
  installEditsTab();
  // The installs are process-wide and would reach the next test. A destructor runs even when an
  // ASSERT leaves the test early, and as this object is declared before the screen and driver, it
  // goes after them.
  struct Uninstall {
    ~Uninstall() {
      EditsTabViewing::install({});
      VideoEditsHosting::install({});
      VideoEditsHosting::installEditsPanel({});
    }
  } uninstall;
  VideoEditView screen;
  screen.state = state_;
  screen.screen = screen_;
  screen.editsHost = makeHost();
  screen.bottomSafeAreaInset = ui::Screen::main().safeAreaInsets.bottom;
  auto root = sui::HostingController::make(screen);
  root->setSafeAreaRegions(0);
  ui::Driver d(root);
  d.advance(2.5);
  const std::string card = "tab-0|catalog:mono";
  ASSERT_TRUE(d.find(card));
  const auto frameOf = [&] {
    const auto view = d.require(card);
    // Window coordinates, so a scroll in any enclosing view would change the result, not just a
    // move within the card's own parent.
    return view->convert(view->bounds(), nullptr);
  };
  std::vector<std::shared_ptr<ui::ScrollView>> around;
  for (auto v = d.require(card)->superview(); v; v = v->superview())
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v)) around.push_back(scroll);
  // Without this the offset checks below would pass by looping over nothing.
  ASSERT_FALSE(around.empty());
  const cg::Rect shown = frameOf();
  const cg::Point over{shown.midX(), shown.midY()};
  // Position and offsets are compared after each notch, so a shift that the opposite notches would
  // undo is still caught.
  for (const double notch : {-1.0, -1.0, -1.0, -1.0, -1.0, 1.0, 1.0, 1.0, 1.0, 1.0}) {
    d.wheel(over, {0, notch});
    d.advance(0.5);
    EXPECT_EQ(frameOf().minY(), shown.minY()) << notch;
    for (const auto& scroll : around) EXPECT_EQ(scroll->contentOffset().y, 0) << notch;
  }
}

class GalleryVideoQuickEditsTest : public test::GalleryFixture {
 protected:
  void SetUp() override {
    GalleryFixture::SetUp();
    QuickPresetVC::registerScene();
    installGalleryQuickEdits();
    installEditsTab();
    installQuickVideoEdits();
    // The real maker, keeping what it made.
    const auto real = quickVideoHostMaker();
    // The maker installed just before is wrapped, not replaced, so tests go through the real path
    // and still get hold of the host that the gallery creates.
    installQuickVideoHostMaker([this, real](const ci::Image& frame, float scale,
                                            std::weak_ptr<QuickEditsHome> home,
                                            std::function<void(const LightweightPreset&)> onApply) {
      made = real(frame, scale, std::move(home), std::move(onApply));
      return made;
    });
  }
  void uninstall() override {
    // The wrapper captures this fixture, so it has to be gone before the fixture is; left
    // installed, the next test would call into a destroyed object.
    made.reset();
    installQuickVideoHostMaker(nullptr);
    HomeQuickEdits::install(nullptr);
  }
  std::shared_ptr<EditsHost> made;
};

TEST_F(GalleryVideoQuickEditsTest, AVideosQuickEditsOpenTheSheetOverItsFrame) {
  addVideo();
  videos_->firstFrame = ci::Image::fromCGImage(cg::test::gradient(96, 54));
  show();
  auto sheet = openQuickEditsTwice();  // one sheet
  ASSERT_TRUE(sheet);
  // The photo sheet must not be what opens for a video.
  EXPECT_FALSE(std::dynamic_pointer_cast<QuickPresetVC>(sheet));
  EXPECT_TRUE(driver_->find("quickEditsSheet"));
  auto host = std::dynamic_pointer_cast<QuickVideoEditsHost>(made);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->sourceSize(), (cg::Size{96, 54}));

  // A chosen edit closes the sheet and goes to the selected video.
  LightweightPreset warm;
  warm.name = "WARM";
  host->apply(warm);
  driver_->advance(1);
  EXPECT_FALSE(home_->presentedViewController());
  // The order matters: the edit reaches the video first, and the thumbnail call follows it.
  EXPECT_EQ(videos_->calls, (std::vector<std::string>{"preset", "thumbnail"}));
}

// The video editor opened from the gallery, with the EDITS tab installed as at launch.
class VideoEditorEditsHostTest : public test::GalleryEditorFixture {
 protected:
  void SetUp() override {
    GalleryEditorFixture::SetUp();
    installEditsTab();
  }
  void uninstall() override {
    VideoEditsHosting::install(nullptr);
    EditsTabViewing::install(nullptr);
  }
};

TEST_F(VideoEditorEditsHostTest, TheEditorsHostOffersItsVideoAndPausesItsPlayer) {
  const auto editor = openGalleryVideo();
  ASSERT_TRUE(editor);
  // clipSource gives nothing until the first frame has arrived, so the checks below depend on this
  // wait.
  ASSERT_TRUE(waitOnMain([&] { return editor->screen().firstFrame().has_value(); }));
  auto host = std::dynamic_pointer_cast<VideoEditsHost>(editor->editsHost());
  ASSERT_TRUE(host);
  const auto source = host->clipSource();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->url, *editor->screen().videoURL());
  EXPECT_TRUE(host->sourceSize());

  editor->screen().player()->play();
  // Set alongside the player because pausePlayback asks the state whether to act, and only then
  // stops the player.
  editor->state().isPlaying = true;
  EXPECT_TRUE(host->pausePlayback());
  EXPECT_EQ(editor->screen().player()->rate(), 0.0f);
}

}  // namespace
}  // namespace mirvok
