/*
 * Backs the gallery's video services with the shared video document store, the thumbnail renderer,
 * the quick preview and the exporter. The service object keeps no state of its own, so what lasts
 * between calls lives in the records and the store. The roads that change a video's edit load a
 * record into a fresh VideoEditState, alter it and pass it to saveState; the parameters it returns
 * can then go to renderEditedThumbnail. Running previews and exports are handed out as thin
 * wrappers that keep the underlying object alive and forward stop or cancel to it.
 */
#include "video/VideoHomeServices.h"

#include "Model/CropperState.h"
#include "Model/KivImage.h"
#include "Model/LightweightPreset.h"
#include "Model/MirvokVideo.h"
#include "analytics/LAnalytics.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/foundation/Logger.h"
#include "render/photo/KivEditor.h"
#include "render/video/VideoEditState.h"
#include "video/MirvokVideoCore.h"
#include "video/MirvokVideoThumbnailRenderer.h"
#include "video/VideoEditMapping.h"
#include "video/VideoEditTransfer.h"
#include "video/VideoExporter.h"
#include "video/VideoQuickPreview.h"

namespace mirvok {
namespace {

// The gallery's extra metadata entries: texts, numbers and data as they are, dates in their
// stored form; a number under "creationDate" is a date.
VideoMetadata galleryMetadata(const cg::PropertyDictionary& entries) {
  // Entries that are not text, data, a number or a one-entry date dictionary are dropped here.
  VideoMetadata out = metadataFromStored(entries);
  // The general conversion leaves a plain number as a double, so this key is looked up again in
  // the raw entries. A value of 86400 first comes out as the number 86400 and is then replaced by
  // the date one day after the reference date. A boolean is left as the first pass made it.
  if (auto it = entries.find("creationDate"); it != entries.end())
    if (auto seconds = it->second.number(); seconds && !it->second.isBool())
      out["creationDate"] = fnd::Date(*seconds);
  return out;
}

class PlayingPreview final : public HomeVideoQuickPreview {
 public:
  // The wrapper shares ownership, so the preview lives at least as long as the handle the gallery
  // holds.
  explicit PlayingPreview(std::shared_ptr<VideoQuickPreview> preview) : preview_(std::move(preview)) {}
  std::shared_ptr<ui::View> makeLayerView(const cg::Rect& frame,
                                          std::function<void()> onReady) override {
    auto view = VideoQuickPreviewLayerView::make(frame);
    // Set before the player is attached, so a readiness signal raised by attaching it already
    // finds its callback.
    view->onReady = std::move(onReady);
    view->setPlayer(preview_->player());
    return view;
  }
  void stop() override { preview_->stop(); }

 private:
  std::shared_ptr<VideoQuickPreview> preview_;
};

class RunningExport final : public HomeVideoServices::ExportTask {
 public:
  explicit RunningExport(std::shared_ptr<VideoExporter::Task> task) : task_(std::move(task)) {}
  void cancel() override { task_->cancel(); }

