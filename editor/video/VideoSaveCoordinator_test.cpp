/*
 * Drives the coordinator through fake services, so that no real export, story share, preset save
 * or logging takes place, while movies are real files in a temporary folder. The fixture's make()
 * builds a coordinator whose callbacks bump counters; performPrimaryAction() then makes the fake
 * capture the exporter's progress and completion callbacks. Tests call these by hand to advance an
 * export, end it, fail it or let it answer too late, and the coordinator reacts before the call
 * returns. What is checked is the published state, the counters, the user defaults and the files
 * left behind. The status and percentage texts are tested without the fixture.
 */
#include "editor/video/VideoSaveCoordinator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "platform/av/TestClips.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "render/video/FilterHolder.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
using Kind = VideoSaveCoordinator::ExportState::Kind;

// An exporter that hands its callbacks to the test, and everything the coordinator reports.
struct Fake {
  av::test::TempDir dir;
  int exports = 0;
  // Kept here as well so a test can still ask whether the task was cancelled after the coordinator
  // has dropped it.
  std::shared_ptr<VideoExporter::Task> task;
  VideoExporter::Progress progress;
  // Replaced, like progress, by each new export. A test that needs a callback beyond its
  // coordinator's life copies it out first.
  VideoExporter::Completion completion;
  std::vector<std::string> events;
  int videoExports = 0, failures = 0, settings = 0, storiesShares = 0;
  // False plays a pasteboard that refuses the movie: the file then stays in the folder and the
  // coordinator has to delete it.
  bool storiesTakesMovie = true;
  bool presetSaves = true;
  std::vector<std::string> savedPresets;
  std::vector<bool> idleTimer;
  // Never reset between cases, so each movie gets its own file name and a leftover cannot be
  // hidden by the next one overwriting it.
  int movies = 0;

  // The lambdas capture this, so the Fake must stay where it is and outlive every coordinator
  // built on it. The fixture ensures that: coordinators are locals of the tests, the Fake is a
  // member.
  VideoSaveCoordinator::Services services() {
    VideoSaveCoordinator::Services s;
    s.exportVideo = [this](const fnd::URL&, const FilterHolder&, double, double,
                           VideoExporter::Progress p, VideoExporter::Completion c) {
      ++exports;
      progress = std::move(p);
      completion = std::move(c);
      task = std::make_shared<VideoExporter::Task>(nullptr, nullptr);
      return task;
    };
    s.shareToStories = [this](const fnd::URL& movie) {
      ++storiesShares;
      if (storiesTakesMovie) fs::remove(movie.path());  // the pasteboard item owns it now
      return storiesTakesMovie;
    };
    s.savePreset = [this](const PresetParams&, const std::string& name)
        -> std::optional<cd::ManagedObjectID> {
      if (!presetSaves) return std::nullopt;
      savedPresets.push_back(name);
      return cd::ManagedObjectID();
    };
    s.logEvent = [this](const std::string& e) { events.push_back(e); };
    s.logVideoExport = [this](const PresetParams&, const fnd::URL&,
                              const std::optional<std::string>&, double, double) { ++videoExports; };
    s.logVideoExportFailed = [this](const VideoExporter::ExportError&) { ++failures; };
    s.setIdleTimerDisabled = [this](bool d) { idleTimer.push_back(d); };
    s.openSettings = [this] { ++settings; };
    return s;
  }
  // A finished movie in the temporary folder, as the exporter leaves it.
  fnd::URL movie() {
    const auto path = dir.file("movie-" + std::to_string(++movies) + ".mov");
    std::ofstream(path) << "moov";
    return fnd::URL::fileURL(path);
  }
  // Counts whatever is in the folder, whoever failed to remove it; the tests expect 0 once an
  // export has been dealt with.
  size_t filesLeft() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++n;
    return n;
  }
};

class SaveCoordinatorTest : public testing::Test {
 protected:

