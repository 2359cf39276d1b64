/*
 * Holds the state of the edits tab and turns events from the host, the catalogue and the saved
 * edits into changes of category, open collection, thumbnails and explore. The stored category and
 * collection are only wishes: effectiveCategory() and openCollection() check them against current
 * data on each call, and the other methods go by those results. Delayed work holds the model
 * weakly and carries a key, token or generation, so that a step overtaken by newer state does
 * nothing. Reveal requests wait on the host and are cleared when they are taken.
 */
#include "explore/EditsTabModel.h"

#include "catalog/CatalogImageStore.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "explore/CatalogEditSave.h"
#include "explore/EditsFilterModel.h"
#include "explore/ExploreSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/Animation.h"

namespace mirvok {
namespace {

// After the save sheet: the saved edits, or the collections saved into, come into view.
std::function<void(const SaveSheetResult&)> revealWhenSaved(std::weak_ptr<EditsHost> weakHost) {
  // The weak pointer lets the sheet outlast the host without keeping it alive. Results other than
  // a save change nothing.
  return [weakHost](const SaveSheetResult& result) {
    auto host = weakHost.lock();
    if (host && result.kind == SaveSheetResult::Kind::saved) host->revealSaved(result.folderIDs);
  };
}

const std::shared_ptr<SavedEditsStoring>& plainSavedEdits() {
  static const auto plain = std::make_shared<SavedEditsStoring>();
  return plain;
}

}  // namespace

// The subscription is made here and not in the constructor because it needs a weak pointer, which
// exists only once a shared_ptr owns the model.
std::shared_ptr<EditsTabModel> EditsTabModel::make(std::shared_ptr<EditsHost> host,
                                                   bool isApplyOnly, EditsTabStores stores) {
  auto model = std::shared_ptr<EditsTabModel>(
      new EditsTabModel(std::move(host), isApplyOnly, std::move(stores)));
  if (const auto changes = model->saved_->changes()) {
    // The change is announced before it is made: react on the next turn, once per burst.
    std::weak_ptr<EditsTabModel> weak = model;
    model->savedChanges_ = changes->objectWillChange().publisher().sink([weak](const sui::Void&) {
      auto self = weak.lock();
      if (!self || self->savedChangePending_) return;
      self->savedChangePending_ = true;
      fnd::DispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the handler runs, so a change made during savedChanged() schedules
        // another turn instead of being lost.
        self->savedChangePending_ = false;
        self->savedChanged();
      });
    });
  }
  return model;
}

// A store passed in wins over the installed one. The host has no fallback and must not be null,
// since the accessors below dereference it directly.
EditsTabModel::EditsTabModel(std::shared_ptr<EditsHost> host, bool isApplyOnly,
                             EditsTabStores stores)
    : host_(std::move(host)),
      isApplyOnly_(isApplyOnly),
      saved_(stores.saved ? std::move(stores.saved) : SavedEditsStoring::installed()),
      covers_(stores.covers ? std::move(stores.covers) : CatalogImageStore::shared()),
      exploreFilter_(EditsFilterModel::make()),
      exploreSession_(ExploreSessionState::make()) {
  if (!saved_) saved_ = plainSavedEdits();
}

EditsTabModel::~EditsTabModel() = default;

EditsCatalogStore& EditsTabModel::catalog() const { return host_->catalog(); }
RecentEditsStore& EditsTabModel::recents() const { return host_->recents(); }
EditsThumbnailCache& EditsTabModel::thumbnails() const { return host_->tabThumbnails(); }
EditsThumbnailCache& EditsTabModel::savedThumbnails() const { return host_->savedThumbnails(); }

std::vector<CatalogCuration> EditsTabModel::tabCurations() const {
  return catalog().tabCurations(host_->media());
}

std::optional<EditsTabCategory> EditsTabModel::effectiveCategory() const {
  // The qualifier is needed: the member of the same name would otherwise hide the free function.
  return mirvok::effectiveCategory(category(), tabCurations());
}

