#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Image.h"

namespace mirvok {

class HomeVC;
class KivImage;
class MirvokVideo;

// The photo library's album writer as the gallery's export uses it. The export subsystem
// installs its writer at start-up; without one the gallery cannot export photos.
class HomePhotoAlbum {
 public:
  using ErrorRef = std::shared_ptr<const fnd::Error>;
  virtual ~HomePhotoAlbum() = default;
  // Finds the album, making it when missing; `ready` runs on the main queue either way (a
  // save deals with an album that could not be made).
  virtual void prepareAlbum(std::function<void()> ready) = 0;
  // Writes the picture as a JPEG with `metadata` and `description` into the album; the
  // completion runs once, on the main queue.
  virtual void save(std::shared_ptr<const ui::Image> image,
                    std::optional<cg::PropertyDictionary> metadata, const std::string& description,
                    std::function<void(bool success, ErrorRef error)> completion) = 0;

  static std::shared_ptr<HomePhotoAlbum> installed();  // none until installed
  static void install(std::shared_ptr<HomePhotoAlbum> album);
};

// A quick-edits host the gallery keeps between openings of the sheet, with the key of the item
// it was made for; the sheets' installer derives from it.
struct KeptQuickEditsHost {
  virtual ~KeptQuickEditsHost() = default;
  std::string key;
};

// The sheets that choose an edit for the selection. The catalog installs them at start-up;
// the chosen edit comes back through HomeVC::applyEditToSelectedPhotos or applyEditToVideo.
class HomeQuickEdits {
 public:
  using SelectedVideos = std::vector<std::pair<int64_t, std::shared_ptr<MirvokVideo>>>;
  virtual ~HomeQuickEdits() = default;
  // The quick edits sheet over `photo`, reusing the home's kept host while it was made for
  // `photo`; `presented` runs once the sheet was shown or refused.
  virtual void presentPhotoQuickEdits(HomeVC& home, const std::shared_ptr<KivImage>& photo,
                                      std::function<void()> presented) = 0;
  // The quick edits sheet over the first of `videos` (its frame and render scale); `presented`
  // as above.
  virtual void presentVideoQuickEdits(HomeVC& home, const SelectedVideos& videos,
                                      const ci::Image& firstFrame, float renderScale,
                                      std::function<void()> presented) = 0;
  // The older preset strip, for photos or for `videos` with the first one's frame.
  virtual void presentPresetStrip(HomeVC& home, bool forVideos, const SelectedVideos& videos,
                                  const std::optional<ci::Image>& firstFrame, float renderScale) = 0;

  static std::shared_ptr<HomeQuickEdits> installed();  // none until installed
  static void install(std::shared_ptr<HomeQuickEdits> quickEdits);
};

}  // namespace mirvok
