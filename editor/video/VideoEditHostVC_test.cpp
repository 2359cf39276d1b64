/*
 * Drives the video editor host through whole sessions: a document with a stored edit is opened
 * over a plain root controller, state is changed or buttons are tapped, and the results are read
 * back. A change is followed from the edit state through a throttle into the frame settings, the
 * player's composition, the saved document or the photo library. The driver's clock moves only
 * when a test advances it, while decoder answers and background work arrive in real time on the
 * main run loop, so waits often have to serve both. Playback starts by itself, so tests that need
 * a still frame call the pause helper after opening.
 */
#include "editor/video/VideoEditHostVC.h"

#include <gtest/gtest.h>

#include "Model/MirvokVideo.h"
#include "Model/MirvokVideoPresetCore.h"
#include "catalog/SavedEditsStoring.h"
#include "editor/video/VideoSaveCoordinator.h"
#include "editor/video/VideoSaveHostingController.h"
#include "export/SharedEditVC.h"
#include "platform/av/PlayerItem.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Driver.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "ui/testdata/AlertLooks.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoEditMapping.h"
#include "video/VideoFilterThumbnailCache.h"
#include "video/testdata/VideoTestSupport.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
using Thermal = fnd::ProcessInfo::ThermalState;

// Holds one editor at a time. Both opening and tearing down first let the frame grabs finish, then
// stop the thumbnail cache, and only then drop the host and after it the driver, so no background
// work is left running for an editor that has gone.
class VideoEditHostTest : public test::VideoStoreTest {
 protected:
  void TearDown() override {
    quiesce();
    if (host) {
      // The flag alone does not end a tile already being rendered, so the wait follows it.
      host->thumbnailCache().cancelled = true;
      host->thumbnailCache().waitForWork();
    }
    host.reset();
    driver.reset();
    // The thermal state belongs to the process and not to this fixture, so a test that leaves it
    // at critical would scale the preview of the tests after it.
    fnd::ProcessInfo::processInfo().setThermalState(Thermal::nominal);
    VideoStoreTest::TearDown();
  }

  // An imported document of a one-second 30 fps clip, with an edit stored in it.
  std::shared_ptr<MirvokVideo> document() {
    // The pair gives the document's identifier first and its folder second. The clip has to be in
    // that folder before the document is created from it.
    auto folder = MirvokVideoCore::shared()->prepareImportedFileFolder();
    fs::copy_file(clip("clip.mov"), folder->second / "original.mov");
    auto video = MirvokVideoCore::shared()->createFromImportedFile(folder->first, "original.mov");
    VideoEditState edit;
    edit.brightness = 0.4f;
    edit.selectedFilterId = std::string("FLM01");
    edit.trimStart = 0.2;
    edit.trimEnd = 0.8;
    // The edit is mapped into the document first, and then the document is saved. The trim of 0.2
    // to 0.8 leaves 0.6 s, which the export test expects as the movie's length.
    VideoEditMapping::save(edit, *video);
    MirvokVideoCore::shared()->save(*video);
    return video;
  }