 private:
  std::shared_ptr<VideoExporter::Task> task_;
};

// The state's edit saved into the record; its parameters for the new thumbnail.
PresetParams saveState(const VideoEditState& state, MirvokVideo& video) {
  // The mapping must run before the store's save, which would otherwise persist the record without
  // the new edit. The parameters come from the state in memory, not from reading the record back.
  VideoEditMapping::save(state, video);
  MirvokVideoCore::shared()->save(video);
  return VideoEditMapping::makePresetParams(state);
}

class VideoDocumentServices final : public HomeVideoServices {
 public:
  std::vector<VideoRef> fetchAll() override { return store().fetchAll(); }
  int64_t count() override { return store().count(); }
  std::filesystem::path videosDirectoryURL() override { return MirvokVideoCore::videosDirectoryURL(); }
  std::optional<std::filesystem::path> thumbnailURL(const MirvokVideo& video) override {
    return MirvokVideoCore::thumbnailURL(video);
  }
  void saveThumbnailMetadata() override { store().saveThumbnailMetadata(); }
  std::optional<ImportedFileFolder> prepareImportedFileFolder() override {
    auto folder = store().prepareImportedFileFolder();
    if (!folder) return std::nullopt;
    return ImportedFileFolder{folder->first, folder->second};
  }
  void applyMediaInfo(const av::AssetRef& asset, MirvokVideo& video) override {
    // The asset is dereferenced here, so callers must pass one that is not null.
    store().applyMediaInfo(*asset, video, std::nullopt);
  }
  VideoRef createFromPhotos(const std::string& localIdentifier, const av::AssetRef& asset,
                            const cg::PropertyDictionary& metadata) override {
    return store().createFromPhotos(localIdentifier, *asset, galleryMetadata(metadata));
  }
  bool deleteVideo(const VideoRef& video) override {
    return store().deleteVideo(video);
  }
  void resolvePlayableURL(const VideoRef& video, URLCompletion completion) override {
    // The store answers with a URL and the gallery expects a path; a video that cannot be resolved
    // reaches the completion as an empty optional.
    store().resolvePlayableURL(video, [completion](std::optional<fnd::URL> url) {
      completion(url ? std::optional<std::filesystem::path>(url->path()) : std::nullopt);
    });
  }
  void renderThumbnail(std::shared_ptr<av::AssetImageGenerator> generator, av::Time time,
                       const std::filesystem::path& folder, URLCompletion completion) override {
    // The block holds the generator by shared pointer and copies the folder, because the caller's
    // reference may be gone by the time the queue runs it.
    MirvokVideoThumbnailRenderer::queue()->async([generator, time, folder, completion] {
      MirvokVideoThumbnailRenderer::render(*generator, time, folder, completion);
    });
  }
  void extractFirstFrame(const std::filesystem::path& url,
                         std::function<void(std::optional<ci::Image>)> completion) override {
    MirvokVideoThumbnailRenderer::extractFirstFrame(fnd::URL::fileURL(url), std::move(completion));
  }
  std::optional<cg::Rect> decodedCropBox(const MirvokVideo& video) override {
    const auto bytes = video.cropperState();
    // No stored cropper state and bytes that do not decode both give an empty result, so callers
    // cannot tell the two apart.
    if (!bytes) return std::nullopt;
    const auto crop = CropperState::decode(*bytes);
    return crop ? std::optional<cg::Rect>(crop->cropBoxFrame) : std::nullopt;
  }
  void playQuickPreview(const VideoRef& video,
                        std::function<void(std::shared_ptr<HomeVideoQuickPreview>)> completion) override {
    VideoQuickPreview::play(video, [completion](std::shared_ptr<VideoQuickPreview> preview) {
      // A preview that could not be started is passed on as null, so the completion must check
      // before using it.
      completion(preview ? std::make_shared<PlayingPreview>(preview) : nullptr);
    });
  }

