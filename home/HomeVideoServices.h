#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/av/Time.h"
#include "Model/PresetParams.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/View.h"

namespace mirvok {

class KivEditor;
class KivImage;
class LightweightPreset;
class MirvokVideo;

// A looping, muted preview of one video while a finger rests on its grid cell.
class HomeVideoQuickPreview {
 public:
  virtual ~HomeVideoQuickPreview() = default;
  // The view that shows the playing preview in `frame`; `onReady` runs on the main queue when
  // it can show a frame.
  virtual std::shared_ptr<ui::View> makeLayerView(const cg::Rect& frame,
                                                  std::function<void()> onReady) = 0;
  virtual void stop() = 0;
};

// What the gallery asks of the video documents: the store of video records, their files and
// playable sources, thumbnails, first frames and quick previews. The video documents install
// theirs at start-up; until then the default below knows no videos and imports none.
// Calls come on the main queue; completions run there too.
class HomeVideoServices {
 public:
  using VideoRef = std::shared_ptr<MirvokVideo>;
  using URLCompletion = std::function<void(std::optional<std::filesystem::path>)>;

  // A new empty document folder for an imported file: videos/<UUID>.
  struct ImportedFileFolder {
    std::string folderName;
    std::filesystem::path url;
  };

  virtual ~HomeVideoServices() = default;

  // The installed services; the harmless default when none was installed.
  static std::shared_ptr<HomeVideoServices> installed();
  static void install(std::shared_ptr<HomeVideoServices> services);
  static std::shared_ptr<HomeVideoServices> makeDefault();

  // Every video record, newest first by created_at; empty on failure.
  virtual std::vector<VideoRef> fetchAll() = 0;
  virtual int64_t count() = 0;  // 0 on failure
  // Documents/videos.
  virtual std::filesystem::path videosDirectoryURL() = 0;
  // videos/<folderName>/<thumbnailFileName>; none when either is missing.
  virtual std::optional<std::filesystem::path> thumbnailURL(const MirvokVideo& video) = 0;
  // Saves the store after a thumbnail's name and date were set on a record.
  virtual void saveThumbnailMetadata() = 0;
  virtual std::optional<ImportedFileFolder> prepareImportedFileFolder() = 0;
  // Duration, natural size, frame rate, transform angle, audio, trim, metadata and capture date.
  virtual void applyMediaInfo(const av::AssetRef& asset, MirvokVideo& video) = 0;
  // A saved record of a library video (source type 0); none on failure.
  virtual VideoRef createFromPhotos(const std::string& localIdentifier, const av::AssetRef& asset,
                                    const cg::PropertyDictionary& metadata) = 0;
  // Deletes the record and its folder; false when the delete could not be saved.
  virtual bool deleteVideo(const VideoRef& video) = 0;
  // The playable source: the imported file, or the library asset (downloaded when needed).
  // The completion gets none when the source is gone.
  virtual void resolvePlayableURL(const VideoRef& video, URLCompletion completion) = 0;

  // Writes "thumb.jpg" into `folder` from the generator's frame at `time`; the completion gets
  // its location, or none.
  virtual void renderThumbnail(std::shared_ptr<av::AssetImageGenerator> generator, av::Time time,
                               const std::filesystem::path& folder, URLCompletion completion) = 0;
  // The first frame, at most 480 × 480; none when it cannot be read.
  virtual void extractFirstFrame(const std::filesystem::path& url,
                                 std::function<void(std::optional<ci::Image>)> completion) = 0;
  // The stored crop box of the video's edit, when its crop state decodes.
  virtual std::optional<cg::Rect> decodedCropBox(const MirvokVideo& video) = 0;
  // Starts the quick preview; the completion gets none when it cannot play.
  virtual void playQuickPreview(
      const VideoRef& video,
      std::function<void(std::shared_ptr<HomeVideoQuickPreview>)> completion) = 0;

  // The gallery's batch actions. The defaults do nothing and report a failure.

  // One running export of a video into the photo library; cancel is safe from any thread.
  class ExportTask {
   public:
    virtual ~ExportTask() = default;
    virtual void cancel() = 0;
  };
  enum class ExportOutcome { saved, diskFull, failed, cancelled };
  using ExportCompletion = std::function<void(ExportOutcome outcome, const std::string& error)>;
  // Renders the video's stored edit from `source` over its trim into a movie and adds it to the
  // photo library. `progress` gets fractions 0…1 and the completion runs once, on the main
  // queue; on success the export is recorded with its edit.
  virtual std::shared_ptr<ExportTask> exportVideo(const VideoRef& video,
                                                  const std::filesystem::path& source,
                                                  std::function<void(float)> progress,
                                                  ExportCompletion completion);
  // Pastes into `target` and saves it; the pasted edit's parameters, for its thumbnail. The
  // target keeps its trim, duration and crop (a video's edit) or everything a photo does not
  // carry (a photo's edit). None when nothing was written.
  virtual std::optional<PresetParams> pasteVideoEdit(const VideoRef& target, const MirvokVideo& from);
  virtual std::optional<PresetParams> pastePhotoEdit(const VideoRef& target, const KivImage& from);
  // A saved edit's values into `target`, saved.
  virtual std::optional<PresetParams> applyPreset(const VideoRef& target, const LightweightPreset& preset);
  // A video's edit into a photo editor, which then saves its photo; `completion(saved)` after.
  virtual void pasteVideoEditIntoPhoto(const std::shared_ptr<KivEditor>& editor,
                                       const MirvokVideo& from, std::function<void(bool)> completion);
  // Writes "thumb.jpg" of the frame at the trim start rendered with `params` and the video's
  // crop, then stamps and saves the record; `completion(written)` on the main queue.
  virtual void renderEditedThumbnail(const VideoRef& video, const std::filesystem::path& source,
                                     const PresetParams& params, std::function<void(bool)> completion);
  // A new unedited document of the same source, saved; none on failure. Any thread.
  virtual VideoRef duplicate(const VideoRef& video);
  // The stored edit as shareable parameters.
  virtual PresetParams sharedEditParams(const MirvokVideo& video);
};

}  // namespace mirvok