  // Waits for the frames the editor grabs in the background.
  void quiesce() {
    // Without a player no frame would ever come, as after the missing-source alert, and the wait
    // below could not be met.
    if (!host || !host->screen().player()) return;
    waitOnMain([&] {
      const auto slots = host->screen().trimThumbnails();
      return host->screen().firstFrame() &&
             std::all_of(slots.begin(), slots.end(), [](const auto& s) { return s != nullptr; });
    });
  }
  // Presents the editor over a plain screen, as the gallery does.
  // The look tiles come prepared unless `renderLooks`, so most tests skip rendering them.
  void open(const std::shared_ptr<MirvokVideo>& video, bool prewarmed = true,
            bool renderLooks = false) {
    // Tests that loop over cases open several editors in one run, so the previous one is taken
    // down here in the same order as in TearDown.
    quiesce();
    if (host) {
      host->thumbnailCache().cancelled = true;
      host->thumbnailCache().waitForWork();
    }
    host.reset();
    driver.reset();  // its clock goes before the next one comes
    root = ui::ViewController::make();
    driver = std::make_unique<ui::Driver>(root);
    std::optional<fnd::URL> url;
    // The URL is dereferenced unchecked, so a prewarmed open needs a document whose original file
    // can be found. Without prewarming the host has to find the source itself.
    if (prewarmed) url = fnd::URL::fileURL(*MirvokVideoCore::originalFileURL(*video));
    std::optional<VideoEditHostVC::ThumbnailMap> tiles;
    // A map with a single one-pixel tile is enough to count as prepared; passing no map makes the
    // host render the strip.
    if (!renderLooks)
      tiles = VideoEditHostVC::ThumbnailMap{{"NO FILTER", ui::Image::make(1, 1, {0, 0, 0, 255})}};
    host = VideoEditHostVC::make(video, url, std::nullopt, tiles);
    host->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    host->view();
    root->present(host, false);
    driver->runUntilIdle();
  }
  // Lets throttled values through.
  void settle() { driver->advance(0.05); }
  // The preview starts playing when it shows; these tests need it still. Its start waits for a
  // seek the decoder answers, so it is waited for first: a pause before it would be undone.
  void pause() {
    ASSERT_TRUE(waitPlaying([&] { return host->state().isPlaying(); }));
    host->screen().player()->pause();
    settle();
    // The edit state learns of the pause later than the player does, so it is waited for
    // separately.
    ASSERT_TRUE(waitOnMain([&] { return !host->state().isPlaying(); }));
    // Pausing can start a seek for the still frame. Ending it here lets the test begin with no
    // seek in flight.
    ASSERT_TRUE(waitSeeksDone());
  }
  // Returns the settings as they are at the call, so tests ask again after each change.
  std::shared_ptr<const FrameSettings> frame() { return host->filterHolder()->snapshot(); }
  // Tests compare the result before and after a change to tell a rebuild from a mere change of
  // values. The player and its current item must exist.
  av::VideoCompositionRef composition() {
    return host->screen().player()->currentItem()->videoComposition();
  }
  // Moves the manual clock a frame at a time, letting the decoder answer, until `done`, however
  // long that takes.
  bool waitPlaying(const std::function<bool()>& done) {
    // Each pass moves the manual clock by 1/60 s and then gives the main run loop up to 0.01 s of
    // real time. Playback needs both: the clock to progress and the loop to deliver the decoder's
    // answers. There is no limit on the passes, so the result is always true and serves only to
    // fit into an assertion.
    while (!done()) {
      driver->advance(1.0 / 60);
      fnd::RunLoop::main().runUntil(done, 0.01);
    }
    return true;
  }
  bool waitSeeksDone() {
    return waitOnMain([&] { return !host->isPausedFrameSeekInFlight(); });
  }

  // Members are destroyed in reverse order, so the container declared first outlasts the host, the
  // driver and the root controller.
  fnd::TemporaryContainer container_;
  std::shared_ptr<ui::ViewController> root;
  std::unique_ptr<ui::Driver> driver;
  std::shared_ptr<VideoEditHostVC> host;
};

// Follows the values written by document() through the edit state into the frame settings and the
// player item.
TEST_F(VideoEditHostTest, OpensWithTheStoredEditAndPlaysTheEditedComposition) {
  open(document());
  settle();
  auto& s = host->state();
  EXPECT_FLOAT_EQ(s.brightness(), 0.4f);
  EXPECT_EQ(s.selectedFilterId(), "FLM01");
  EXPECT_DOUBLE_EQ(s.trimStart(), 0.2);
  EXPECT_DOUBLE_EQ(s.trimEnd(), 0.8);
  EXPECT_NEAR(s.videoDurationSeconds(), 1.0, 0.05);
  ASSERT_TRUE(host->screen().player());
  ASSERT_TRUE(host->filterHolder());
  EXPECT_TRUE(frame()->current);  // the look
  EXPECT_FLOAT_EQ(frame()->values.brightness, 0.4f);
  EXPECT_FALSE(frame()->effects.empty());
  EXPECT_TRUE(composition());
  // The trim's end is set on the player item itself, so playback stops at 0.8 s although the clip
  // runs for a second.
  EXPECT_NEAR(host->screen().player()->currentItem()->forwardPlaybackEndTime().seconds(), 0.8,
              1e-3);
  EXPECT_EQ(host->screen().sourceDisplaySize(), cg::Size(64, 48));
  EXPECT_TRUE(host->prefersStatusBarHidden);
  EXPECT_EQ(root->presentedViewController(), host);
  // The first frame arrives and the trim bar fills.
  EXPECT_TRUE(waitOnMain([&] { return host->screen().firstFrame().has_value(); }));
}