std::optional<EditsTabCollection> EditsTabModel::openCollection() const {
  const EditMedia media = host_->media();
  // The callback reports how many edits a collection holds for this medium. No value means the
  // folder is gone, which differs from a folder with 0 edits.
  return mirvok::openCollection(
      effectiveCategory(), openCollectionID(),
      [&](const EditsTabCollection& c) -> std::optional<int64_t> {
        if (c.isAll()) return saved_->allSavedCount(media);
        if (!saved_->folder(*c.folder)) return std::nullopt;
        return saved_->editCount(*c.folder, media);
      });
}

std::string EditsTabModel::collectionName(const EditsTabCollection& collection) const {
  if (collection.isAll()) return "ALL SAVED";
  const auto folder = saved_->folder(*collection.folder);
  // A folder deleted in the meantime gives an empty name, just as collectionPresets gives an empty
  // list.
  return folder ? folder->name : std::string();
}

std::vector<LightweightPreset> EditsTabModel::collectionPresets(
    const EditsTabCollection& collection) const {
  if (collection.isAll()) return saved_->allSavedPresets(host_->media());
  if (!saved_->folder(*collection.folder)) return {};
  return saved_->presets(*collection.folder, host_->media());
}

EditsTabContent EditsTabModel::content() const {
  // The recent and saved counts are looked up only when their category is in effect; otherwise the
  // fields keep their defaults.
  EditsTabContentInputs in;
  in.effective = effectiveCategory();
  if (in.effective && in.effective->kind == EditsTabCategory::Kind::recentlyUsed)
    in.recentCount = recents().items(host_->media(), catalog()).size();
  if (in.effective && in.effective->kind == EditsTabCategory::Kind::saved) {
    in.hasOpenCollection = openCollection().has_value();
    in.savedCount = saved_->allSavedCount(host_->media());
  }
  in.lastSyncFailed = catalog().lastSyncFailed();
  in.isSyncing = catalog().isSyncing();
  in.catalogEditCount = catalog().edits().size();
  return editsTabContent(in);
}

void EditsTabModel::select(const EditsTabCategory& c) {
  // Compares with the effective category, so tapping a tab that is shown only as a fallback counts
  // as a reselect. The token then changes while the category stays, which gives observers
  // something to react to.
  if (effectiveCategory() == c) {
    categoryReselectToken = categoryReselectToken() + 1;
    return;
  }
  category = c;
}

void EditsTabModel::openCollectionCell(const EditsTabCollection& collection) {
  // Closing the collection leaves this value alone, so it still tells which one was opened last.
  lastOpenedCollection = collection;
  openCollectionID = collection;
}

void EditsTabModel::closeCollection() { openCollectionID = std::nullopt; }

bool EditsTabModel::isAppliedPreset(const LightweightPreset& preset) const {
  return applied().isApplied(preset.stableKey(), host_->lastAppliedPresetKey());
}

bool EditsTabModel::isFlashing(const LightweightPreset& preset) const {
  return applied().flashedKey == preset.stableKey();
}

// Returns true when the tap applies the preset and false when it takes the applied edit off again.
// tap() decides, from the tab's own state and the key the host last applied.
bool EditsTabModel::applyOrReset(const LightweightPreset& preset) {
  const std::string key = preset.stableKey();
  auto state = applied();
  const bool applies = state.tap(key, host_->lastAppliedPresetKey());
  // Published before the host is called, so a key change reported during apply() already finds the
  // pending key.
  applied = state;
  if (!applies) {
    host_->resetAppliedEdit();
    return false;
  }
  host_->apply(preset);
  std::weak_ptr<EditsTabModel> weak = weak_from_this();
  const auto main = fnd::DispatchQueue::main();
  main->asyncAfter(EditsTabApplyState::kFlashSeconds, [weak, key] {
    auto self = weak.lock();
    // After a tap on A and then on B, the timer of A finds B flashing and leaves it alone.
    if (!self || self->applied().flashedKey != key) return;
    auto s = self->applied();
    s.flashEnded(key);
    self->applied = s;
  });
  main->asyncAfter(EditsTabApplyState::kPendingSeconds, [weak, key] {
    auto self = weak.lock();
    // The same check for the pending mark, which may also have been cleared earlier by
    // hostAppliedKeyChanged().
    if (!self || self->applied().pendingKey != key) return;
    auto s = self->applied();
    s.pendingEnded(key);
    self->applied = s;
  });
  return true;
}

