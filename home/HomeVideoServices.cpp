#include "home/HomeVideoServices.h"

#include <mutex>

#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

// No video documents: the gallery lists no videos and a picked video is not imported.
class NoVideoServices final : public HomeVideoServices {
 public:
  std::vector<VideoRef> fetchAll() override { return {}; }
  int64_t count() override { return 0; }
  std::filesystem::path videosDirectoryURL() override {
    // Only the path is built here; the folder is not created.
    return fnd::Container::documents() / "videos";
  }
  std::optional<std::filesystem::path> thumbnailURL(const MirvokVideo&) override { return {}; }
  void saveThumbnailMetadata() override {}
  std::optional<ImportedFileFolder> prepareImportedFileFolder() override {
    fnd::print("Video documents are not available: the video is not imported.");
    return std::nullopt;
  }
  void applyMediaInfo(const av::AssetRef&, MirvokVideo&) override {}
  VideoRef createFromPhotos(const std::string&, const av::AssetRef&,
                            const cg::PropertyDictionary&) override {
    return nullptr;
  }
  bool deleteVideo(const VideoRef&) override { return false; }
  void resolvePlayableURL(const VideoRef&, URLCompletion completion) override {
    // The completion is captured by value because the parameter is gone by the time the main queue
    // runs the block.
    fnd::DispatchQueue::main()->async([completion] { completion(std::nullopt); });
  }
  void renderThumbnail(std::shared_ptr<av::AssetImageGenerator>, av::Time,
                       const std::filesystem::path&, URLCompletion completion) override {
    fnd::DispatchQueue::main()->async([completion] { completion(std::nullopt); });
  }
  void extractFirstFrame(const std::filesystem::path&,
                         std::function<void(std::optional<ci::Image>)> completion) override {
    fnd::DispatchQueue::main()->async([completion] { completion(std::nullopt); });
  }
  std::optional<cg::Rect> decodedCropBox(const MirvokVideo&) override { return std::nullopt; }
  void playQuickPreview(
      const VideoRef&,
      std::function<void(std::shared_ptr<HomeVideoQuickPreview>)> completion) override {
    fnd::DispatchQueue::main()->async([completion] { completion(nullptr); });
  }
};

// Guards current; hold it for every read or write of the pointer.
std::mutex installMutex;
std::shared_ptr<HomeVideoServices> current;

}  // namespace

// Must not lock installMutex: installed calls this while holding it, and std::mutex is not
// recursive.
std::shared_ptr<HomeVideoServices> HomeVideoServices::makeDefault() {
  return std::make_shared<NoVideoServices>();
}

void HomeVideoServices::install(std::shared_ptr<HomeVideoServices> services) {
  std::lock_guard lock(installMutex);
  current = std::move(services);
}

// Returns its own reference, so services fetched earlier stay alive after another install. Such a
// caller keeps talking to the old object until it asks again.
std::shared_ptr<HomeVideoServices> HomeVideoServices::installed() {
  std::lock_guard lock(installMutex);
  if (!current) current = makeDefault();
  return current;
}

}  // namespace mirvok

namespace mirvok {

// The returned task is null, so callers must check it before cancelling. The progress callback is
// not called; the outcome arrives through the completion alone, which must not be empty, since
// calling an empty std::function throws.
std::shared_ptr<HomeVideoServices::ExportTask> HomeVideoServices::exportVideo(
    const VideoRef&, const std::filesystem::path&, std::function<void(float)>,
    ExportCompletion completion) {
  fnd::DispatchQueue::main()->async(
      [completion] { completion(ExportOutcome::failed, "videos cannot be exported yet"); });
  return nullptr;
}

std::optional<PresetParams> HomeVideoServices::pasteVideoEdit(const VideoRef&, const MirvokVideo&) {
  return std::nullopt;
}

std::optional<PresetParams> HomeVideoServices::pastePhotoEdit(const VideoRef&, const KivImage&) {
  return std::nullopt;
}

std::optional<PresetParams> HomeVideoServices::applyPreset(const VideoRef&, const LightweightPreset&) {
  return std::nullopt;
}

void HomeVideoServices::pasteVideoEditIntoPhoto(const std::shared_ptr<KivEditor>&, const MirvokVideo&,
                                                std::function<void(bool)> completion) {
  fnd::DispatchQueue::main()->async([completion] { completion(false); });
}

void HomeVideoServices::renderEditedThumbnail(const VideoRef&, const std::filesystem::path&,
                                              const PresetParams&, std::function<void(bool)> completion) {
  fnd::DispatchQueue::main()->async([completion] { completion(false); });
}

HomeVideoServices::VideoRef HomeVideoServices::duplicate(const VideoRef&) { return nullptr; }

// A default-constructed value, so the caller cannot tell from it whether an edit is stored.
PresetParams HomeVideoServices::sharedEditParams(const MirvokVideo&) { return PresetParams{}; }

}  // namespace mirvok