  // The default source need not exist because the fake exporter ignores it; only the size test
  // passes a real file. No save-edit row is given, so the older preset switch is the one in
  // effect.
  std::shared_ptr<VideoSaveCoordinator> make(fnd::URL source = fnd::URL::fileURL("/nonexistent.mov")) {
    auto c = VideoSaveCoordinator::make({source, FilterHolder::make(), 1, 3, {}, "MY LOOK"},
                                        fake.services());
    c->onFinish = [this] { ++finished; };
    c->onExportSucceeded = [this] { ++succeeded; };
    c->onExportWillStart = [this] { ++willStart; };
    c->onSavedWithoutExport = [this] { ++savedWithoutExport; };
    c->onSaveFailed = [this](const std::string&) { ++saveFailed; };
    return c;
  }
  // A missing key reads as 0, which the tests of failed and cancelled exports rely on.
  int64_t exportCounter() { return fnd::UserDefaults::standard()->integer("exportCounter"); }

  fnd::TemporaryContainer container;  // counters of this test only
  Fake fake;
  int finished = 0, succeeded = 0, willStart = 0, savedWithoutExport = 0, saveFailed = 0;
};

TEST_F(SaveCoordinatorTest, ProgressMovesTheStateByBand) {
  auto c = make();
  // The camera roll toggle starts on, so the primary action exports without any further setup.
  c->performPrimaryAction();
  ASSERT_EQ(fake.exports, 1);
  EXPECT_EQ(c->exportState().kind, Kind::preparing);
  std::vector<VideoSaveCoordinator::ExportState> published;
  // A new subscriber is first sent the current state, and dropFirst() discards that, leaving only
  // the changes made by the steps below.
  auto sub = c->exportState.publisher().dropFirst().sink(
      [&](const auto& s) { published.push_back(s); });
  // Besides one or two values in each band, the steps cover odd input: -0.5 is clamped to 0 and
  // 1.7 to 1, and NaN leaves both the state and the progress of the step before it. The second 0.3
  // and the 0.8 must not publish anything, since the state they lead to equals the current one.
  const struct {
    float p;
    Kind kind;
    double current;
  } steps[] = {{0.05f, Kind::preparing, 0.05f},  {0.3f, Kind::rendering, 0.3f},
               {0.3f, Kind::rendering, 0.3f},    {0.75f, Kind::almostThere, 0.75f},
               {0.8f, Kind::almostThere, 0.8f},  {0.95f, Kind::finalizing, 0.95f},
               {-0.5f, Kind::preparing, 0},      {1.7f, Kind::finalizing, 1},
               {std::numeric_limits<float>::quiet_NaN(), Kind::finalizing, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.p);
    fake.progress(s.p);
    EXPECT_EQ(c->exportState().kind, s.kind);
    EXPECT_DOUBLE_EQ(c->currentProgress(), s.current);
  }
  // 0.3 once, 0.75, 0.95, then back to preparing and to finalizing.
  ASSERT_EQ(published.size(), 5u);
  // The expected progress is converted from the same float, because 0.3f widened to double is not
  // equal to the literal 0.3.
  EXPECT_EQ(published[0], (VideoSaveCoordinator::ExportState{Kind::rendering, double(0.3f)}));
  EXPECT_EQ(published[1].kind, Kind::almostThere);
  EXPECT_EQ(published[2].kind, Kind::finalizing);
}

