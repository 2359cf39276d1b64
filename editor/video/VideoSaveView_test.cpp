/*
 * Checks the save sheet by tapping through it as a user would and reading back the text drawn
 * under its accessibility identifiers. A recording exporter takes the place of real export work:
 * it keeps the callbacks it is given, and the tests call them to move an export forward, fail it
 * or leave it running. The first fixture hosts the sheet alone, while the second presents it from
 * a root controller to check its size, its dismissal and the callback that follows. After a
 * callback the driver has to be run or advanced before the screen is read.
 */
#include "editor/video/VideoSaveView.h"

#include <gtest/gtest.h>

#include "editor/video/VideoSaveCoordinator.h"
#include "editor/video/VideoSaveHostingController.h"
#include "export/SaveEditRowModel.h"
#include "export/testdata/FakeSaveEditRow.h"
#include "platform/foundation/Container.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TextField.h"
#include "render/video/FilterHolder.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using Kind = VideoSaveCoordinator::ExportState::Kind;

// Depth first, starting with the view itself, so the result is the first match in subview order,
// or null when there is none.
template <class T>
std::shared_ptr<T> descendant(const std::shared_ptr<ui::View>& v) {
  if (!v) return nullptr;
  if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
  for (const auto& c : v->subviews())
    if (auto t = descendant<T>(c)) return t;
  return nullptr;
}

// The first text drawn under a view (a text's accessibility label is its text).
std::optional<std::string> firstText(const std::shared_ptr<ui::View>& v) {
  if (!v) return std::nullopt;
  // A view's own label wins over those of its children, so an unlabelled container gives the first
  // text inside it.
  if (!v->accessibilityLabel().empty()) return v->accessibilityLabel();
  for (const auto& c : v->subviews())
    if (auto t = firstText(c)) return t;
  return std::nullopt;
}

std::string textOf(ui::Driver& d, const std::string& id) {
  return firstText(d.find(id)).value_or("<none>");
}

// Taps the switch itself, because the identifier belongs to the whole row. The assertion ends only
// this helper: if no switch is found, the calling test carries on and fails at its next check.
void tapSwitch(ui::Driver& d, const std::string& id) {
  const auto s = descendant<ui::Switch>(d.require(id));
  ASSERT_TRUE(s);
  d.tap(d.centerOf(*s));
}

// An exporter that only records; the test drives progress and results.
struct Exports {
  // Both callbacks belong to the latest export. They are replaced at each start, so after a retry
  // they drive the second run and no longer the first.
  VideoExporter::Progress progress;
  VideoExporter::Completion completion;
  int started = 0;
  // The services hold a pointer to this object, so it must outlive each coordinator made with
  // them. The other services are stubs that do nothing or return a fixed answer.
  VideoSaveCoordinator::Services services() {
    VideoSaveCoordinator::Services s;
    s.exportVideo = [this](const fnd::URL&, const FilterHolder&, double, double,
                           VideoExporter::Progress p, VideoExporter::Completion c) {
      ++started;
      progress = std::move(p);
      completion = std::move(c);
      return std::make_shared<VideoExporter::Task>(nullptr, nullptr);
    };
    s.shareToStories = [](const fnd::URL&) { return false; };
    s.savePreset = [](const PresetParams&, const std::string&) {
      return std::optional<cd::ManagedObjectID>(cd::ManagedObjectID());
    };
    s.logEvent = [](const std::string&) {};
    s.logVideoExport = [](const PresetParams&, const fnd::URL&, const std::optional<std::string>&,
                          double, double) {};
    s.logVideoExportFailed = [](const VideoExporter::ExportError&) {};
    s.setIdleTimerDisabled = [](bool) {};
    return s;
  }
};

class SaveSheetTest : public testing::Test {
 protected:
  std::shared_ptr<VideoSaveCoordinator> coordinator() {
    // The file need not exist, since the recording exporter does not open it.
    return VideoSaveCoordinator::make(
        {fnd::URL::fileURL("/nonexistent.mov"), FilterHolder::make(), 0, 1, {}, std::nullopt},
        exports.services());
  }
  std::shared_ptr<ui::ViewController> sheet(std::shared_ptr<VideoSaveCoordinator> c,
                                            std::optional<int64_t> freeBytes = std::nullopt) {
    // The view needs a way to present alerts on the controller that hosts it, so the controller is
    // made first with an empty root and given its real view afterwards. The pointer is weak
    // because the controller holds the view and the view holds this callback; a strong one would
    // keep both alive for good.
    std::weak_ptr<sui::HostingController> weak;
    auto vc = sui::HostingController::make(sui::EmptyView());
    weak = vc;
    vc->setRootView(VideoSaveView{c, [freeBytes] { return freeBytes; },
                                  [weak](std::shared_ptr<ui::AlertController> alert) {
                                    if (auto s = weak.lock()) s->present(alert, false);
                                  }});
    return vc;
  }

