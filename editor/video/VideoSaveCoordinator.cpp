/*
 * Saves an edited video as a preset and, when the camera roll or Stories is chosen, exports it as
 * a movie. performPrimaryAction() saves the preset first and then either finishes or calls
 * startExport(), whose callbacks feed updateProgress() and handleExportResult(). exportTask_ marks
 * a running export, wasUserCancelled_ makes late callbacks harmless to the state, and
 * exportedTempURL_ names the temporary movie this object still has to delete. Everything that
 * reaches the exporter, analytics or the application goes through the functions in Services.
 */
#include "editor/video/VideoSaveCoordinator.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "Model/MirvokVideoPresetCore.h"
#include "analytics/LAnalytics.h"
#include "editor/video/VideoEditHostRules.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "video/VideoStoriesShare.h"

namespace mirvok {
namespace {

using Kind = VideoSaveCoordinator::ExportState::Kind;

void removeFile(const fnd::URL& url) {
  // The error_code overload does not throw for a missing or locked file, which matters because the
  // destructor calls this too. A failed removal is ignored.
  std::error_code ec;
  std::filesystem::remove(url.path(), ec);
}

// Expects a value already clamped to 0...1. Only the rendering band carries the number: 0.5 gives
// rendering with 0.5, while 0.75 and 0.85 both give the same almostThere state.
VideoSaveCoordinator::ExportState stateForProgress(float c) {
  if (c < 0.1f) return {Kind::preparing};
  if (c < 0.7f) return {Kind::rendering, double(c)};
  if (c < 0.9f) return {Kind::almostThere};
  return {Kind::finalizing};
}

}  // namespace

VideoSaveCoordinator::Services VideoSaveCoordinator::Services::app() {
  Services s;
  s.exportVideo = [](const fnd::URL& source, const FilterHolder& holder, double start, double end,
                     VideoExporter::Progress progress, VideoExporter::Completion completion) {
    return VideoExporter::exportVideo(source, holder, start, end, std::move(progress),
                                      std::move(completion));
  };
  s.shareToStories = [](const fnd::URL& movie) {
    // Any result other than `shared` counts as not handed over, and the coordinator then deletes
    // the movie itself.
    return shareToInstagramStories(movie) == StoriesShareResult::shared;
  };
  s.savePreset = [](const PresetParams& params, const std::string& name) {
    return MirvokVideoPresetCore::savePreset(params, name, "own");
  };
  s.logEvent = [](const std::string& event) { LAnalytics::shared()->logEvent(event); };
  s.logVideoExport = [](const PresetParams& params, const fnd::URL& movie,
                        const std::optional<std::string>& applied, double start, double end) {
    LAnalytics::shared()->logVideoExport(params, "edit_mode", movie, applied, start, end);
  };
  s.logVideoExportFailed = [](const VideoExporter::ExportError& error) {
    LAnalytics::shared()->logVideoExportFailed(VideoExporter::CasedError(error));
  };
  s.setIdleTimerDisabled = [](bool disabled) {
    ui::Application::shared().isIdleTimerDisabled = disabled;
  };
  s.openSettings = [] { ui::Application::shared().open("app-settings:"); };
  return s;
}

std::shared_ptr<VideoSaveCoordinator> VideoSaveCoordinator::make(Inputs inputs, Services services) {
  // The object has to be owned by a shared_ptr, because startExport() calls weak_from_this();
  // without such an owner the weak pointer would be empty and every callback would be dropped.
  return std::shared_ptr<VideoSaveCoordinator>(
      new VideoSaveCoordinator(std::move(inputs), std::move(services)));
}

VideoSaveCoordinator::VideoSaveCoordinator(Inputs inputs, Services services)
    : presetName(this, VideoEditHostRules::nextPresetName()),
      inputs_(std::move(inputs)),
      services_(std::move(services)) {}

VideoSaveCoordinator::~VideoSaveCoordinator() {
  // The completion may still arrive after this. It then finds its weak pointer expired and removes
  // the movie itself.
  if (exportTask_) exportTask_->cancel();
  if (exportedTempURL_) removeFile(*exportedTempURL_);
}

std::string VideoSaveCoordinator::primaryButtonTitle() const {
  return cameraRollOn() || storyOn() ? "SAVE & EXPORT" : "SAVE TO MIRVOK";
}

void VideoSaveCoordinator::performPrimaryAction() {
  // A second tap during an export does nothing; the pointer is cleared when the result arrives or
  // the user cancels.
  if (exportTask_) return;
  services_.logEvent("saveToMirvokVideo");
  if (!savePresetIfNeeded()) {
    // Returns without calling onFinish and without exporting, so the user can try again.
    if (onSaveFailed) onSaveFailed("Your edit could not be saved. Please try again.");
    return;
  }
  if (cameraRollOn() || storyOn()) return startExport();
  if (onSavedWithoutExport) onSavedWithoutExport();
  if (onFinish) onFinish();
}

bool VideoSaveCoordinator::savePresetIfNeeded() {
  // With a save-edit row the row saves the edit.
  if (inputs_.saveEdit || !presetOn()) return true;
  auto defaults = fnd::UserDefaults::standard();
  // With the counter at 4 the default name is "MIRVOK#5", and saving under it moves the counter to
  // 5. A name the user typed leaves it at 4.
  const int64_t n = defaults->integer("presetCounter");
  if (!services_.savePreset(inputs_.presetParams, presetName())) return false;
  // The counter moves only once the default-named preset exists.
  if (presetName() == "MIRVOK#" + std::to_string(n + 1)) defaults->set("presetCounter", n + 1);
  fnd::NotificationCenter::defaultCenter().post("loadVideoPresetCV");
  return true;
}

void VideoSaveCoordinator::startExport() {
  if (onExportWillStart) onExportWillStart();
  // A movie left from an earlier run goes first, since exportedTempURL_ can remember only one.
  deleteExportedMovie();
  wasUserCancelled_ = false;
  currentProgress = 0.0;
  // Has to leave idle before the export begins, because updateProgress() ignores reports while the
  // state is idle.
  exportState = ExportState{Kind::preparing};
  setIdleTimerDisabled(true);
  // The callbacks hold the coordinator weakly, so a running export does not keep it alive.
  std::weak_ptr<VideoSaveCoordinator> weak = weak_from_this();
  exportTask_ = services_.exportVideo(
      inputs_.sourceURL, *inputs_.holder, inputs_.trimStart, inputs_.trimEnd,
      [weak](float p) {
        if (auto s = weak.lock()) s->updateProgress(p);
      },
      [weak, url = inputs_.sourceURL](const VideoExporter::Result& result) {
        if (auto s = weak.lock()) return s->handleExportResult(result);
        // The sheet went away: nothing counts and no movie stays behind.
        if (const auto* movie = std::get_if<fnd::URL>(&result)) removeFile(*movie);
      });
}

void VideoSaveCoordinator::retry() {
  if (exportState().needsLibraryAccess) {
    if (services_.openSettings) services_.openSettings();
    // Ends the sheet as well, since cancelExport() calls onFinish; the export is not started again
    // from here.
    return cancelExport();
  }
  exportState = ExportState::idle();
  startExport();
}

void VideoSaveCoordinator::updateProgress(float p) {
  // Reports that arrive after a cancel or an error must not bring the progress display back.
  if (wasUserCancelled_ || exportState().isIdle() || exportState().kind == Kind::error) return;
  // NaN is tested first because every comparison with it is false, so it would otherwise pass
  // through unclamped. It counts as 1; -0.2 becomes 0 and 1.3 becomes 1.
  const float c = std::isnan(p) ? 1.0f : p < 0 ? 0.0f : p >= 1 ? 1.0f : p;
  currentProgress = double(c);
  const ExportState next = stateForProgress(c);
  if (!(next == exportState())) exportState = next;
}

void VideoSaveCoordinator::handleExportResult(const VideoExporter::Result& result) {
  if (wasUserCancelled_) {
    if (const auto* movie = std::get_if<fnd::URL>(&result)) removeFile(*movie);
    // The callback is taken out of the member before it runs, so it cannot run twice.
    if (auto ended = std::exchange(cancelEnded_, {})) ended();
    return;
  }
  setIdleTimerDisabled(false);
  // Cleared before the outcome is handled, so that a retry or a new primary action is possible
  // from the error state.
  exportTask_.reset();
  // The export's frames and encoder state, freed as its task ends, go back to the system.
  fnd::returnFreedMemory(1);
  if (const auto* error = std::get_if<VideoExporter::ExportError>(&result)) {
    // A cancellation the user did not ask for here closes the sheet without an error message or a
    // failure log.
    if (std::holds_alternative<VideoExporter::Cancelled>(*error)) {
      if (onFinish) onFinish();
      return;
    }
    services_.logVideoExportFailed(*error);
    if (std::holds_alternative<VideoExporter::DiskFull>(*error))
      exportState = ExportState::error(kOutOfStorage);
    else if (std::holds_alternative<VideoExporter::PhotosAuthDenied>(*error))
      exportState = ExportState::error(kNoLibraryAccess, true);
    else
      exportState = ExportState::error(kSomethingWentWrong);
    return;
  }
  const fnd::URL movie = std::get<fnd::URL>(result);
  exportedTempURL_ = movie;
  auto defaults = fnd::UserDefaults::standard();
  defaults->set("exportCounter", defaults->integer("exportCounter") + 1);
  // Logged while the movie is still in place, before it is handed over or deleted below.
  services_.logVideoExport(inputs_.presetParams, movie, inputs_.lastAppliedPresetName,
                           inputs_.trimStart, inputs_.trimEnd);
  if (cameraRollOn()) services_.logEvent("exportToCameraRollVideo");
  // The library holds its own copy; the Stories item, when it takes the movie, owns it.
  bool handedOver = false;
  if (storyOn()) {
    services_.logEvent("exportToStoryVideo");
    handedOver = services_.shareToStories(movie);
  }
  if (handedOver)
    exportedTempURL_.reset();
  else
    deleteExportedMovie();
  if (onExportSucceeded) onExportSucceeded();
  if (onFinish) onFinish();
}

void VideoSaveCoordinator::cancelExport(std::function<void()> ended) {
  // Raised before the task is cancelled; updateProgress() and handleExportResult() test it, and it
  // stays up until the next startExport().
  wasUserCancelled_ = true;
  if (exportTask_) {
    exportTask_->cancel();
    // With a task running, `ended` waits until the cancelled export reports its result; with none
    // it runs at once.
    cancelEnded_ = std::move(ended);
  } else if (ended) {
    ended();
  }
  exportTask_.reset();
  deleteExportedMovie();
  exportState = ExportState::idle();
  setIdleTimerDisabled(false);
  if (onFinish) onFinish();
}

bool VideoSaveCoordinator::isLargeSourceFile() {
  if (!isLargeSourceFile_) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(inputs_.sourceURL.path(), ec);
    // A file whose size cannot be read counts as not large, and so does one of exactly
    // kLargeSourceBytes. The answer is kept, so the disk is asked only once.
    isLargeSourceFile_ = !ec && int64_t(size) > kLargeSourceBytes;
  }
  return *isLargeSourceFile_;
}

void VideoSaveCoordinator::setIdleTimerDisabled(bool disabled) {
  if (services_.setIdleTimerDisabled) services_.setIdleTimerDisabled(disabled);
}

void VideoSaveCoordinator::deleteExportedMovie() {
  if (!exportedTempURL_) return;
  removeFile(*exportedTempURL_);
  // Forgetting the URL keeps the destructor from removing the same path again.
  exportedTempURL_.reset();
}

std::string exportStatusText(const VideoSaveCoordinator::ExportState& state) {
  switch (state.kind) {
    case Kind::idle:
      return "";
    case Kind::preparing:
      return "PREPARING YOUR VIDEO...";
    case Kind::rendering:
      return "RENDERING YOUR VIDEO...";
    case Kind::almostThere:
      return "ALMOST THERE\u2026";
    case Kind::finalizing:
      return "FINALIZING YOUR VIDEO...";
    case Kind::error:
      return state.message;
  }
  return "";
}

std::string exportPercentText(double progress) {
  // Rounds to the nearest whole percent, so 0.696 reads "70%" and 0.996 already reads "100%".
  return std::to_string(int64_t(std::round(progress * 100))) + "%";
}

}  // namespace mirvok
