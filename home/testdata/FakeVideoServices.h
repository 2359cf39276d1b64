/*
 * Does no media work: answers come from public fields the test sets beforehand, and callbacks are
 * either run inside the call or stored for the test to run later. Source lookup and first frame
 * answer at once, previews and exports wait for the test, and edited thumbnails do either.
 * Fetching, counting, duplicating and deleting share one list, so a change made by one shows in
 * the others.
 */
#pragma once

// The gallery's video services as tests drive them: the videos listed, quick previews held
// until the test answers them, and the batch actions' calls recorded.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/MirvokVideo.h"
#include "home/HomeVideoServices.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/UUID.h"
#include "platform/uikit/View.h"

namespace mirvok::test {

// Becoming ready is up to the test: it calls `ready` when the code under test should see the first
// frame appear, and reads `stops` to learn how often the preview was stopped.
class FakePreview : public HomeVideoQuickPreview {
 public:
  std::shared_ptr<ui::View> makeLayerView(const cg::Rect& frame, std::function<void()> onReady) override {
    ready = std::move(onReady);
    view = ui::View::make(frame);
    return view;
  }
  void stop() override { ++stops; }
  int stops = 0;
  std::function<void()> ready;
  std::shared_ptr<ui::View> view;
};

class FakeVideos : public HomeVideoServices {
 public:
  // Holds the callbacks of one export so that the test can report progress and finish it.
  // Cancelling only sets the flag; the completion is not called by it.
  struct FakeExport : ExportTask {
    void cancel() override { cancelled = true; }
    bool cancelled = false;
    std::function<void(float)> progress;
    ExportCompletion completion;
    VideoRef video;
  };

  std::vector<VideoRef> list;
  std::vector<std::function<void(std::shared_ptr<HomeVideoQuickPreview>)>> previews;
  // Videos whose source is on disk here; others have none.
  std::map<std::string, std::filesystem::path> sources;
  std::vector<std::shared_ptr<FakeExport>> exports;
  // Calls are appended in the order they happen; importing media information and deleting add
  // "media info" and "delete" too.
  std::vector<std::string> calls;  // "paste video", "paste photo", "preset", "thumbnail"
  std::vector<std::function<void(bool)>> thumbnails;  // answered by the test
  // When false, the completions of edited thumbnails collect in `thumbnails`, which lets a test
  // look at the state while a render is still under way.
  bool answerThumbnails = true;
  // Runs at the start of a deletion, while the video is still in the list.
  std::function<void()> onDelete;

  // What DUPLICATE answers for a video (none: the copy fails); the copy is listed first.
  std::function<VideoRef(const VideoRef&)> makeCopy;
  VideoRef duplicate(const VideoRef& video) override {
    auto copy = makeCopy ? makeCopy(video) : nullptr;
    // Only a successful copy enters the list; a null one is returned as the failure and leaves the
    // list as it was.
    if (copy) list.insert(list.begin(), copy);
    return copy;
  }

  std::vector<VideoRef> fetchAll() override { return list; }
  int64_t count() override { return int64_t(list.size()); }
  std::filesystem::path videosDirectoryURL() override { return fnd::Container::documents() / "videos"; }
  std::optional<std::filesystem::path> thumbnail;  // every video's thumbnail file
  std::optional<std::filesystem::path> thumbnailURL(const MirvokVideo&) override { return thumbnail; }
  void saveThumbnailMetadata() override {}
  // With `importsFiles`, a picked file gets a folder under videos/ and media information.
  bool importsFiles = false;
  // Without `importsFiles` the import fails at this first step. With it, the folder is really
  // created, under a fresh UUID so that several imports do not collide.
  std::optional<ImportedFileFolder> prepareImportedFileFolder() override {
    if (!importsFiles) return {};
    const std::string name = fnd::UUID().uuidString();
    const auto url = videosDirectoryURL() / name;
    std::filesystem::create_directories(url);
    return ImportedFileFolder{name, url};
  }
  // Ignores the asset and gives a fixed duration of 3 seconds, so tests can expect that value.
  void applyMediaInfo(const av::AssetRef&, MirvokVideo& video) override {
    calls.push_back("media info");
    video.setVideoDurationSeconds(3);
  }
  VideoRef createFromPhotos(const std::string&, const av::AssetRef&, const cg::PropertyDictionary&) override {
    return nullptr;
  }
  bool deleteVideo(const VideoRef& video) override {
    if (onDelete) onDelete();
    std::erase(list, video);
    calls.push_back("delete");
    return true;
  }
  // Sources are keyed by the video's id string. A video without an id, or one whose id has no
  // entry, gets none, and the completion has run before this returns.
  void resolvePlayableURL(const VideoRef& video, URLCompletion c) override {
    const auto id = video->id();
    auto it = id ? sources.find(id->uuidString()) : sources.end();
    c(it == sources.end() ? std::nullopt : std::optional(it->second));
  }
  // Reports failure at once; tests that need a thumbnail file set `thumbnail` instead.
  void renderThumbnail(std::shared_ptr<av::AssetImageGenerator>, av::Time, const std::filesystem::path&,
                       URLCompletion c) override {
    c(std::nullopt);
  }
  void extractFirstFrame(const std::filesystem::path&, std::function<void(std::optional<ci::Image>)> c) override {
    c(firstFrame);
  }
  std::optional<ci::Image> firstFrame;  // every video's first frame
  std::optional<cg::Rect> decodedCropBox(const MirvokVideo&) override { return {}; }
  // One callback is kept for each request, in order, so a test can answer late, out of order or
  // with null.
  void playQuickPreview(const VideoRef&, std::function<void(std::shared_ptr<HomeVideoQuickPreview>)> c) override {
    previews.push_back(std::move(c));
  }

  std::shared_ptr<ExportTask> exportVideo(const VideoRef& video, const std::filesystem::path&,
                                          std::function<void(float)> progress,
                                          ExportCompletion completion) override {
    auto task = std::make_shared<FakeExport>();
    task->progress = std::move(progress);
    task->completion = std::move(completion);
    task->video = video;
    // The list and the caller share the same task, so a cancel by the caller is visible to the
    // test through `exports`.
    exports.push_back(task);
    return task;
  }
  // Pasting and presets succeed with default parameters; what a test can check is the recorded
  // call.
  std::optional<PresetParams> pasteVideoEdit(const VideoRef&, const MirvokVideo&) override {
    calls.push_back("paste video");
    return PresetParams{};
  }
  std::optional<PresetParams> pastePhotoEdit(const VideoRef&, const KivImage&) override {
    calls.push_back("paste photo");
    return PresetParams{};
  }
  std::optional<PresetParams> applyPreset(const VideoRef&, const LightweightPreset&) override {
    calls.push_back("preset");
    return PresetParams{};
  }
  void renderEditedThumbnail(const VideoRef&, const std::filesystem::path&, const PresetParams&,
                             std::function<void(bool)> completion) override {
    calls.push_back("thumbnail");
    // The completion runs inside this call, so the caller has to cope with an answer that arrives
    // before the call returns.
    if (answerThumbnails) completion(true);
    else thumbnails.push_back(std::move(completion));
  }
  PresetParams sharedEditParams(const MirvokVideo&) override { return PresetParams{}; }
};

}  // namespace mirvok::test