TEST_F(VideoEditHostTest, AMissingSourceOrRefusedLibraryGiveTheirAlertAndClose) {
  // The file is deleted in every case, and source type and access decide the alert. Type 1 reports
  // a missing source. Type 0 depends on the photo library: denied access gives the access alert,
  // granted access gives the missing source again.
  const struct {
    int64_t sourceType;
    bool denied;
    const char *title, *action;
  } cases[] = {{1, false, "Video source missing", "OK"},
               {0, true, "Photos access needed", "Cancel"},
               {0, false, "Video source missing", "OK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto video = document();
    // The URL is taken and the file removed before the editor opens, so the host finds no source
    // when it looks.
    fs::remove(*MirvokVideoCore::originalFileURL(*video));
    video->setSourceType(c.sourceType);
    ph::PhotoLibrary::setAuthorizationStatusForTesting(
        ph::AccessLevel::readWrite,
        c.denied ? ph::AuthorizationStatus::denied : ph::AuthorizationStatus::authorized);
    open(video, false);
    ASSERT_TRUE(waitOnMain([&] { return driver->alert() != nullptr; }));
    EXPECT_EQ(driver->alert()->alertTitle, std::optional<std::string>(c.title));
    // No player was made, so the next pass does not wait for frames of this editor.
    EXPECT_FALSE(host->screen().player());
    EXPECT_TRUE(driver->chooseAlertAction(c.action));
    // Gives the closing a second of the manual clock, since it would not finish while the clock
    // stands still.
    driver->advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
  }
}

TEST_F(VideoEditHostTest, TheThermalStateScalesThePreviewAndOnlyANewFactorRebuilds) {
  open(document());
  const auto full = frame()->previewRenderSize;
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, cg::Size(64, 48));  // a small source renders whole
  const auto before = composition();
  // Fair has the same render factor as nominal, so the composition must stay the one from before.
  fnd::ProcessInfo::processInfo().setThermalState(Thermal::fair);
  driver->runUntilIdle();
  EXPECT_EQ(composition(), before);
  fnd::ProcessInfo::processInfo().setThermalState(Thermal::critical);
  driver->runUntilIdle();
  // Critical brings the factor to 0.6, which turns the 64 wide preview into 38.4 and needs a new
  // composition.
  EXPECT_EQ(host->thermalRenderFactor(), 0.6);
  ASSERT_TRUE(frame()->previewRenderSize);
  EXPECT_NEAR(frame()->previewRenderSize->width, 64 * 0.6, 1e-9);
  EXPECT_NE(composition(), before);
}