  fnd::TemporaryContainer container;
  Exports exports;
};

TEST_F(SaveSheetTest, TheHeaderWarnsBelowOneGigabyteFree) {
  const struct {
    std::optional<int64_t> free;
    // The two sizes lie on either side of the limit: 999,999,999 bytes warns and one byte more
    // does not. Unknown space must not warn either.
    bool warns;
  } cases[] = {{999'999'999, true}, {1'000'000'000, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free.value_or(-1));
    ui::Driver d(sheet(coordinator(), c.free));
    const std::string header = textOf(d, "videoSave.header");
    EXPECT_EQ(header.starts_with("LESS THAN 1 GB OF STORAGE LEFT\n"), c.warns) << header;
    EXPECT_EQ(header.starts_with("SHOW YOUR WORK TO INSPIRE OTHERS\n"), !c.warns) << header;
  }
}

// The library switch starts on and the Stories switch off. The title speaks of export while at
// least one of them is on, and changes only when both are off.
TEST_F(SaveSheetTest, TheMainButtonFollowsTheSwitches) {
  auto c = coordinator();
  ui::Driver d(sheet(c));
  EXPECT_EQ(textOf(d, "videoSave.primary"), "SAVE & EXPORT");
  tapSwitch(d, "videoSave.cameraRoll");
  EXPECT_FALSE(c->cameraRollOn());
  EXPECT_EQ(textOf(d, "videoSave.primary"), "SAVE TO MIRVOK");
  tapSwitch(d, "videoSave.story");
  EXPECT_TRUE(c->storyOn());
  EXPECT_EQ(textOf(d, "videoSave.primary"), "SAVE & EXPORT");
}

TEST_F(SaveSheetTest, RenameShowsWithThePresetRowAndStoresUpperCase) {
  auto c = coordinator();
  ui::Driver d(sheet(c));
  EXPECT_EQ(textOf(d, "videoSave.presetName"), "MIRVOK#1");
  EXPECT_FALSE(d.find("videoSave.rename"));
  tapSwitch(d, "videoSave.presetSwitch");
  EXPECT_TRUE(c->presetOn());
  // The cases run in order on one coordinator, so each alert opens with the name the case before
  // it stored. The empty case gives number 1 again, as renaming does not raise the counter, and
  // the last shows that spaces are kept and do not count as empty.
  const std::pair<std::string, std::string> names[] = {
      {"golden hour", "GOLDEN HOUR"}, {"", "MIRVOK#1"}, {"  ", "  "}};
  for (const auto& [typed, stored] : names) {
    SCOPED_TRACE(typed);
    d.tap("videoSave.rename");
    ASSERT_TRUE(d.alert());
    EXPECT_EQ(d.alert()->textFields().at(0)->text(), c->presetName());
    d.alert()->textFields()[0]->setText(typed);
    EXPECT_TRUE(d.chooseAlertAction("Save"));
    EXPECT_EQ(c->presetName(), stored);
    EXPECT_EQ(textOf(d, "videoSave.presetName"), stored);
  }
}

TEST_F(SaveSheetTest, TheOverlayShowsProgressErrorsAndRetry) {
  auto c = coordinator();
  ui::Driver d(sheet(c));
  EXPECT_FALSE(d.find("videoExport.overlay"));
  d.tap("videoSave.primary");
  ASSERT_EQ(exports.started, 1);
  EXPECT_TRUE(d.find("videoExport.overlay"));
  EXPECT_EQ(textOf(d, "videoExport.status"), "PREPARING YOUR VIDEO...");
  EXPECT_EQ(textOf(d, "videoExport.note"), "KEEP MIRVOK OPEN UNTIL IT'S DONE.");
  // The first two steps show that the percentage is rounded and not cut off: 0.4 percent reads 0
  // and 0.6 percent reads 1. The rest land in the stages where the status text differs.
  const struct {
    float p;
    const char *percent, *status;
  } steps[] = {{0.004f, "0%", "PREPARING YOUR VIDEO..."},
               {0.006f, "1%", "PREPARING YOUR VIDEO..."},
               {0.5f, "50%", "RENDERING YOUR VIDEO..."},
               {0.75f, "75%", "ALMOST THERE\u2026"},
               {1, "100%", "FINALIZING YOUR VIDEO..."}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.p);
    exports.progress(s.p);
    // Longer than the bar's 0.2-second animation, so the screen has settled before it is read.
    d.advance(0.3);
    EXPECT_EQ(textOf(d, "videoExport.percent"), s.percent);
    EXPECT_EQ(textOf(d, "videoExport.status"), s.status);
  }
  // A full disk has a message of its own, and the button still offers another try and does not
  // lead to the settings.
  exports.completion(VideoExporter::DiskFull{"full"});
  d.runUntilIdle();
  EXPECT_EQ(textOf(d, "videoExport.status"), VideoSaveCoordinator::kOutOfStorage);
  // The failure replaces the percentage and bar as a whole, and the retry further down brings them
  // back.
  EXPECT_FALSE(d.find("videoExport.percent"));
  EXPECT_EQ(textOf(d, "videoExport.retry"), "TRY AGAIN");
  d.tap("videoExport.retry");
  EXPECT_EQ(exports.started, 2);
  EXPECT_EQ(c->exportState().kind, Kind::preparing);
  EXPECT_TRUE(d.find("videoExport.percent"));
  d.tap("videoExport.close");
  // The overlay fades out, so it is looked for again only after time has passed.
  d.advance(0.5);
  EXPECT_TRUE(c->exportState().isIdle());
  EXPECT_FALSE(d.find("videoExport.overlay"));
}

