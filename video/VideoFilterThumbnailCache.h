#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/Image.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/video/VideoEditState.h"

namespace fnd {
class DispatchGroup;
}

namespace mirvok {

// How much urgent thumbnail work the edits panels have registered; background look tiles wait
// while there is some. The editor-activity tracker installs the real one; until then nothing is
// ever urgent.
class ThumbnailWorkActivity {
 public:
  virtual ~ThumbnailWorkActivity() = default;
  virtual int64_t priorityWork() const = 0;  // read under the tracker's lock

  static std::shared_ptr<ThumbnailWorkActivity> installed();
  static void install(std::shared_ptr<ThumbnailWorkActivity> activity);
};

// The codes to render first: for each place of `selected`, it and its neighbours +1, −1, +2,
// −2, +3, −3, then the first six codes; each code once.
std::vector<std::string> thumbnailPriorityOrder(const std::vector<std::string>& codes,
                                                const std::string& selected);

// The look strip's tiles: each look alone at full strength over the video's first frame, 68 ×
// 84 points, published one code at a time on the main queue. The looks around the selection
// and the first six come first; the rest follow in the background, yielding to urgent work
// unless the strip is on screen.
class VideoFilterThumbnailCache final : public sui::ObservableObject,
                                        public VideoFilterThumbnailsOnScreen,
                                        public std::enable_shared_from_this<VideoFilterThumbnailCache> {
 public:
  using Tiles = std::map<std::string, std::shared_ptr<const ui::Image>>;
  static constexpr cg::Size kTileSize{68, 84};
  static constexpr double kYieldStep = 0.05;  // seconds between looks at urgent work

  static std::shared_ptr<VideoFilterThumbnailCache> make();

  sui::Published<Tiles> thumbnails{this, {}};
  std::atomic<bool> cancelled{false};

  void setOnScreen(bool onScreen) override;
  bool isOnScreen() const;

  // Returns at once; `selected` is called on the main queue.
  void generate(std::vector<LFilterCollection> collections, ci::Image frame,
                std::function<std::string()> selected);
  // Blocks until the background rendering that `generate` started has ended (tests, exit).
  void waitForWork() const;
  // Every tile at once on the calling thread.
  static Tiles renderAllThumbnails(const std::vector<LFilterCollection>& collections,
                                   const ci::Image& frame);

  // The centred region of the tile's aspect ratio, in the frame's coordinates; none for an
  // empty frame.
  static std::optional<ci::Image> filterThumbnailCrop(const ci::Image& frame);
  static std::shared_ptr<const ui::Image> renderLookThumbnail(const std::string& code,
                                                              const ci::Image& cropped);

 private:
  VideoFilterThumbnailCache();
  void store(const std::string& code, std::shared_ptr<const ui::Image> tile);
  // Waits while urgent work is registered and the strip is hidden; false once cancelled.
  bool yieldToUrgentWork() const;

  mutable std::mutex onScreenLock_;
  bool onScreen_ = false;
  std::shared_ptr<fnd::DispatchQueue> queue_;
  std::shared_ptr<fnd::DispatchGroup> work_;
};

}  // namespace mirvok