TEST_F(VideoEditHostTest, EachValueReachesTheFrameSettings) {
  open(document());
  pause();
  auto& s = host->state();
  // The cases run in order on one editor and their changes add up. Saturation 1.5 first leaves the
  // glow at its cap of 1.0, and the black-and-white look then takes the glow to 0 although the
  // saturation is still 1.5. The blue hue has to land in element 15 of the hsl values, and frame
  // rate step 2 has to give 18 frames per second.
  const struct {
    const char* name;
    std::function<void()> change;
    std::function<bool(const FrameSettings&)> seen;
  } cases[] = {
      {"brightness", [&] { s.brightness = -0.2f; },
       [](const FrameSettings& f) { return f.values.brightness == -0.2f; }},
      {"grain size", [&] { s.grainSize = 2; },
       [](const FrameSettings& f) { return f.values.grainSize == 2; }},
      {"frame", [&] { s.frameID = 7; },
       [](const FrameSettings& f) { return f.values.frameID == 7; }},
      {"hsl", [&] { s.hslBlueHue = 12; },
       [](const FrameSettings& f) { return f.values.hsl[15] == 12; }},
      {"archive", [&] { s.archiveIntensity = 0.9f; },
       [](const FrameSettings& f) { return f.values.archiveIntensity == 0.9f; }},
      {"saturation caps the glow", [&] { s.saturation = 1.5f; },
       [](const FrameSettings& f) {
         return f.values.saturation == 1.5f && f.values.glowSaturation == 1.0f;
       }},
      {"black-and-white look", [&] { s.selectedFilterId = std::string("BW01"); },
       [](const FrameSettings& f) { return f.values.glowSaturation == 0 && f.current; }},
      {"intensity", [&] { s.filterIntensity = 0.3f; },
       [](const FrameSettings& f) { return f.intensity == 0.3f; }},
      {"frame rate", [&] { s.frameRateStep = 2; },
       [](const FrameSettings& f) { return f.targetFPS == 18; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = composition();
    // Read before the change, because the new value only has to be greater, whatever number the
    // earlier cases have reached.
    const int generation = frame()->cacheGeneration;
    c.change();
    settle();
    EXPECT_TRUE(c.seen(*frame()));
    EXPECT_EQ(composition(), before);                 // no rebuild for a value
    EXPECT_GT(frame()->cacheGeneration, generation);  // the paused frame renders again
    // A refresh asked for during a seek is only marked as pending, so each case ends its own seek
    // before the next begins.
    EXPECT_TRUE(waitSeeksDone());
  }
}

TEST_F(VideoEditHostTest, TheLookStripIsRenderedFromTheFirstFrame) {
  // The last argument withholds the prepared tiles, so the host has to render the strip.
  open(document(), true, true);
  ASSERT_TRUE(waitOnMain([&] { return host->thumbnailCache().thumbnails().count("FLM01") > 0; }));
  EXPECT_FALSE(host->state().collections().empty());
  // Closing stops the rest; nothing is rendered after the editor went.
  host->closeWithoutSaving();
  host->thumbnailCache().waitForWork();
  const auto count = host->thumbnailCache().thumbnails().size();
  driver->runUntilIdle();
  // The one extra allows for a tile that was finished but not yet stored when the count was taken.
  EXPECT_LE(host->thumbnailCache().thumbnails().size(), count + 1);
}

TEST_F(VideoEditHostTest, SliderValuesAreThrottledToTheLatestEvery16ms) {
  open(document());
  pause();
  auto& s = host->state();
  // Five writes with the clock standing still: 0.1 passes at once, 0.2 to 0.4 are dropped, and 0.5
  // is held until the window ends.
  for (float v : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}) s.contrast = v;
  driver->runUntilIdle();
  EXPECT_FLOAT_EQ(frame()->values.contrast, 0.1f);  // the first of a quiet spell goes at once
  driver->advance(0.016);
  EXPECT_FLOAT_EQ(frame()->values.contrast, 0.5f);
}

// Walks through the refresh states: idle, seek in flight, seek in flight with a refresh pending,
// the follow-up seek, and idle again.
TEST_F(VideoEditHostTest, RefreshesWhileASeekRunsCollapseIntoOne) {
  open(document());
  pause();
  ASSERT_TRUE(waitSeeksDone());
  host->refreshPausedFrame();
  EXPECT_TRUE(host->isPausedFrameSeekInFlight());
  // The seed is pinned for the refresh, so the paused picture renders with a fixed one.
  EXPECT_TRUE(frame()->pinnedFrameSeed.has_value());
  // All five calls only set the same pending flag, so they lead to one more seek and not to five.
  for (int i = 0; i < 5; ++i) host->refreshPausedFrame();
  EXPECT_TRUE(host->isPausedFrameRefreshPending());
  ASSERT_TRUE(waitOnMain([&] { return !host->isPausedFrameRefreshPending(); }));
  // The flag is cleared when the follow-up starts, not when it ends, so a seek is still running at
  // this point.
  EXPECT_TRUE(host->isPausedFrameSeekInFlight());  // the one follow-up
  ASSERT_TRUE(waitSeeksDone());
  EXPECT_FALSE(host->isPausedFrameRefreshPending());
}

TEST_F(VideoEditHostTest, PlaybackLoopsInsideTheTrimAndPublishesItsTime) {
  open(document());
  auto player = host->screen().player();
  host->restartFromTrimStart(player);
  ASSERT_TRUE(waitPlaying([&] { return host->state().isPlaying(); }));
  // The time is published once in each 1/30 s while the clock moves in quarter steps.
  std::vector<double> published;
  // The first value is dropped because it is the time held at subscription, not one from this
  // playback. The vector is declared before the sink and so outlives the subscription that writes
  // into it.
  auto sink = host->state().playbackTime.publisher().dropFirst().sink(
      [&](double t) { published.push_back(t); });
  // Both start values lie outside the clip's 0 to 1 s, so the first time read replaces them.
  double lowest = 10, highest = -1;
  bool looped = false;
  double last = host->state().playbackTime();
  while (!looped) {
    driver->advance(1.0 / 120);
    // The condition is never met, so the loop gets its full 0.01 s on every pass.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.01);  // the decoder's answers
    // Until something is published, the state may still hold a time from before the restart, and a
    // jump away from it could pass for a loop.
    if (published.empty()) continue;                            // no time of this playback yet
    const double t = host->state().playbackTime();
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
    // Going from the trim's end to its start falls by about 0.6 s, so a drop of more than 0.2 s
    // means a loop, and smaller steps back do not count.
    if (t < last - 0.2) looped = true;
    last = t;
  }
  EXPECT_GE(lowest, 0.2 - 1e-6);
  EXPECT_LE(highest, 0.8 + 1e-6);
  EXPECT_TRUE(looped);
  EXPECT_TRUE(host->state().isPlaying());
  std::vector<int64_t> slots;
  // Takes the first pass only, ending at the first time that is lower than the one before it. The
  // window from 0.3 to 0.7 s covers slots 9 to 20 and stays clear of both trim edges. The small
  // addition keeps a time such as 13/30 in slot 13 when its product falls just short of 13.
  for (size_t i = 0; i < published.size() && !(i > 0 && published[i] < published[i - 1]); ++i)
    if (published[i] >= 0.3 && published[i] < 0.7)
      slots.push_back(int64_t(std::floor(published[i] * 30 + 1e-9)));
  // Of the twelve slots, most are published, in order, and a slot twice at most when a seek
  // or a rate change (which publish at once) lands in it, as on a slow machine.
  EXPECT_GE(slots.size(), 9u) << slots.size();
  EXPECT_LE(slots.size(), 14u) << slots.size();
  // The search looks for a slot lower than its predecessor; equal neighbours are allowed.
  EXPECT_TRUE(std::adjacent_find(slots.begin(), slots.end(),
                                 [](int64_t a, int64_t b) { return b < a; }) == slots.end());
}

TEST_F(VideoEditHostTest, AConfirmedCropIsStoredAndRebuildsTheComposition) {
  open(document());
  const auto before = composition();
  CropperState crop;
  // The box is half the view in each direction, yet the source size checked below is still that of
  // the whole clip.
  crop.cropBoxFrame = {0, 0, 32, 24};
  crop.imageViewBoundsSize = {64, 48};
  host->applyCropperState(crop);
  EXPECT_TRUE(host->state().cropperState().has_value());
  EXPECT_TRUE(frame()->crop.has_value());
  EXPECT_EQ(frame()->cropSourcePixelSize, cg::Size(64, 48));
  EXPECT_NE(composition(), before);
  host->applyCropperState(std::nullopt);
  EXPECT_FALSE(frame()->crop.has_value());
}

TEST_F(VideoEditHostTest, RemovingAllEditsAndTheLastStackRow) {
  open(document());
  settle();
  auto& s = host->state();
  s.lastAppliedPresetName = std::string("GOLD");
  // The screen asks for the removal by changing a token, which the host observes.
  host->screen().removeAllEditsToken = 1;
  settle();
  EXPECT_EQ(s.selectedFilterId(), "NO FILTER");
  EXPECT_FLOAT_EQ(s.brightness(), 0);
  EXPECT_FALSE(s.lastAppliedPresetName());
  // The trim is not among the edits that are removed.
  EXPECT_DOUBLE_EQ(s.trimStart(), 0.2);  // kept
  EXPECT_FLOAT_EQ(frame()->values.brightness, 0);
  EXPECT_FALSE(frame()->current);

  s.brightness = 0.3f;
  auto rows = host->stackEdits();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].edits, "Exposure");
  host->removeEdit(0, rows[0]);
  EXPECT_FLOAT_EQ(s.brightness(), 0);
  // The value being adjusted in the tool has to go back together with the applied one.
  EXPECT_FLOAT_EQ(s.currentBrightness, 0);

  s.selectedFilterId = std::string("FLM01");
  s.lastAppliedPresetName = std::string("GOLD");
  // The rows are fetched again because the earlier list describes edits that are gone. A look and
  // its preset name share one row, so removing it clears both.
  rows = host->stackEdits();
  ASSERT_EQ(rows.size(), 1u);
  host->removeEdit(0, rows[0]);
  EXPECT_EQ(s.selectedFilterId(), "NO FILTER");
  EXPECT_FALSE(s.lastAppliedPresetName());
  EXPECT_TRUE(host->canSaveAsPreset());
  EXPECT_TRUE(host->canShareEdit());
}

