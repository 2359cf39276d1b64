#include "video/VideoHomeServices.h"

#include "Model/CropperState.h"
#include "Model/MirvokVideo.h"
#include "video/MirvokVideoCore.h"
#include "video/MirvokVideoThumbnailRenderer.h"
#include "video/VideoQuickPreview.h"

namespace mirvok {
namespace {

// The gallery's extra metadata entries: texts, numbers and data as they are, dates in their
// stored form; a number under "creationDate" is a date.
VideoMetadata galleryMetadata(const cg::PropertyDictionary& entries) {
  VideoMetadata out = metadataFromStored(entries);
  if (auto it = entries.find("creationDate"); it != entries.end())
    if (auto seconds = it->second.number(); seconds && !it->second.isBool())
      out["creationDate"] = fnd::Date(*seconds);
  return out;
}

class PlayingPreview final : public HomeVideoQuickPreview {
 public:
  explicit PlayingPreview(std::shared_ptr<VideoQuickPreview> preview) : preview_(std::move(preview)) {}
  std::shared_ptr<ui::View> makeLayerView(const cg::Rect& frame,
                                          std::function<void()> onReady) override {
    auto view = VideoQuickPreviewLayerView::make(frame);
    view->onReady = std::move(onReady);
    view->setPlayer(preview_->player());
    return view;
  }
  void stop() override { preview_->stop(); }

 private:
  std::shared_ptr<VideoQuickPreview> preview_;
};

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
    store().resolvePlayableURL(video, [completion](std::optional<fnd::URL> url) {
      completion(url ? std::optional<std::filesystem::path>(url->path()) : std::nullopt);
    });
  }
  void renderThumbnail(std::shared_ptr<av::AssetImageGenerator> generator, av::Time time,
                       const std::filesystem::path& folder, URLCompletion completion) override {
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
    if (!bytes) return std::nullopt;
    const auto crop = CropperState::decode(*bytes);
    return crop ? std::optional<cg::Rect>(crop->cropBoxFrame) : std::nullopt;
  }
  void playQuickPreview(const VideoRef& video,
                        std::function<void(std::shared_ptr<HomeVideoQuickPreview>)> completion) override {
    VideoQuickPreview::play(video, [completion](std::shared_ptr<VideoQuickPreview> preview) {
      completion(preview ? std::make_shared<PlayingPreview>(preview) : nullptr);
    });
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
