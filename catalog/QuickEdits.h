#pragma once

#include <functional>
#include <memory>
#include <string>

#include "catalog/PhotoEditsHost.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/AnyView.h"

namespace ui {
class ViewController;
}

namespace mirvok {

class KivImage;

// What the quick sheet needs of the screen it opens over (the home gallery).
class QuickEditsHome {
 public:
  virtual ~QuickEditsHome() = default;
  virtual std::shared_ptr<ui::ViewController> presentingController() = 0;
  virtual void showPopup(const std::string& text, double seconds) { (void)text, (void)seconds; }
  // The request ended, shown or dropped: the screen's "opening a quick sheet" flag goes.
  virtual void quickEditsRequestEnded() {}
};

// The home gallery's photo host: previews edits on the selected photo; applying hands the edit
// back to the home screen.
class QuickPhotoEditsHost final : public PhotoEditsHost {
 public:
  using OnApply = std::function<void(const LightweightPreset&)>;
  static std::shared_ptr<QuickPhotoEditsHost> make(std::shared_ptr<KivImage> photo,
                                                   std::weak_ptr<QuickEditsHome> home,
                                                   OnApply onApply, Stores stores = {});

  void apply(const LightweightPreset& preset) override;
  void apply(const LightweightPreset& preset, std::function<void()> completion) override;
  std::optional<PresetParams> currentPreset() override { return PresetParams{}; }
  void showFeedback(const std::string& text) override;
  bool updateSavedEdit(const cd::ManagedObjectID&) override { return false; }
  void resetAppliedEdit() override {}
  void showEditsTab() override {}
  std::shared_ptr<KivImage> sourceItem() override;

  const std::shared_ptr<KivImage>& photo() const { return kivImage_; }
  bool isSourceLoaded = false;
  bool isSourceLoading = false;
  // Where the photo's unedited preview is decoded while the sheet shows; tests hold it to see
  // the sheet before its previews.
  static const std::shared_ptr<fnd::DispatchQueue>& sourceQueue();

 private:
  QuickPhotoEditsHost(std::shared_ptr<KivImage> photo, std::weak_ptr<QuickEditsHome> home,
                      OnApply onApply, Stores stores);

  std::shared_ptr<KivImage> kivImage_;
  OnApply onApply_;
  std::weak_ptr<QuickEditsHome> home_;
};

// Makes the gallery's host over a video's first frame (and its render scale); applying hands the
// edit to `onApply`. The video edits host installs it; none until then.
using QuickVideoHostMaker = std::function<std::shared_ptr<EditsHost>(
    const ci::Image& firstFrame, float renderScale, std::weak_ptr<QuickEditsHome> home,
    std::function<void(const LightweightPreset&)> onApply)>;
void installQuickVideoHostMaker(QuickVideoHostMaker maker);
const QuickVideoHostMaker& quickVideoHostMaker();

// Records an applied edit as recently used: a catalog edit by its id (and one use), a saved
// edit by "saved:" and its key; anything else is not recorded.
void recordQuickEditUse(const LightweightPreset& preset, EditMedia media,
                        RecentEditsStore& recents);

// True while a quick sheet is being prepared.
bool isPreparingQuickEdits();

// Prepares and shows the quick edits sheet over `home`: a short wait for the catalog, the first
// row's thumbnails (0.4 s at most), then the sheet. A photo whose unedited preview is not
// decoded yet shows the sheet without waiting for thumbnails; they fill in once it is. A
// request while one is prepared or anything is presented is dropped. `completion` runs once
// shown.
void presentQuickEditsSheet(const std::shared_ptr<EditsHost>& host,
                            const std::shared_ptr<QuickEditsHome>& home,
                            std::function<void()> completion = {});

// The sheet: the EDITS tab, apply-only, 150 points high under 24 points of padding.
sui::AnyView QuickEditsSheet(std::shared_ptr<EditsHost> host);

}  // namespace mirvok
