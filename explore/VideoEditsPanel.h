#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/PresetCollectionLight.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class VideoEditState;
class VideoEditorScreenState;
class VideoPresetThumbnailCache;

// The state and actions of the video editor's older edits panel: the preset sections of the
// open video (the saved "Link Edits" and "My Edits" first), the flash of the edit just applied
// and the menu of a saved edit, whose changes go to the video presets store. Main thread.
class VideoEditsPanelModel final : public sui::ObservableObject,
                                   public std::enable_shared_from_this<VideoEditsPanelModel> {
 public:
  static constexpr double kFlashSeconds = 1.0;
  static constexpr double kLongPressSeconds = 0.5;
  static constexpr double kTapGuardSeconds = 1.0;

  static std::shared_ptr<VideoEditsPanelModel> make(std::shared_ptr<VideoEditState> state,
                                                    std::shared_ptr<VideoEditorScreenState> screen,
                                                    std::shared_ptr<VideoPresetThumbnailCache> thumbnails);

  sui::Published<std::vector<PresetCollectionLight>> presetCollections{this, {}};
  // The stable key of the edit just applied, for its "ADDED!" second.
  sui::Published<std::optional<std::string>> flashedPreset{this, std::nullopt};
  bool longPressConsumedTap = false;

  // The saved sections read again from the store; stills asked for the edits without one.
  void reloadPresetCollections();
  // Stills, over the video's first frame, of the shown edits that have none yet.
  void requestMissingThumbnails();
  // A tap on a card; true when it applied the edit (the strip then scrolls to it).
  bool tap(size_t section, size_t index);
  void longPress(size_t section, size_t index);
  // The edits page of the product's web site, for videos.
  void openEditsPage();

 private:
  VideoEditsPanelModel(std::shared_ptr<VideoEditState> state,
                       std::shared_ptr<VideoEditorScreenState> screen,
                       std::shared_ptr<VideoPresetThumbnailCache> thumbnails);
  void remove(const LightweightPreset& preset);
  void promptRename(const LightweightPreset& preset);
  void update(const LightweightPreset& preset);
  void move(const LightweightPreset& preset, const std::string& source);
  // An updated edit's old still goes, so that the next request draws it again.
  void forgetThumbnail(const std::string& key);

  std::shared_ptr<VideoEditState> state_;
  std::shared_ptr<VideoEditorScreenState> screen_;
  std::shared_ptr<VideoPresetThumbnailCache> thumbnails_;
  fnd::ObserverToken presetReloadObserver_;
};

// The list form of the video editor's EDITS page: the card to the web page of edits, then every
// preset section of the open video behind its vertical title. A tap applies an edit (or removes
// the applied one); a long press on a saved edit opens its menu.
struct VideoEditsView {
  std::shared_ptr<VideoEditState> state;
  std::shared_ptr<VideoEditorScreenState> screen;
  std::shared_ptr<VideoPresetThumbnailCache> thumbnails;
  // The panel's state; made with the view when empty.
  std::shared_ptr<VideoEditsPanelModel> model;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
