/*
 * Opens the gallery's quick edits, a sheet for a photo and a sheet or preset strip for videos, and
 * brings the chosen edit back to the home screen. A bridge object made for the current home stands
 * between the two; it holds the home weakly, so calls after the home is gone do nothing. The
 * photo's host is kept in the home's quickEditsCache under the photo's key, and is thrown away
 * when the bridge changes, since it reports to the bridge it was made with.
 */
#include "catalog/GalleryQuickEdits.h"

#include "Model/KivImage.h"
#include "catalog/QuickEdits.h"
#include "catalog/QuickPresetVC.h"
#include "home/HomeVC.h"
#include "platform/uikit/PresentationController.h"

namespace mirvok {
namespace {

// The gallery as the quick sheets see it: their results go back to the home screen.
class GalleryQuickEditsHome final : public QuickEditsHome, public QuickPresetHome {
 public:
  explicit GalleryQuickEditsHome(std::weak_ptr<HomeVC> home) : home_(std::move(home)) {}

  std::shared_ptr<ui::ViewController> presentingController() override { return home_.lock(); }
  void showPopup(const std::string& text, double seconds) override {
    if (auto home = home_.lock()) home->showPopup(text, seconds);
  }
  void quickEditsRequestEnded() override {
    // The callback is taken out before it is called, so a second end does not run it again, and a
    // new callback set during the call is not lost.
    if (ended) std::exchange(ended, nullptr)();
  }
  void applyEditToSelectedPhotos(const LightweightPreset& preset, const std::string& section) override {
    if (auto home = home_.lock()) home->applyEditToSelectedPhotos(preset, section);
  }
  void applyEditToVideo(const LightweightPreset& preset, const std::string& section,
                        const SelectedVideos& videos) override {
    auto home = home_.lock();
    if (!home) return;
    // The strip names videos by index path and the home by row, so only the item number is passed
    // on; presentPresetStrip does the reverse with section 0.
    HomeQuickEdits::SelectedVideos rows;
    for (const auto& [path, video] : videos) rows.emplace_back(path.item, video);
    home->applyEditToVideo(preset, section, rows);
  }

  std::function<void()> ended;

 private:
  std::weak_ptr<HomeVC> home_;
};

struct KeptPhotoHost final : KeptQuickEditsHost {
  std::shared_ptr<QuickPhotoEditsHost> host;
};

class GalleryQuickEdits final : public HomeQuickEdits {
 public:
  void presentPhotoQuickEdits(HomeVC& home, const std::shared_ptr<KivImage>& photo,
                              std::function<void()> presented) override {
    const auto screen = std::static_pointer_cast<HomeVC>(home.shared_from_this());
    // Has to come before the cache is read, as it empties quickEditsCache when it makes a new
    // bridge.
    const auto bridge = bridgeFor(screen);
    bridge->ended = std::move(presented);
    const std::string key = "photo:" + photo->objectID().uriRepresentation().absoluteString();
    // The home keeps the last host, with its thumbnails, while its photo comes first.
    auto kept = std::dynamic_pointer_cast<KeptPhotoHost>(home.quickEditsCache);
    // The cast gives null both for an empty cache and for one holding another kind of host; either
    // way a new host is made. Reopening the same photo finds an equal key and reuses the host.
    if (!kept || kept->key != key) {
      // The home owns the kept host through its cache, so a strong pointer to the home in the
      // host's callback could close a cycle.
      std::weak_ptr<HomeVC> weak = screen;
      kept = std::make_shared<KeptPhotoHost>();
      kept->key = key;
      kept->host =
          QuickPhotoEditsHost::make(photo, bridge, [weak](const LightweightPreset& preset) {
            auto home = weak.lock();
            if (!home) return;
            home->dismiss(true);
            home->applyEditToSelectedPhotos(preset, "Quick edits");
          });
      home.quickEditsCache = kept;
    }
    presentQuickEditsSheet(kept->host, bridge);
  }

  void presentVideoQuickEdits(HomeVC& home, const SelectedVideos& videos,
                              const ci::Image& firstFrame, float renderScale,
                              std::function<void()> presented) override {
    const auto& make = quickVideoHostMaker();
    // Without a video host the strip is shown instead. No bridge holds the callback on this path,
    // so presented is called directly.
    if (!make) {
      presentPresetStrip(home, true, videos, firstFrame, renderScale);
      return presented();
    }
    const auto screen = std::static_pointer_cast<HomeVC>(home.shared_from_this());
    const auto bridge = bridgeFor(screen);
    bridge->ended = std::move(presented);
    std::weak_ptr<HomeVC> weak = screen;
    // The videos are captured by value, because the choice comes after this method has returned
    // and its reference argument may be gone.
    const auto host = make(firstFrame, renderScale, bridge, [weak, videos](const LightweightPreset& preset) {
      auto home = weak.lock();
      if (!home) return;
      home->dismiss(true);
      home->applyEditToVideo(preset, "Quick edits", videos);
    });
    presentQuickEditsSheet(host, bridge);
  }

  void presentPresetStrip(HomeVC& home, bool forVideos, const SelectedVideos& videos,
                          const std::optional<ci::Image>& firstFrame, float renderScale) override {
    const auto screen = std::static_pointer_cast<HomeVC>(home.shared_from_this());
    auto strip = std::dynamic_pointer_cast<QuickPresetVC>(
        ui::Storyboard::instantiate(HomeVC::kStoryboard, "QuickPresetVC"));
    if (!strip) return;
    // The strip's pointer to the bridge is weak; bridge_ is what keeps the bridge alive while the
    // strip is open.
    strip->homeVC = bridgeFor(screen);
    if (forVideos) {
      strip->mode = QuickPresetVC::PresetMode::video;
      for (const auto& [row, video] : videos) strip->selectedVideos.emplace_back(ui::IndexPath{0, row}, video);
      strip->videoFirstFrame = firstFrame;
      strip->videoRenderScale = renderScale;
    }
    if (auto* sheet = strip->sheetPresentationController())
      sheet->detents = {ui::Detent::height("quickPreset", QuickPresetVC::kSheetHeight)};
    home.present(strip, true);
  }

 private:
  std::shared_ptr<GalleryQuickEditsHome> bridgeFor(const std::shared_ptr<HomeVC>& home) {
    // An owner that has gone locks to null and so differs from the given home. A new home
    // therefore gets its own bridge even if it lies at the old one's address.
    if (!bridge_ || bridgeOwner_.lock() != home) {
      bridge_ = std::make_shared<GalleryQuickEditsHome>(home);
      bridgeOwner_ = home;
      home->quickEditsCache.reset();  // its host answers to the bridge it was made with
    }
    return bridge_;
  }

  // Lives as long as this object or until another home asks, so repeated openings from one home
  // share it and the kept host stays valid.
  std::shared_ptr<GalleryQuickEditsHome> bridge_;
  std::weak_ptr<HomeVC> bridgeOwner_;
};

}  // namespace

void installGalleryQuickEdits() { HomeQuickEdits::install(std::make_shared<GalleryQuickEdits>()); }

}  // namespace mirvok
