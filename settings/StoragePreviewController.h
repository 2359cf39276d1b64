#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/graphics/Geometry.h"
#include "platform/swiftui/AnyView.h"
#include "settings/StorageItem.h"

namespace av {
class Player;
}
namespace sui {
class Context;
}
namespace ui {
class Image;
}

namespace mirvok {

class KivImage;
class VideoQuickPreview;

// The one press-and-hold preview of the storage screen: the photo large, or the video playing.
// Results that come after the hold ended, or moved to another item, are dropped.
class StoragePreviewController : public sui::ObservableObject,
                                 public std::enable_shared_from_this<StoragePreviewController> {
 public:
  static std::shared_ptr<StoragePreviewController> make();

  sui::Published<std::shared_ptr<const ui::Image>> image{this, nullptr};
  sui::Published<std::shared_ptr<av::Player>> player{this, nullptr};
  sui::Published<std::optional<cg::Size>> videoSize{this, std::nullopt};
  sui::Published<bool> isVisible{this, false};
  sui::Published<bool> isActive{this, false};
  int64_t generation = 0;
  std::shared_ptr<VideoQuickPreview> videoPreview;

  void beginPreview(const StorageItem& item);
  void endPreview();
  void videoPreviewLoaded(const std::shared_ptr<VideoQuickPreview>& preview, int64_t g,
                          const std::shared_ptr<MirvokVideo>& video);
  void photoPreviewLoaded(std::shared_ptr<const ui::Image> result, int64_t g);
  // The player view shows its first frame.
  void playerReady();

  // Waits for the photo decodes of every preview started so far (their results then wait on
  // main).
  static void waitForBackgroundWork();

 protected:
  StoragePreviewController() = default;

 private:
  void loadPhotoPreview(const std::shared_ptr<KivImage>& photo, int64_t g);
  void showVideoStill(const MirvokVideo& video);
};

// The player view's aspect ratio: width over the larger of height and 1; none without a size.
std::optional<double> previewAspectRatio(const std::optional<cg::Size>& renderSize);

// A transparent layer over a thumbnail that reports a 0.4-second hold and its end.
struct PressAndHoldView {
  std::function<void()> onBegan, onEnded;
  sui::AnyView body(sui::Context& ctx) const;
};

// The faded screen with the held photo or the playing video.
struct StoragePreviewOverlay {
  std::shared_ptr<StoragePreviewController> preview;
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