// The editor stand-in that presents the sheet.
class HostingTest : public SaveSheetTest {
 protected:
  // Presents with animation as the app would, then advances a second so that the sheet is in place
  // before a test touches it.
  void presentSheet(std::shared_ptr<VideoSaveCoordinator> c) {
    hosting = VideoSaveHostingController::make(c, [this] { ++afterDismiss; });
    root->present(hosting, true);
    d.advance(1);
  }
  // Declared before the driver because members are initialised in order and the driver is built
  // from it.
  std::shared_ptr<ui::ViewController> root = ui::ViewController::make();
  ui::Driver d{root};
  std::shared_ptr<VideoSaveHostingController> hosting;
  int afterDismiss = 0;
};

TEST_F(HostingTest, AFixedDetentOf360PointsWithoutGrabber) {
  presentSheet(coordinator());
  auto* sheet = hosting->sheetPresentationController();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->detents.size(), 1u);
  EXPECT_EQ(sheet->detents[0].identifier, "video-save-360");
  // An empty context still gives 360, so the height does not come from the space available.
  EXPECT_EQ(sheet->detents[0].resolvedValue({}), 360.0);
  EXPECT_FALSE(sheet->prefersGrabberVisible);
  EXPECT_NEAR(hosting->view()->frame().height(), 360, 40);  // plus the bottom safe area
}

// A tap on the dimmed area does the dismissing here. Calling onFinish by hand afterwards imitates
// an export that ends late, and the count must stay at one.
TEST_F(HostingTest, ASwipeWhileIdleRunsTheCallbackOnceAndALaterFinishNothing) {
  auto c = coordinator();
  presentSheet(c);
  d.tap("dimmingView");
  d.advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(afterDismiss, 1);
  c->onFinish();
  d.advance(1);
  EXPECT_EQ(afterDismiss, 1);
}

TEST_F(HostingTest, NoSwipeWhileAnExportRunsOrFailed) {
  auto c = coordinator();
  presentSheet(c);
  d.tap("videoSave.primary");
  d.runUntilIdle();
  // The first pass tests a running export and ends by failing it, so the second pass tests the
  // failed state. The completion at the end of the second pass arrives when the export has already
  // failed, and the overlay must still be there for the close button to be tapped.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(hosting->isModalInPresentation);
    d.tap("dimmingView");
    d.advance(1);
    EXPECT_EQ(root->presentedViewController(), hosting);
    exports.completion(VideoExporter::ExportFailed{"writer"});
    d.runUntilIdle();
  }
  EXPECT_EQ(afterDismiss, 0);
  // The close button is the way out that remains, and here it takes the whole sheet away, with the
  // dismiss callback run once.
  d.tap("videoExport.close");
  d.advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(afterDismiss, 1);
}