TEST_F(VideoEditHostTest, OpeningAStackRowBringsItsToolIntoView) {
  open(document());
  auto& s = host->state();
  s.vignette = 0.5f;
  s.archiveID = 2;
  // The focus identifier is not always the row's title: Archive Texture leads to Archive.
  const struct {
    const char* row;
    const char* focus;
  } cases[] = {{"Vignette", "vignette"}, {"Archive Texture", "Archive"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const auto rows = host->stackEdits();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const StackEdits& r) { return r.edits == c.row; });
    ASSERT_NE(row, rows.end());
    // Taken before the tool opens, so that plus one proves exactly one scroll request.
    const int64_t token = host->screen().focusToolToken();
    ASSERT_TRUE(host->openTool(0, *row));
    driver->runUntilIdle();
    EXPECT_EQ(host->screen().focusToolId(), std::optional<std::string>(c.focus));
    EXPECT_EQ(host->screen().focusToolToken(), token + 1);
  }
  // The look row has no list to scroll.
  const int64_t token = host->screen().focusToolToken();
  s.selectedFilterId = std::string("FLM02");
  const auto rows = host->stackEdits();
  const auto look = std::find_if(rows.begin(), rows.end(),
                                 [](const StackEdits& r) { return r.edits.starts_with("Filter"); });
  ASSERT_NE(look, rows.end());
  ASSERT_TRUE(host->openTool(0, *look));
  driver->runUntilIdle();
  // Only the token is compared, since the focus identifier may still be the one left by the loop.
  EXPECT_EQ(host->screen().focusToolToken(), token);
}

