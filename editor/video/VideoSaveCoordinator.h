#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Model/PresetParams.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/URL.h"
#include "video/VideoExporter.h"

namespace mirvok {

class FilterHolder;
class SaveEditRowModel;

// The save sheet's model: the export toggles and the older preset row, the export it starts,
// follows, retries and cancels, and what a finished export counts. The exported movie is a
// temporary file that never outlives the sheet: deleted after the library save, handed to the
// Stories item, or deleted on cancel, before a retry and with the coordinator. Main thread.
class VideoSaveCoordinator final : public sui::ObservableObject,
                                   public std::enable_shared_from_this<VideoSaveCoordinator> {
 public:
  struct ExportState {
    enum class Kind { idle, preparing, rendering, almostThere, finalizing, error };
    Kind kind = Kind::idle;
    double progress = 0;              // rendering only
    std::string message;              // error only
    bool needsLibraryAccess = false;  // error only: the retry opens Settings instead

    static ExportState idle() { return {}; }
    static ExportState error(std::string message, bool needsLibraryAccess = false) {
      return {Kind::error, 0, std::move(message), needsLibraryAccess};
    }
    bool isIdle() const { return kind == Kind::idle; }
    bool operator==(const ExportState&) const = default;
  };

  static constexpr const char* kOutOfStorage =
      "YOUR DISK IS FULL.\nFREE UP SOME SPACE AND TRY AGAIN.";
  static constexpr const char* kSomethingWentWrong = "SOMETHING WENT WRONG!";
  static constexpr const char* kNoLibraryAccess =
      "MIRVOK CAN'T SAVE TO PHOTOS.\nALLOW ACCESS IN SETTINGS AND TRY AGAIN.";
  static constexpr int64_t kLargeSourceBytes = 100 * 1024 * 1024;

  // The exporter, the stores and the loggers the coordinator reaches; the app's by default.
  struct Services {
    using ExportVideo = std::function<std::shared_ptr<VideoExporter::Task>(
        const fnd::URL& source, const FilterHolder& holder, double trimStart, double trimEnd,
        VideoExporter::Progress progress, VideoExporter::Completion completion)>;
    ExportVideo exportVideo;
    // True when the pasteboard took the movie over.
    std::function<bool(const fnd::URL& movie)> shareToStories;
    std::function<std::optional<cd::ManagedObjectID>(const PresetParams&, const std::string& name)>
        savePreset;
    std::function<void(const std::string& event)> logEvent;
    std::function<void(const PresetParams&, const fnd::URL& movie,
                       const std::optional<std::string>& appliedEditName, double trimStart,
                       double trimEnd)>
        logVideoExport;
    std::function<void(const VideoExporter::ExportError& error)> logVideoExportFailed;
    std::function<void(bool disabled)> setIdleTimerDisabled;
    std::function<void()> openSettings;

    static Services app();
  };

  struct Inputs {
    fnd::URL sourceURL;
    std::shared_ptr<FilterHolder> holder;
    double trimStart = 0;
    double trimEnd = 0;
    PresetParams presetParams;
    std::optional<std::string> lastAppliedPresetName;
    // The save-edit row that saves the edit into collections; without one, the preset switch.
    std::shared_ptr<SaveEditRowModel> saveEdit;
  };

  static std::shared_ptr<VideoSaveCoordinator> make(Inputs inputs, Services services = Services::app());
  ~VideoSaveCoordinator() override;

  sui::Published<bool> cameraRollOn{this, true};
  sui::Published<bool> storyOn{this, false};
  sui::Published<bool> presetOn{this, false};
  sui::Published<std::string> presetName;
  sui::Published<ExportState> exportState{this, ExportState::idle()};
  sui::Published<double> currentProgress{this, 0};

  std::function<void()> onFinish, onExportSucceeded, onExportWillStart, onSavedWithoutExport;
  // A preset or edit that could not be saved; the sheet stays and tells the user.
  std::function<void(const std::string& message)> onSaveFailed;

  // "SAVE & EXPORT" with an export toggle on, else "SAVE TO MIRVOK".
  std::string primaryButtonTitle() const;
  void performPrimaryAction();
  // False when the older preset row asked for a preset that could not be saved.
  [[nodiscard]] bool savePresetIfNeeded();
  void startExport();
  // The error state's button: a new export, or Settings when the library is closed to us.
  void retry();
  void updateProgress(float progress);
  void handleExportResult(const VideoExporter::Result& result);
  // `ended`, when given, runs on the main queue once the cancelled export has stopped and its
  // file is gone (at once when none ran); not when the coordinator goes first.
  void cancelExport(std::function<void()> ended = {});
  bool isLargeSourceFile();

  const Inputs& inputs() const { return inputs_; }
  bool hasRunningExport() const { return exportTask_ != nullptr; }
  const std::optional<fnd::URL>& exportedMovie() const { return exportedTempURL_; }

 private:
  VideoSaveCoordinator(Inputs inputs, Services services);
  void setIdleTimerDisabled(bool disabled);
  void deleteExportedMovie();

  Inputs inputs_;
  Services services_;
  std::shared_ptr<VideoExporter::Task> exportTask_;
  bool wasUserCancelled_ = false;
  std::function<void()> cancelEnded_;
  std::optional<fnd::URL> exportedTempURL_;
  std::optional<bool> isLargeSourceFile_;
};

// The export state's status line.
std::string exportStatusText(const VideoSaveCoordinator::ExportState& state);
// The percentage of a progress fraction, rounded half away from zero, with "%".
std::string exportPercentText(double progress);

}  // namespace mirvok