TEST_F(SaveCoordinatorTest, ASuccessCountsLogsAndLeavesNoMovie) {
  // In the last case the pasteboard refuses the movie. The export still counts as a success and
  // logs its story event, and the file must go all the same.
  const struct {
    bool cameraRoll, story, storiesTakes;
    std::vector<std::string> events;
    int shares;
  } cases[] = {
      {true, false, true, {"saveToMirvokVideo", "exportToCameraRollVideo"}, 0},
      {false, true, true, {"saveToMirvokVideo", "exportToStoryVideo"}, 1},
      {true, true, true, {"saveToMirvokVideo", "exportToCameraRollVideo", "exportToStoryVideo"}, 1},
      {false, true, false, {"saveToMirvokVideo", "exportToStoryVideo"}, 1},
  };
  // Runs on across the cases, because neither the stored counter nor fake.videoExports is reset:
  // after the fourth case both must be 4.
  int64_t counter = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.cameraRoll << k.story << k.storiesTakes);
    fake.events.clear();
    fake.storiesShares = 0;
    fake.storiesTakesMovie = k.storiesTakes;
    finished = succeeded = 0;
    auto c = make();
    c->cameraRollOn = k.cameraRoll;
    c->storyOn = k.story;
    c->performPrimaryAction();
    fake.progress(1);
    fake.completion(fake.movie());
    EXPECT_EQ(exportCounter(), ++counter);
    EXPECT_EQ(fake.videoExports, counter);
    EXPECT_EQ(fake.events, k.events);
    EXPECT_EQ(fake.storiesShares, k.shares);
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(c->exportedMovie());
    EXPECT_EQ(fake.filesLeft(), 0u);
    // The last call must have switched the idle timer back on, or the screen would stay awake
    // after the export.
    EXPECT_EQ(fake.idleTimer.back(), false);
  }
}

// However the export ends, what it freed is given back to the system a moment later.
TEST_F(SaveCoordinatorTest, AnEndedExportGivesItsFreedMemoryBack) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    auto c = make();
    c->performPrimaryAction();
    // Read after the export has started, so that only what its end triggers is counted.
    const size_t returns = fnd::freedMemoryReturns();
    if (succeeds)
      fake.completion(fake.movie());
    else
      fake.completion(VideoExporter::ExportFailed{"writer"});
    // The memory is returned later, so the test polls and leaves the loop as soon as the count
    // moves; the full ten seconds pass only when nothing happens. The loop just sleeps, so a
    // return queued on this thread would not be noticed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fnd::freedMemoryReturns() == returns && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fnd::freedMemoryReturns(), returns + 1);
  }
}

