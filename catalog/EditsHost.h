#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "catalog/CatalogRecords.h"
#include "catalog/EditComparisonStore.h"
#include "catalog/SavedEditsStoring.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"

namespace mirvok {

class EditsCatalogStore;
class EditsThumbnailCache;
class RecentEditsStore;
class VideoEditState;

// Where a host reads the catalog and the recent edits; the shared ones by default.
struct EditsHostStores {
  std::shared_ptr<EditsCatalogStore> catalog;
  RecentEditsStore* recents = nullptr;
};

// The bridge between the catalog's browsing views and whichever editor is open: rows,
// thumbnails, comparisons and applying an edit all go through it. Each editor supplies the
// operations that depend on it. Main thread.
class EditsHost : public sui::ObservableObject, public std::enable_shared_from_this<EditsHost> {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;
  using ThumbnailRenderer = std::function<ImageRef(const LightweightPreset&, cg::Size)>;

  // The saved collection the EDITS tab is to open; no collection: the saved edits at large.
  struct SavedReveal {
    std::optional<cd::ManagedObjectID> collection;
    bool all = false;
    bool operator==(const SavedReveal&) const = default;
  };

  using Stores = EditsHostStores;

  static constexpr cg::Size kTabThumbnailSize{110, 141};
  static constexpr cg::Size kSavedThumbnailSize{86, 110};
  static constexpr double kPollInterval = 0.03;
  // The longest the save sheet waits for the saved edits' thumbnails.
  static constexpr double kSaveSheetPrewarm = 0.6;

  ~EditsHost() override;

  sui::Published<std::optional<std::string>> lastAppliedPresetKey{this, std::nullopt};
  sui::Published<int64_t> tabReselectToken{this, 0};
  sui::Published<bool> isEditsTabVisible{this, false};
  sui::Published<std::optional<std::string>> revealedRecentEdit{this, std::nullopt};
  sui::Published<std::optional<SavedReveal>> revealedSaved{this, std::nullopt};
  sui::Published<int64_t> exportRestoreToken{this, 0};
  bool isReleasedForExport = false;
  bool isExploreOpen = false;
  bool isPrewarming = false;

  int64_t sourceVersion() const { return sourceVersion_; }
  // Any assignment (an equal value too) drops comparisons and both caches' thumbnails.
  void setSourceVersion(int64_t version);
  // One more source version.
  void invalidateSource();
  EditComparisonStore& comparisons();
  EditsThumbnailCache& tabThumbnails();
  EditsThumbnailCache& savedThumbnails();
  std::shared_ptr<EditsThumbnailCache> tabThumbnailsRef();
  std::shared_ptr<EditsThumbnailCache> savedThumbnailsRef();

  // After the save-to-collection sheet: none reveals all saved edits, one that collection.
  void revealSaved(const std::vector<cd::ManagedObjectID>& collections);
  virtual void showEditsTab() {}
  // The editor's current values; nothing without an editor.
  virtual std::optional<PresetParams> currentPreset() { return std::nullopt; }
  // The catalog edit the editor still shows unchanged.
  std::optional<CatalogEdit> appliedCatalogEdit();
  // Saving an unchanged catalog edit under its own name links the saved edit to it.
  std::optional<SaveEditRequest> catalogSaveRequest(const std::string& named);
  std::vector<LightweightPreset> savedPresets();
  virtual EditMedia media() const = 0;
  virtual std::optional<cg::Size> sourceSize() { return std::nullopt; }
  virtual std::shared_ptr<VideoEditState> videoState() { return nullptr; }
  // How the editor turns a catalog edit into its values.
  virtual LightweightPreset preset(const CatalogEdit& edit) = 0;
  virtual ImageRef basePreview() { return nullptr; }
  virtual void loadBasePreview(std::function<void(ImageRef)> completion) {
    completion(basePreview());
  }
  // Nothing while no thumbnail can be made.
  virtual ThumbnailRenderer thumbnailRenderer() { return nullptr; }
  void releaseTextureThumbnailsIfIdle();
  virtual int renderConcurrency();
  int backgroundRenderBudget();
  virtual std::optional<EditComparisonRendering> comparisonRenderer() { return std::nullopt; }
  virtual void apply(const LightweightPreset& preset) { (void)preset; }
  // Always completes.
  virtual void apply(const LightweightPreset& preset, std::function<void()> completion);
  virtual void resetAppliedEdit() {}
  virtual void showFeedback(const std::string& text) { (void)text; }
  virtual bool updateSavedEdit(const cd::ManagedObjectID& savedEdit) {
    (void)savedEdit;
    return false;
  }
  virtual void appliedEditRenamed(const std::string& key, const std::string& name) {
    (void)key, (void)name;
  }
  virtual bool pausePlayback() { return false; }
  virtual void resumePlayback() {}