// Outside a curation tab the host gets no curation id and no comparisons, whatever the caller
// asked for.
void EditsTabModel::requestTab(bool comparisons) {
  const auto effective = effectiveCategory();
  const bool isTab = effective && effective->isTab();
  host_->requestTabThumbnails(isTab ? std::optional<std::string>(effective->curationID)
                                    : std::nullopt,
                              comparisons && isTab, true);
}

void EditsTabModel::prefetchCovers() {
  const auto requests = coverPrefetchRequests(catalog().activeCurations(host_->media()));
  if (!requests.empty()) covers_->load(requests);
}

// Gathers three groups: the open collection's presets, all saved ones, and those of each folder
// with edits for this medium. With no collection open the first group is empty.
void EditsTabModel::queueSavedThumbnails() {
  const EditMedia media = host_->media();
  std::vector<LightweightPreset> open;
  if (const auto c = openCollection()) open = collectionPresets(*c);
  std::vector<std::vector<LightweightPreset>> folders;
  for (const auto& f : saved_->nonEmptyFolders(media)) folders.push_back(saved_->presets(f.id, media));
  const auto presets = savedThumbnailQueue(open, saved_->allSavedPresets(media), folders);
  if (!presets.empty()) savedThumbnails().queue(presets, host_);
}

void EditsTabModel::appear() {
  if (catalog().isSyncDue()) catalog().sync();
  requestTab(false);
  prefetchCovers();
  queueSavedThumbnails();
  revealSavedIfAsked();
}

void EditsTabModel::disappear() {
  // A pending explore opening dies with the tab, so explore never opens over a gone tab.
  if (exploreWait_) {
    // Dropping the token is what cancels the wait: the poll already scheduled no longer matches it
    // and returns.
    exploreWait_.reset();
    isOpeningExplore = false;
  }
}

void EditsTabModel::categoryChanged() {
  const auto effective = effectiveCategory();
  requestTab(effective && effective->isTab());
  queueSavedThumbnails();
}

void EditsTabModel::catalogEditsChanged() {
  requestTab(false);
  // The number of active edits may have changed too, so the explore counter is told as well.
  exploreTotalChanged();
}

void EditsTabModel::catalogCurationsChanged() {
  requestTab(false);
  prefetchCovers();
}

void EditsTabModel::sourceVersionChanged() {
  requestTab(false);
  queueSavedThumbnails();
}

void EditsTabModel::exportRestored() {
  const auto effective = effectiveCategory();
  requestTab(effective && effective->isTab());
}

// Reached through the main queue, after the announced change has been made, so the counts read
// here are the new ones.
void EditsTabModel::savedChanged() {
  // The open collection lost its last edit (or went away): it closes.
  const auto effective = effectiveCategory();
  // Judged only while the saved category is in effect. openCollection() also depends on the
  // category, so an empty result elsewhere would not prove that the collection is gone.
  if (openCollectionID() && effective && effective->kind == EditsTabCategory::Kind::saved &&
      !openCollection())
    openCollectionID = std::nullopt;
  queueSavedThumbnails();
}

void EditsTabModel::openCollectionChanged() { queueSavedThumbnails(); }

void EditsTabModel::hostReselectedTab() {
  openCollectionID = std::nullopt;
  if (const auto c = categoryAfterTabReselect(effectiveCategory(), tabCurations())) category = c;
}

void EditsTabModel::hostAppliedKeyChanged() {
  auto s = applied();
  // Without a pending key there is nothing to settle, and returning here avoids a needless
  // publish.
  if (!s.pendingKey) return;
  s.hostKeyChanged();
  applied = s;
}

