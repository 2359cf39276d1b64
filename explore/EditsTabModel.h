#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/RecentEditsStore.h"
#include "catalog/SavedEditsStoring.h"
#include "explore/EditsTabRules.h"
#include "platform/combine/AnyCancellable.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"

namespace mirvok {

class CatalogImageStore;
class EditsCatalogStore;
class EditsFilterModel;
class EditsHost;
class EditsThumbnailCache;
class ExploreSessionState;

// The shared stores the EDITS tab reads; the host's catalog and recents, the installed saved
// edits and the shared picture store by default.
struct EditsTabStores {
  std::shared_ptr<SavedEditsStoring> saved;
  std::shared_ptr<CatalogImageStore> covers;
};

// The state of one EDITS tab and what its bands do: the chosen category, the applied-edit
// flash, the open collection, reveals, the explore entry's wait and count-up. It lives as long
// as the tab. Main thread.
class EditsTabModel final : public sui::ObservableObject,
                            public std::enable_shared_from_this<EditsTabModel> {
 public:
  static constexpr double kExploreWait = 0.8;
  static constexpr double kExplorePoll = 0.03;

  static std::shared_ptr<EditsTabModel> make(std::shared_ptr<EditsHost> host, bool isApplyOnly,
                                             EditsTabStores stores = {});
  ~EditsTabModel() override;

  const std::shared_ptr<EditsHost>& host() const { return host_; }
  bool isApplyOnly() const { return isApplyOnly_; }
  EditsCatalogStore& catalog() const;
  RecentEditsStore& recents() const;
  // The saved-edits gate; a plain one (nothing saved) when none is installed.
  SavedEditsStoring& saved() const { return *saved_; }
  EditsThumbnailCache& thumbnails() const;
  EditsThumbnailCache& savedThumbnails() const;
  const std::shared_ptr<EditsFilterModel>& exploreFilter() const { return exploreFilter_; }
  const std::shared_ptr<ExploreSessionState>& exploreSession() const { return exploreSession_; }

  sui::Published<std::optional<EditsTabCategory>> category{this, std::nullopt};
  sui::Published<EditsTabApplyState> applied{this, {}};
  sui::Published<std::optional<EditsTabCollection>> openCollectionID{this, std::nullopt};
  sui::Published<std::optional<EditsTabCollection>> lastOpenedCollection{this, std::nullopt};
  sui::Published<bool> isExplorePresented{this, false};
  sui::Published<std::optional<std::string>> recentRevealId{this, std::nullopt};
  bool isRevealingBehindExplore = false;
  sui::Published<int64_t> categoryReselectToken{this, 0};
  sui::Published<bool> isOpeningExplore{this, false};
  sui::Published<int64_t> exploreShownCount{this, 0};
  int64_t exploreCountGeneration = 0;
  std::optional<double> exploreAppearedAt;
  bool exploreDidCountUp = false;
  bool wasPlayingBeforeExplore = false;

  std::vector<CatalogCuration> tabCurations() const;
  std::optional<EditsTabCategory> effectiveCategory() const;
  // The collection that is open and still has edits of the host's media.
  std::optional<EditsTabCollection> openCollection() const;
  std::string collectionName(const EditsTabCollection& collection) const;
  std::vector<LightweightPreset> collectionPresets(const EditsTabCollection& collection) const;
  EditsTabContent content() const;

  void select(const EditsTabCategory& category);
  void openCollectionCell(const EditsTabCollection& collection);
  void closeCollection();

  // The shared cell tap: applies the preset, or resets when it is the applied edit. True when
  // it applied.
  bool applyOrReset(const LightweightPreset& preset);
  bool isAppliedPreset(const LightweightPreset& preset) const;
  bool isFlashing(const LightweightPreset& preset) const;

  // Reactions of the tab.
  void appear();
  void disappear();
  void categoryChanged();
  void catalogEditsChanged();
  void catalogCurationsChanged();
  void sourceVersionChanged();
  void exportRestored();
  void savedChanged();
  void openCollectionChanged();
  void hostReselectedTab();
  void hostAppliedKeyChanged();
  void revealSavedIfAsked();
  void revealRecentIfAsked();

  // The explore entry: waits (at most 0.8 s) for the first rows' thumbnails, then presents.
  std::vector<LightweightPreset> explorePreviewPresets() const;
  void openExplore();
  void exploreDismissed();
  bool isExploreWaiting() const { return exploreWait_ != nullptr; }

  // The count-up of the explore entry's number.
  int64_t exploreTotal() const;
  void exploreEntryAppeared();
  void editsTabVisibilityChanged();
  void exploreTotalChanged();
  void startExploreCountUp(int64_t total);
  void runExploreCountUp(int64_t target, int64_t start, double delay);
  void applyExploreCountStep(int64_t generation, int64_t value);

  // A message the saved row's menus report, shown by the host.
  void showMessage(const std::string& text);
  // The saved row's menu actions.
  void saveToCollection(const LightweightPreset& preset);
  void saveCatalogEdit(const CatalogEdit& edit);
  void removeFromOpenCollection(const LightweightPreset& preset);

 private:
  EditsTabModel(std::shared_ptr<EditsHost> host, bool isApplyOnly, EditsTabStores stores);
  void requestTab(bool comparisons);
  void prefetchCovers();
  void queueSavedThumbnails();
  void present();
  void pollExplore(double deadline, std::shared_ptr<bool> token);

  std::shared_ptr<EditsHost> host_;
  bool isApplyOnly_ = false;
  std::shared_ptr<SavedEditsStoring> saved_;
  std::shared_ptr<CatalogImageStore> covers_;
  std::shared_ptr<EditsFilterModel> exploreFilter_;
  std::shared_ptr<ExploreSessionState> exploreSession_;
  std::shared_ptr<bool> exploreWait_;  // the running wait's token; cleared to cancel it
  int64_t lastExploreTotal_ = -1;
  sui::AnyCancellable savedChanges_;
  bool savedChangePending_ = false;
};

}  // namespace mirvok