TEST_F(VideoEditHostTest, AChangedValueIsSavedAndExportedIntoTheLibrary) {
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::addOnly,
                                                     ph::AuthorizationStatus::authorized);
  auto video = document();
  open(video);
  const size_t before = ph::PhotoLibrary::shared()->state().allAssets().size();
  // The sheet is asked for without letting the throttle run, so the save has to take the value
  // from the edit state.
  host->state().contrast = 1.3f;
  host->presentSaveSheet();
  driver->advance(1);
  auto sheet =
      std::dynamic_pointer_cast<VideoSaveHostingController>(host->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->coordinator()->primaryButtonTitle(), "SAVE & EXPORT");
  driver->tap("videoSave.primary");
  // The export runs; the editor closes once the movie is in the library.
  ASSERT_TRUE(waitOnMain([&] {
    driver->advance(0.1);
    return root->presentedViewController() == nullptr;
  }));
  const auto assets = ph::PhotoLibrary::shared()->state().allAssets();
  ASSERT_EQ(assets.size(), before + 1);
  // Picks the first video found, which relies on the library holding no other before the export.
  const auto movie = std::find_if(assets.begin(), assets.end(), [](const ph::AssetRecord& a) {
    return a.mediaType == ph::MediaType::video;
  });
  ASSERT_NE(movie, assets.end());
  EXPECT_NEAR(movie->duration, 0.6, 0.05);  // the trim's range
  // Loading into a fresh state shows that the value reached the document and not only the editor.
  VideoEditState stored;
  VideoEditMapping::load(stored, *video);
  EXPECT_FLOAT_EQ(stored.contrast(), 1.3f);
}