  std::shared_ptr<ExportTask> exportVideo(const VideoRef& video, const std::filesystem::path& source,
                                          std::function<void(float)> progress,
                                          ExportCompletion completion) override {
    VideoEditState state;
    // The edit is read from the record at the moment of the call; the exporter works from the
    // holder built here, and params serves the analytics only.
    VideoEditMapping::load(state, *video);
    const auto holder = VideoQuickPreview::makeQuickPreviewHolder(state, *video);
    const PresetParams params = VideoEditMapping::makePresetParams(state);
    const double start = video->trimStart();
    // A trim end that is not after the start counts as unset, and the export runs to the end of
    // the video. Start 2 and end 7 export 2 to 7; start 0 and end 0 of a 30 second video export 0
    // to 30.
    const double end = start < video->trimEnd() ? video->trimEnd() : video->videoDurationSeconds();
    auto task = VideoExporter::exportVideo(
        fnd::URL::fileURL(source), *holder, start, end, std::move(progress),
        [params, start, end, completion](const VideoExporter::Result& result) {
          if (const auto* movie = std::get_if<fnd::URL>(&result)) {
            // Logging comes before the removal below, so the movie file is still on disk when its
            // URL is handed over.
            LAnalytics::shared()->logVideoExport(params, "home", *movie, std::nullopt, start, end);
            LAnalytics::shared()->logEvent("exportToCameraRollVideo");
            LAnalytics::shared()->logFirstExport();
            // The error code overload keeps a failed removal from throwing; the export still
            // counts as saved.
            std::error_code ec;
            std::filesystem::remove(movie->path(), ec);  // the library holds its own copy
            return completion(ExportOutcome::saved, "");
          }
          const auto& error = std::get<VideoExporter::ExportError>(result);
          const std::string text = VideoExporter::describe(error);
          // Cancelling returns before the failure is logged, so a user's cancel does not show up
          // as a failed export. The description still goes to the completion.
          if (std::holds_alternative<VideoExporter::Cancelled>(error))
            return completion(ExportOutcome::cancelled, text);
          LAnalytics::shared()->logVideoExportFailed(VideoExporter::CasedError(error));
          completion(std::holds_alternative<VideoExporter::DiskFull>(error) ? ExportOutcome::diskFull
                                                                            : ExportOutcome::failed,
                     text);
        });
    // A null handle means the exporter gave no task, so there is nothing to cancel.
    return task ? std::make_shared<RunningExport>(task) : nullptr;
  }
  std::optional<PresetParams> pasteVideoEdit(const VideoRef& target, const MirvokVideo& from) override {
    // The target's own trim, duration and crop are read first, because the state is loaded from
    // the other video and saveState writes the whole of it into the target. Pasting from a 10
    // second video trimmed 1 to 4 onto a 30 second one trimmed 2 to 7 leaves 2, 7 and 30.
    const double trimStart = target->trimStart(), trimEnd = target->trimEnd();
    const double duration = target->videoDurationSeconds();
    std::optional<CropperState> crop;
    if (const auto bytes = target->cropperState()) crop = CropperState::decode(*bytes);
    VideoEditState state;
    VideoEditMapping::load(state, from);
    state.trimStart = trimStart;
    state.trimEnd = trimEnd;
    state.videoDuration = duration;
    // Assigned even when empty, so a target without a decodable crop does not pick up the source's
    // crop.
    state.cropperState = crop;
    return saveState(state, *target);
  }
  std::optional<PresetParams> pastePhotoEdit(const VideoRef& target, const KivImage& from) override {
    VideoEditState state;
    // Starting from the target's own edit keeps whatever the transfer does not touch.
    VideoEditMapping::load(state, *target);
    VideoEditTransfer::apply(state, from);
    return saveState(state, *target);
  }
  std::optional<PresetParams> applyPreset(const VideoRef& target, const LightweightPreset& preset) override {
    VideoEditState state;
    VideoEditMapping::load(state, *target);
    state.apply(preset);
    return saveState(state, *target);
  }
  void pasteVideoEditIntoPhoto(const std::shared_ptr<KivEditor>& editor, const MirvokVideo& from,
                               std::function<void(bool)> completion) override {
    // The completion is called with true once the transfer reports that it is done; this road
    // never passes false.
    VideoEditTransfer::applyVideoEdit(editor, from, [completion] { completion(true); });
  }
  void renderEditedThumbnail(const VideoRef& video, const std::filesystem::path& source,
                             const PresetParams& params, std::function<void(bool)> completion) override {
    const auto folder = MirvokVideoCore::folderURL(*video);
    // Without a folder the completion runs at once, before this call returns, and nothing is
    // queued.
    if (!folder) return completion(false);
    std::optional<VideoCrop> crop;
    if (const auto bytes = video->cropperState())
      if (const auto state = CropperState::decode(*bytes)) crop = VideoCrop::from(*state);
    // Taken from the video's natural size, not from the frame, which the generator may scale down.
    // A 1920 by 1080 video gives 1920 here, while its frame is at most 1280 wide.
    const double longSide =
        double(std::max(video->naturalWidthPx(), video->naturalHeightPx()));
    auto generator = av::AssetImageGenerator::make(av::Asset::make(fnd::URL::fileURL(source)));
    generator->setAppliesPreferredTrackTransform(true);
    // With no tolerance before and one second after, the frame never comes from footage trimmed
    // off the start: a trim start of 2 allows frames from 2 to 3 seconds.
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::withSeconds(1, 600));
    generator->setMaximumSize({1280, 1280});
    const av::Time time = av::Time::withSeconds(video->trimStart(), 600);
    MirvokVideoThumbnailRenderer::queue()->async(
        [generator, time, crop, params, longSide, folder = *folder, video, completion] {
          MirvokVideoThumbnailRenderer::renderEdited(
              *generator, time, crop, params, longSide, folder,
              [video, completion](std::optional<std::filesystem::path> written) {
                // The record changes only when a file was written, so after a failure the earlier
                // name and date stay. The save comes before the completion, which can therefore
                // read the updated record.
                if (written) {
                  video->setThumbnailFileName(std::string("thumb.jpg"));
                  video->setThumbnailUpdatedAt(fnd::Date::now());
                  MirvokVideoCore::shared()->save(*video);
                }
                completion(written.has_value());
              });
        });
  }
  VideoRef duplicate(const VideoRef& video) override { return store().duplicate(video); }
  PresetParams sharedEditParams(const MirvokVideo& video) override {
    // Same load and conversion as the edit roads, but nothing is saved.
    VideoEditState state;
    VideoEditMapping::load(state, video);
    return VideoEditMapping::makePresetParams(state);
  }

 private:
  static MirvokVideoCore& store() { return *MirvokVideoCore::shared(); }
};

}  // namespace

std::shared_ptr<HomeVideoServices> makeVideoHomeServices() {
  return std::make_shared<VideoDocumentServices>();
}

void installVideoHomeServices() { HomeVideoServices::install(makeVideoHomeServices()); }

}  // namespace mirvok