TEST_F(SaveCoordinatorTest, FailuresShowTheirTextAndARetryStartsAgain) {
  const struct {
    VideoExporter::ExportError error;
    std::string message;
    bool needsAccess;
  } cases[] = {
      {VideoExporter::DiskFull{"no space"}, VideoSaveCoordinator::kOutOfStorage, false},
      {VideoExporter::ExportFailed{"writer"}, VideoSaveCoordinator::kSomethingWentWrong, false},
      {VideoExporter::SessionInitFailed{}, VideoSaveCoordinator::kSomethingWentWrong, false},
      {VideoExporter::PhotosAuthDenied{}, VideoSaveCoordinator::kNoLibraryAccess, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    // With the counts back at 0 in each case, the numbers after retry() are exact: 2 exports mean
    // the first one plus the retry.
    fake.exports = fake.failures = fake.settings = 0;
    finished = willStart = succeeded = 0;
    auto c = make();
    c->performPrimaryAction();
    // Moves the state to rendering first, so the comparison below also shows that an error carries
    // no progress over from the running export.
    fake.progress(0.4f);
    fake.completion(k.error);
    EXPECT_EQ(c->exportState(), VideoSaveCoordinator::ExportState::error(k.message, k.needsAccess));
    EXPECT_EQ(fake.failures, 1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(exportCounter(), 0);
    c->retry();
    if (k.needsAccess) {
      // A retry cannot succeed: Settings open and the sheet closes.
      EXPECT_EQ(fake.settings, 1);
      EXPECT_EQ(fake.exports, 1);
      EXPECT_TRUE(c->exportState().isIdle());
      EXPECT_EQ(finished, 1);
    } else {
      EXPECT_EQ(fake.exports, 2);
      // The callback fires for each start, the retry included.
      EXPECT_EQ(willStart, 2);
      EXPECT_EQ(c->exportState().kind, Kind::preparing);
    }
  }
}

// A cancel reported by the exporter is neither a failure nor a success: the sheet finishes, but
// nothing is logged as failed or counted.
TEST_F(SaveCoordinatorTest, TheExportersOwnCancelClosesWithoutAMessage) {
  auto c = make();
  c->performPrimaryAction();
  fake.completion(VideoExporter::Cancelled{});
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(fake.failures, 0);
  EXPECT_EQ(exportCounter(), 0);
}

TEST_F(SaveCoordinatorTest, ACancelAtAnyStageCountsNothingAndLeavesNoMovie) {
  enum class Stage { beforeStart, pumping, writerFinished, afterSuccess };
  for (Stage stage : {Stage::beforeStart, Stage::pumping, Stage::writerFinished, Stage::afterSuccess}) {
    SCOPED_TRACE(int(stage));
    fnd::UserDefaults::standard()->removeObject("exportCounter");
    fake.events.clear();
    fake.videoExports = 0;
    // Without this the beforeStart stage would find the task of an earlier coordinator below and
    // call callbacks that do not belong to it.
    fake.task.reset();
    finished = succeeded = 0;
    auto c = make();
    if (stage != Stage::beforeStart) c->performPrimaryAction();
    if (stage == Stage::pumping) fake.progress(0.5f);
    if (stage == Stage::writerFinished) fake.progress(1);
    if (stage == Stage::afterSuccess) fake.completion(fake.movie());
    const int64_t countedBefore = exportCounter();
    // After a success onFinish has already run once, so the cancel is measured as one more call
    // rather than as a total of 1.
    const int finishedBefore = finished;
    c->cancelExport();
    EXPECT_TRUE(c->exportState().isIdle());
    EXPECT_EQ(finished, finishedBefore + 1);
    EXPECT_EQ(fake.idleTimer.back(), false);
    if (fake.task && stage != Stage::afterSuccess) {
      EXPECT_TRUE(fake.task->isCancelled());
      // Whatever still arrives counts for nothing; a late movie is deleted.
      fake.progress(0.9f);
      EXPECT_TRUE(c->exportState().isIdle());
      // Two late results in a row, a movie and then a cancel. Neither may finish the sheet a
      // second time, and the movie's file must be deleted.
      fake.completion(fake.movie());
      fake.completion(VideoExporter::Cancelled{});
    }
    EXPECT_EQ(exportCounter(), countedBefore);
    EXPECT_EQ(succeeded, stage == Stage::afterSuccess ? 1 : 0);
    EXPECT_EQ(fake.videoExports, stage == Stage::afterSuccess ? 1 : 0);
    EXPECT_EQ(finished, finishedBefore + 1);
    EXPECT_EQ(fake.filesLeft(), 0u);
  }
}

TEST_F(SaveCoordinatorTest, AMovieArrivingAfterTheSheetWentIsDeleted) {
  VideoExporter::Completion late;
  {
    auto c = make();
    c->performPrimaryAction();
    late = fake.completion;
  }
  // Holds only if the captured callbacks do not own the coordinator; otherwise the copies still
  // held here would keep it, and its export, alive past the scope.
  EXPECT_TRUE(fake.task->isCancelled());
  late(fake.movie());
  EXPECT_EQ(fake.filesLeft(), 0u);
  EXPECT_EQ(exportCounter(), 0);
}

TEST_F(SaveCoordinatorTest, SavingWithoutExportFinishesAtOnce) {
  auto c = make();
  // Either toggle alone is enough for the export title; only with both off does the button save
  // without exporting.
  c->cameraRollOn = false;
  EXPECT_EQ(c->primaryButtonTitle(), "SAVE TO MIRVOK");
  c->storyOn = true;
  EXPECT_EQ(c->primaryButtonTitle(), "SAVE & EXPORT");
  c->storyOn = false;
  c->performPrimaryAction();
  EXPECT_EQ(fake.exports, 0);
  EXPECT_EQ(savedWithoutExport, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(fake.events, std::vector<std::string>{"saveToMirvokVideo"});
  EXPECT_EQ(exportCounter(), 0);
}

TEST_F(SaveCoordinatorTest, PresetsAdvanceTheCounterOnlyWhenSavedUnderTheDefaultName) {
  fnd::UserDefaults::standard()->set("presetCounter", int64_t(7));
  int loads = 0;
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      "loadVideoPresetCV", nullptr, nullptr, [&](const fnd::Notification&) { ++loads; });
  // The stored counter is 7, so the name offered is MIRVOK#8. Saving under it moves the counter to
  // 8; saving as GOLDEN leaves it at 7 but still posts the load notification. A failed save leaves
  // 7, posts nothing, reports the failure and keeps the sheet open.
  const struct {
    std::optional<std::string> name;  // none: the default
    bool saves;
    int64_t counter;
    int loads, failures, finished;
  } cases[] = {
      {std::nullopt, true, 8, 1, 0, 1},
      {std::string("GOLDEN"), true, 7, 1, 0, 1},
      {std::nullopt, false, 7, 0, 1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name.value_or("default"));
    // Has to come before make(), so that the name read right after it is built from 7 and not from
    // the previous case's 8.
    fnd::UserDefaults::standard()->set("presetCounter", int64_t(7));
    loads = 0;
    saveFailed = finished = savedWithoutExport = 0;
    fake.presetSaves = k.saves;
    auto c = make();
    EXPECT_EQ(c->presetName(), "MIRVOK#8");
    if (k.name) c->presetName = *k.name;
    c->presetOn = true;
    // Turns off the one export toggle that starts on, so a saved preset finishes at once through
    // the path without export.
    c->cameraRollOn = false;
    c->performPrimaryAction();
    EXPECT_EQ(fnd::UserDefaults::standard()->integer("presetCounter"), k.counter);
    EXPECT_EQ(loads, k.loads);
    EXPECT_EQ(saveFailed, k.failures);
    EXPECT_EQ(finished, k.finished);
    EXPECT_EQ(savedWithoutExport, k.finished);
  }
}

TEST_F(SaveCoordinatorTest, ALargeSourceIsOverOneHundredMebibytes) {
  av::test::TempDir dir;
  // The limit is 100 * 1024 * 1024 = 104857600 bytes and is itself not large; one byte more is.
  for (const auto& [bytes, large] : {std::pair<uintmax_t, bool>{104857600, false}, {104857601, true}}) {
    SCOPED_TRACE(bytes);
    const auto path = dir.file("source-" + std::to_string(bytes) + ".mov");
    std::ofstream(path).put('x');
    // Sets the length without writing that many bytes from the test.
    fs::resize_file(path, bytes);
    EXPECT_EQ(make(fnd::URL::fileURL(path))->isLargeSourceFile(), large);
  }
  // A source whose size cannot be read counts as not large.
  EXPECT_FALSE(make()->isLargeSourceFile());
}

TEST(ExportTexts, StatusAndPercent) {
  using S = VideoSaveCoordinator::ExportState;
  EXPECT_EQ(exportStatusText(S::idle()), "");
  EXPECT_EQ(exportStatusText({Kind::preparing}), "PREPARING YOUR VIDEO...");
  EXPECT_EQ(exportStatusText({Kind::rendering, 0.3}), "RENDERING YOUR VIDEO...");
  // This text ends in the single ellipsis character, the other progress texts in three dots, so
  // the strings must be compared as they are.
  EXPECT_EQ(exportStatusText({Kind::almostThere}), "ALMOST THERE\u2026");
  EXPECT_EQ(exportStatusText({Kind::finalizing}), "FINALIZING YOUR VIDEO...");
  EXPECT_EQ(exportStatusText(S::error("SOMETHING WENT WRONG!")), "SOMETHING WENT WRONG!");
  // The fraction is scaled before rounding: 0.004 gives 0.4 and so 0%, 0.006 gives 0.6 and so 1%,
  // and 0.995 gives 99.5, which shows 100% before the export is complete.
  const std::pair<double, const char*> percents[] = {
      {0.004, "0%"}, {0.006, "1%"}, {0.5, "50%"}, {0.75, "75%"}, {0.995, "100%"}, {1, "100%"}};
  for (const auto& [p, text] : percents) EXPECT_EQ(exportPercentText(p), text) << p;
}

}  // namespace
}  // namespace mirvok