TEST_F(VideoEditHostTest, ClosingWithAndWithoutSaving) {
  // Brightness 0.4 is what document() stored and 0.25 is the unsaved change. Only saving keeps the
  // change and writes the thumbnail.
  const struct {
    const char* action;
    float stored;
    bool thumbnail;
  } cases[] = {{"Don't save", 0.4f, false}, {"Save", 0.25f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    auto video = document();
    open(video);
    host->state().brightness = 0.25f;
    host->presentCloseConfirmation();
    driver->runUntilIdle();
    ASSERT_TRUE(driver->alert());
    EXPECT_EQ(driver->alert()->alertTitle, std::optional<std::string>("Save before closing?"));
    // Lets the frame grabs finish before the chosen action closes the editor.
    quiesce();
    EXPECT_TRUE(driver->chooseAlertAction(c.action));
    ASSERT_TRUE(waitOnMain([&] {
      driver->advance(0.1);
      return root->presentedViewController() == nullptr;
    }));
    VideoEditState stored;
    VideoEditMapping::load(stored, *video);
    EXPECT_FLOAT_EQ(stored.brightness(), c.stored);
    // Compares the outcome of the name check with the expected flag, so it covers both the written
    // and the absent thumbnail.
    EXPECT_EQ(video->thumbnailFileName() == std::optional<std::string>("thumb.jpg"), c.thumbnail);
  }
}

// Escape asks the close question as CLOSE does; the question's Cancel leaves the editor open.
TEST_F(VideoEditHostTest, EscapeAsksTheCloseQuestionAsCloseDoes) {
  open(document());
  EXPECT_TRUE(driver->escape());
  const auto alert = driver->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, std::optional<std::string>("Save before closing?"));
  // The second Escape goes to the alert on top and dismisses it instead of asking again.
  EXPECT_TRUE(driver->escape());
  EXPECT_FALSE(driver->alert());
}

TEST_F(VideoEditHostTest, TheCloseQuestionDrawsEachActionByItsStyleAsThePhotoEditorDoes) {
  open(document());
  driver->tap("videoEdit.close");
  driver->runUntilIdle();
  const auto alert = driver->alert();
  ASSERT_TRUE(alert);
  using Style = ui::AlertAction::Style;
  const std::pair<std::string, Style> actions[] = {{"Save", Style::defaultStyle},
                                                   {"Don't save", Style::defaultStyle},
                                                   {"Cancel", Style::cancel}};
  ASSERT_EQ(alert->actions().size(), 3u);
  // Compares by position, so the order of the actions is tested along with their titles and
  // styles.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(alert->actions()[i]->title(), actions[i].first);
    EXPECT_EQ(alert->actions()[i]->style(), actions[i].second);
  }
  EXPECT_EQ(alert->preferredAction, alert->actions()[0]);
  // The default and cancel styles in the app's tint, as in the photo editor; nothing red.
  const auto tint = ui::Color::named("ColorText");
  EXPECT_EQ(test::actionTitleColors(*driver, *alert),
            (std::vector<std::pair<std::string, std::optional<ui::Color>>>{
                {"Save", tint}, {"Don't save", tint}, {"Cancel", tint}}));
  quiesce();
  EXPECT_TRUE(driver->chooseAlertAction("Cancel"));
  driver->advance(1);
  EXPECT_FALSE(driver->alert());
}