void EditsTabModel::revealSavedIfAsked() {
  const auto reveal = host_->revealedSaved();
  if (!reveal) return;
  // Cleared before it is acted on, so the request is served once even if the tab appears again.
  host_->revealedSaved = std::nullopt;
  category = EditsTabCategory::saved();
  // A named collection wins over "all". With neither, the saved category shows with no collection
  // open.
  if (reveal->collection)
    openCollectionID = EditsTabCollection::of(*reveal->collection);
  else if (reveal->all)
    openCollectionID = EditsTabCollection::all();
  else
    openCollectionID = std::nullopt;
}

// Called as explore closes. The request is taken once, and the three changes share one transaction
// without an animation, so the tab is already in place when it comes into view.
void EditsTabModel::revealRecentIfAsked() {
  const auto id = host_->revealedRecentEdit();
  if (!id) return;
  host_->revealedRecentEdit = std::nullopt;
  isRevealingBehindExplore = true;
  sui::withTransaction(sui::Transaction{std::nullopt, true}, [&] {
    openCollectionID = std::nullopt;
    recentRevealId = id;
    category = EditsTabCategory::recentlyUsed();
  });
}

std::vector<LightweightPreset> EditsTabModel::explorePreviewPresets() const {
  std::vector<LightweightPreset> out;
  for (const auto& e : explorePreviewEdits(catalog().rowCurations(host_->media())))
    out.push_back(host_->preset(e));
  return out;
}

// Opens at once when the preview thumbnails are drawn, and otherwise asks for them urgently and
// waits up to a deadline. A second tap during the wait, or while explore is up, is ignored.
void EditsTabModel::openExplore() {
  if (isOpeningExplore() || isExplorePresented()) return;
  const auto presets = explorePreviewPresets();
  if (thumbnails().allRendered(presets)) {
    present();
    return;
  }
  isOpeningExplore = true;
  for (const auto& p : presets) thumbnails().requestUrgent(p, host_);
  // Only the identity of this pointer matters; the bool is not read. A later wait gets a new
  // pointer, so old polls cannot act on it.
  auto token = std::make_shared<bool>(true);
  exploreWait_ = token;
  // The deadline is a fixed point in time, so repeated polls do not push it back. The first check
  // runs right away, within this call.
  pollExplore(fnd::Clock::now() + kExploreWait, token);
}

void EditsTabModel::pollExplore(double deadline, std::shared_ptr<bool> token) {
  if (exploreWait_ != token) return;
  // The presets are worked out again on each poll, so a catalogue change during the wait is taken
  // into account. Past the deadline explore opens even if thumbnails are lacking.
  if (thumbnails().allRendered(explorePreviewPresets()) || fnd::Clock::now() >= deadline) {
    exploreWait_.reset();
    isOpeningExplore = false;
    present();
    return;
  }
  std::weak_ptr<EditsTabModel> weak = weak_from_this();
  fnd::DispatchQueue::main()->asyncAfter(kExplorePoll, [weak, deadline, token] {
    if (auto self = weak.lock()) self->pollExplore(deadline, token);
  });
}

void EditsTabModel::present() {
  thumbnails().flushPending();
  // Set before the caches are told to render; exploreDismissed() clears it in the same position.
  host_->isExploreOpen = true;
  thumbnails().startRendering();
  savedThumbnails().startRendering();
  host_->queueRowThumbnails();
  // Remembers whether something was playing, so that closing explore does not start playback the
  // user had stopped.
  wasPlayingBeforeExplore = host_->pausePlayback();
  isExplorePresented = true;
}

void EditsTabModel::exploreDismissed() {
  host_->isExploreOpen = false;
  thumbnails().startRendering();
  savedThumbnails().startRendering();
  covers_->reset();
  revealRecentIfAsked();
  if (wasPlayingBeforeExplore) {
    // Reset before resuming, so one pause leads to one resume at most.
    wasPlayingBeforeExplore = false;
    host_->resumePlayback();
  }
}

int64_t EditsTabModel::exploreTotal() const {
  return static_cast<int64_t>(catalog().activeEdits(host_->media()).size());
}

// Notes the time and the total even when the tab is hidden. In that case
// editsTabVisibilityChanged() starts the count later.
void EditsTabModel::exploreEntryAppeared() {
  exploreAppearedAt = fnd::Clock::now();
  lastExploreTotal_ = exploreTotal();
  if (host_->isEditsTabVisible()) startExploreCountUp(lastExploreTotal_);
}