TEST_F(HostingTest, SavingWithoutExportClosesAndRunsTheCallbackOnce) {
  auto c = coordinator();
  // With Stories off by default, this leaves neither destination chosen, so the main button saves
  // without starting an export.
  c->cameraRollOn = false;
  int saved = 0;
  c->onSavedWithoutExport = [&] { ++saved; };
  presentSheet(c);
  d.tap("videoSave.primary");
  d.advance(1);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(afterDismiss, 1);
}

}  // namespace
}  // namespace mirvok

namespace mirvok {
namespace {

using test::FakeSaveEditRow;

// Uses the same inputs as the other tests plus the row model at the end, which is what makes the
// sheet swap its rows.
TEST_F(SaveSheetTest, TheSaveEditRowTakesThePresetRowsPlaceAndOpensTheCollectionsSheet) {
  auto row = std::make_shared<FakeSaveEditRow>();
  auto c = VideoSaveCoordinator::make(
      {fnd::URL::fileURL("/nonexistent.mov"), FilterHolder::make(), 0, 1, {}, std::nullopt, row},
      exports.services());
  ui::Driver d(sheet(c));
  EXPECT_FALSE(d.find("videoSave.presetRow"));
  EXPECT_EQ(textOf(d, "videoSave.editTitle"), "Save this Edit");
  EXPECT_EQ(textOf(d, "videoSave.editSummary"), "MIRVOK#4");
  d.tap("videoSave.editRename");
  EXPECT_EQ(row->renames, 1);
  // RENAME lies inside the tappable row, so this checks that its tap does not open the collection
  // sheet as well.
  EXPECT_EQ(row->sheets, 0);
  d.tap("videoSave.editRow");
  EXPECT_EQ(row->sheets, 1);

  // Changing the flag alone draws nothing. The sheet learns of it through the callback that the
  // row set while drawing, which is why that callback is checked before it is called.
  row->saved = true;
  ASSERT_TRUE(row->onChange);
  row->onChange();
  d.runUntilIdle();
  EXPECT_EQ(textOf(d, "videoSave.editTitle"), "Edit saved");
  EXPECT_FALSE(d.find("videoSave.editRename"));
  // The row saves the edit; the main button never stores a preset of its own.
  c->presetOn = true;
  EXPECT_TRUE(c->savePresetIfNeeded());
}

// The sheet in light and in dark: the low storage warning over the preset row with its rename,
// then over the editor the save-edit row before and once saved, the export's progress and its
// failure.
TEST_F(HostingTest, TheSheetsStatesReadInLightAndDark) {
  test::loadBundleOnce();
  {
    // This sheet has a driver of its own in an inner block, so it is gone before the next one is
    // presented from the fixture's root.
    ui::Driver w(sheet(coordinator(), 999'999'999));
    // The preset switch has to be on for RENAME to be there, so that its colours are checked too.
    tapSwitch(w, "videoSave.presetSwitch");
    ASSERT_TRUE(w.find("videoSave.rename"));
    test::expectReadableInBoth(w, "video-save-warning");
  }
  auto row = std::make_shared<FakeSaveEditRow>();
  presentSheet(VideoSaveCoordinator::make(
      {fnd::URL::fileURL("/nonexistent.mov"), FilterHolder::make(), 0, 1, {}, std::nullopt, row},
      exports.services()));
  test::expectReadableInBoth(d, "video-save");
  row->saved = true;
  row->onChange();
  d.runUntilIdle();
  ASSERT_EQ(textOf(d, "videoSave.editTitle"), "Edit saved");
  test::expectReadableInBoth(d, "video-save-edit-saved");
  d.tap("videoSave.primary");
  ASSERT_EQ(exports.started, 1);
  exports.progress(0.5f);
  d.advance(0.3);
  ASSERT_EQ(textOf(d, "videoExport.percent"), "50%");
  // The overlay covers the sheet.
  const auto overlay = [&] { return d.find("videoExport.overlay"); };
  // The overlay is passed as a function and not as a view, so it can be looked up afresh when it
  // is needed.
  test::expectReadableInBoth(d, "video-save-rendering", overlay);
  exports.completion(VideoExporter::DiskFull{"full"});
  d.runUntilIdle();
  ASSERT_TRUE(d.find("videoExport.retry"));
  test::expectReadableInBoth(d, "video-save-failed", overlay);
  d.tap("videoExport.close");
  d.advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace mirvok