TEST_F(VideoEditHostTest, TheSaveSheetOpensOverTheEditorAfterSavingTheDocument) {
  auto video = document();
  open(video);
  host->state().brightness = 0.1f;
  host->presentSaveSheet();
  driver->advance(1);
  auto sheet =
      std::dynamic_pointer_cast<VideoSaveHostingController>(host->presentedViewController());
  ASSERT_TRUE(sheet);
  // Read while the sheet is still open, so the document must have been saved before anything is
  // chosen there.
  VideoEditState stored;
  VideoEditMapping::load(stored, *video);
  EXPECT_FLOAT_EQ(stored.brightness(), 0.1f);
  // The sheet has to receive the trim, since it sets the range of the export.
  EXPECT_DOUBLE_EQ(sheet->coordinator()->inputs().trimStart, 0.2);
  EXPECT_DOUBLE_EQ(sheet->coordinator()->inputs().trimEnd, 0.8);
  // Closed without saving or exporting: the editor stays.
  driver->tap("dimmingView");
  driver->advance(1);
  EXPECT_EQ(host->presentedViewController(), nullptr);
  EXPECT_EQ(root->presentedViewController(), host);
}

// A save-to-collection sheet that saves at once into ALL SAVED.
class SavingCollectionSheet final : public SavedEditsStoring {
 public:
  void presentSaveToCollection(const SaveEditRequest& request, std::shared_ptr<EditsHost>, bool,
                               std::function<void(const SaveSheetResult&)> onFinish) override {
    SaveSheetResult result;
    // Calls back before returning, so the caller must cope with a result that arrives during its
    // own call.
    result.kind = request.create() ? SaveSheetResult::Kind::saved : SaveSheetResult::Kind::failed;
    onFinish(result);
  }
};

TEST_F(VideoEditHostTest, ASavedLinkEditOpensTheEditsTab) {
  SharedEditVC::registerScene();
  SavedEditsStoring::install(std::make_shared<SavingCollectionSheet>());
  // The store is installed for the whole process. The destructor takes it out even when an
  // assertion ends the test early.
  struct Uninstall {
    ~Uninstall() { SavedEditsStoring::install(nullptr); }
  } uninstall;
  // With the new tab on, the edit goes through the collection sheet and no section is scrolled to.
  // With it off, it is saved directly and the list goes to Link Edits.
  const struct {
    bool newEditsTab;
    std::optional<std::string> scrolledTo;
  } cases[] = {{true, std::nullopt}, {false, "Link Edits"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newEditsTab ? "collection sheet" : "direct");
    fnd::UserDefaults::standard()->set("newEditsTab", c.newEditsTab);
    open(document());
    // Starts on another tab, so that ending on the edits tab is the result of saving.
    host->state().selectTab(VideoEditTab::filters);
    host->presentSharedEdit({{"mt", "v"}, {"prn", "Clip"}, {"frs", "3"}});
    driver->advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SharedEditVC>(host->presentedViewController()));
    driver->tap("sharedEditSave");
    driver->advance(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_EQ(host->state().activeTab(), VideoEditTab::edits);
    EXPECT_EQ(host->screen().editsScrollSection(), c.scrolledTo);
    // Link presets outlive the editor, so each pass removes them before the next begins.
    for (const auto& p : MirvokVideoPresetCore::fetchLinkPresets())
      MirvokVideoPresetCore::deletePreset(p);
  }
}

}  // namespace
}  // namespace mirvok