void EditsTabModel::editsTabVisibilityChanged() {
  if (host_->isEditsTabVisible()) startExploreCountUp(exploreTotal());
}

void EditsTabModel::exploreTotalChanged() {
  const int64_t total = exploreTotal();
  if (total == lastExploreTotal_) return;
  lastExploreTotal_ = total;
  // No count has run yet, so this total may start one. If the tab is hidden, the new total waits
  // for it to be shown.
  if (!exploreDidCountUp) {
    if (host_->isEditsTabVisible()) startExploreCountUp(total);
    return;
  }
  // Makes the steps still queued stale. If a run towards 120 holds generation 1 and the total
  // becomes 130, the generation is 2, 130 shows at once and the old steps are ignored.
  ++exploreCountGeneration;
  exploreShownCount = total;
}

void EditsTabModel::startExploreCountUp(int64_t total) {
  // The count runs once per model. An empty catalogue does not use up that chance, so edits that
  // arrive later can still start it.
  if (exploreDidCountUp || total < 1) return;
  exploreDidCountUp = true;
  runExploreCountUp(total, 0, exploreCountDelay(exploreAppearedAt, fnd::Clock::now()));
}

void EditsTabModel::runExploreCountUp(int64_t target, int64_t start, double delay) {
  const int64_t generation = ++exploreCountGeneration;
  if (target < 1) {
    exploreShownCount = 0;
    return;
  }
  // The start value is set without an animation, so only the steps upwards are seen to move.
  sui::withTransaction(sui::Transaction{std::nullopt, true}, [&] { exploreShownCount = start; });
  std::weak_ptr<EditsTabModel> weak = weak_from_this();
  for (const auto& step : exploreCountSteps(target, start, delay)) {
    // All steps are queued up front, each with its own delay. The value is copied because `step`
    // is a reference into a list that is gone when the timer fires.
    fnd::DispatchQueue::main()->asyncAfter(step.delay, [weak, generation, value = step.value] {
      if (auto self = weak.lock()) self->applyExploreCountStep(generation, value);
    });
  }
}

void EditsTabModel::applyExploreCountStep(int64_t generation, int64_t value) {
  // Besides stale steps, a step that would show the same number again is dropped, which saves an
  // empty animation.
  if (exploreCountGeneration != generation || exploreShownCount() == value) return;
  sui::withAnimation(sui::Animation::spring(0.15, 0.85), [&] { exploreShownCount = value; });
}

void EditsTabModel::showMessage(const std::string& text) { host_->showFeedback(text); }

void EditsTabModel::saveToCollection(const LightweightPreset& preset) {
  SaveEditRequest request;
  request.name = preset.name;
  request.media = host_->media();
  request.catalogID = preset.catalogID;
  request.objectID = preset.objectID;
  // The preset already has an object, so its id is returned and nothing new is created.
  request.create = [id = preset.objectID] { return id; };
  presentSaveSheetWhenDrawn(host_, saved_, std::move(request), revealWhenSaved(host_));
}

void EditsTabModel::saveCatalogEdit(const CatalogEdit& edit) {
  presentSaveSheetWhenDrawn(host_, saved_, catalogEditSaveRequest(*host_, saved_, edit),
                            revealWhenSaved(host_));
}

void EditsTabModel::removeFromOpenCollection(const LightweightPreset& preset) {
  // Looked up at the time of the tap; if the collection has closed by then, no alert appears.
  const auto collection = openCollection();
  if (!collection) return;
  // The alert may answer after the tab is gone, and then the message is simply dropped.
  std::weak_ptr<EditsTabModel> weak = weak_from_this();
  auto message = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->showMessage(text);
  };
  // "All saved" has no folder, so it takes the alert that removes the saved edit itself. The other
  // branch may read the folder because a collection that is not "all" has one.
  if (collection->isAll())
    saved_->presentRemoveSavedEditAlert(preset, message);
  else
    saved_->presentRemoveFromCollectionAlert(preset, host_->media(), *collection->folder, message);
}

}  // namespace mirvok