  // Thumbnails in the order the tab shows them.
  void requestTabThumbnails(const std::optional<std::string>& selecting, bool prioritizeFirstRow,
                            bool includeSaved);
  void queueRowThumbnails();
  std::vector<std::string> tabCurationIDs(const std::optional<std::string>& selecting);
  std::vector<CatalogEdit> recentCatalogEdits();
  std::vector<CatalogEdit> sectionEdits(const std::string& curationID);
  std::vector<LightweightPreset> firstRowPresets();
  std::vector<LightweightPreset> morePresets(bool includeRows);
  // Holds an opening screen until the first row is drawn and `minWait` passed (or all is
  // drawn), never beyond `maxWait`; the completion runs once, on the main thread.
  void prewarm(bool includeRows, double minWait, double maxWait, std::function<void()> completion);
  // Asks for the saved edits' thumbnails first and runs `then` on the main thread once all are
  // drawn or `limit` passed; nothing runs when the host is gone by then.
  void whenSavedThumbnailsDrawn(double limit, std::function<void()> then);
  // Waits (at most `catalogWait` from `start`) while the catalog syncs, then prewarms.
  void prewarmWhenCatalogReady(double start, double catalogWait, bool includeRows, double minWait,
                               double maxWait, std::function<void()> completion);

  // Render slots for a machine with `cores` active cores: cores − 2, within 1…4.
  static int renderConcurrencyFor(int cores);

  EditsCatalogStore& catalog();
  RecentEditsStore& recents();

 protected:
  explicit EditsHost(Stores stores = {});
  // Registers the notification observers; every factory calls it once the host is shared.
  void start();
  // The preset of a catalog edit, built once per id and update time; an edit whose update time
  // changed drops its old preset, thumbnail and comparison.
  LightweightPreset cachedCatalogPreset(const CatalogEdit& edit,
                                        const std::function<PresetParams()>& build);

 private:
  void prewarmStep(double started, std::vector<LightweightPreset> first,
                   std::vector<LightweightPreset> more, double minWait, double maxWait,
                   std::function<void()> completion);

  int64_t sourceVersion_ = 0;
  std::shared_ptr<EditComparisonStore> comparisons_;
  std::shared_ptr<EditsThumbnailCache> tabThumbnails_;
  std::shared_ptr<EditsThumbnailCache> savedThumbnails_;
  std::vector<fnd::ObserverToken> observers_;
  Stores stores_;
  struct CachedPreset {
    double updatedAt = 0;
    LightweightPreset preset;
  };
  std::map<std::string, CachedPreset> presetCache_;  // by catalog id
};

// The save-to-collection sheet of `store` for `request`, once the host's saved edits have their
// thumbnails or `EditsHost::kSaveSheetPrewarm` passed; `onFinish` as the sheet's.
void presentSaveSheetWhenDrawn(const std::shared_ptr<EditsHost>& host,
                               const std::shared_ptr<SavedEditsStoring>& store,
                               SaveEditRequest request,
                               std::function<void(const SaveSheetResult&)> onFinish = {});

}  // namespace mirvok
