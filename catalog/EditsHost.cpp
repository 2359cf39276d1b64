/*
 * Connects the edits catalog, the recent and saved edits and the thumbnail caches for one editing
 * source. Catalog edits are turned into presets, and lists of presets are queued for drawing in
 * the order they are likely to be needed. Waiting is done by polling on the main queue with a time
 * limit, so no call here blocks until pictures are ready. The stores and caches are created on
 * first use, and several of them need the host itself, so it must be owned by a shared_ptr before
 * its methods are called. A new source version discards the pictures made from the old source.
 */
#include "catalog/EditsHost.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "catalog/CatalogEditParams.h"
#include "catalog/EditorActivity.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/RecentEditsStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "render/photo/TextureManager.h"

namespace mirvok {
namespace {

// Used to compare names without regard to case or outer blanks: " Warm\t" becomes "WARM". Text of
// blanks alone becomes empty. The cast to unsigned char is needed because toupper is undefined for
// negative char values.
std::string upperTrimmed(const std::string& text) {
  const char* space = " \t\n\r\v\f";
  const size_t start = text.find_first_not_of(space);
  std::string out = start == std::string::npos
                        ? std::string()
                        : text.substr(start, text.find_last_not_of(space) - start + 1);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Appends at most `n` items; a shorter list is appended whole. `from` must not be `out` itself,
// since inserting a vector's own range into it is undefined.
template <class T>
void appendFirst(std::vector<T>& out, const std::vector<T>& from, size_t n) {
  out.insert(out.end(), from.begin(),
             from.begin() + static_cast<std::ptrdiff_t>(std::min(n, from.size())));
}

constexpr std::string_view kCatalogPrefix = "catalog:";

// Polls until every one of `saved` has its thumbnail or the wait is over.
void whenDrawn(std::weak_ptr<EditsHost> weak, std::vector<LightweightPreset> saved, double started,
               double limit, std::function<void()> then) {
  // The wait holds the host weakly. If the host goes away, polling stops and `then` is not called.
  auto host = weak.lock();
  if (!host) return;
  auto& cache = host->savedThumbnails();
  if (!cache.allRendered(saved) && fnd::Clock::now() - started < limit) {
    fnd::DispatchQueue::main()->asyncAfter(
        EditsHost::kPollInterval,
        [weak, saved = std::move(saved), started, limit, then = std::move(then)]() mutable {
          whenDrawn(weak, std::move(saved), started, limit, std::move(then));
        });
    return;
  }
  // Reached when all is drawn and also when the time is up, so `then` must cope with missing
  // thumbnails.
  cache.flushPending();
  if (then) then();
}

}  // namespace

EditsHost::EditsHost(Stores stores) : stores_(std::move(stores)) {}

// The notification center would otherwise keep the blocks registered after the host is gone.
EditsHost::~EditsHost() {
  for (auto& token : observers_) token.remove();
}

// Call it once, after a shared_ptr owns the host; before that weak_from_this() is empty and the
// blocks would do nothing. They hold the host weakly, so observing does not keep it alive.
void EditsHost::start() {
  std::weak_ptr<EditsHost> weak = weak_from_this();
  auto& center = fnd::NotificationCenter::defaultCenter();
  const auto main = fnd::OperationQueue::main();
  observers_.push_back(center.addObserver(EditorActivity::kDidBecomeIdleNotification, nullptr, main,
                                          [weak](const fnd::Notification&) {
                                            if (auto self = weak.lock()) {
                                              self->tabThumbnails().startRendering();
                                              self->savedThumbnails().startRendering();
                                            }
                                          }));
  // A memory warning trims the tab thumbnails and the comparisons but leaves the saved thumbnails
  // alone; going to the background trims the comparisons only.
  observers_.push_back(center.addObserver(ui::kApplicationDidReceiveMemoryWarningNotification,
                                          nullptr, main, [weak](const fnd::Notification&) {
                                            if (auto self = weak.lock()) {
                                              self->tabThumbnails().trim();
                                              self->comparisons().trim();
                                            }
                                          }));
  observers_.push_back(center.addObserver(ui::kApplicationDidEnterBackgroundNotification, nullptr,
                                          main, [weak](const fnd::Notification&) {
                                            if (auto self = weak.lock()) self->comparisons().trim();
                                          }));
}

// A store passed in at construction wins; the shared one is looked up only when none was given.
EditsCatalogStore& EditsHost::catalog() {
  if (!stores_.catalog) stores_.catalog = EditsCatalogStore::shared();
  return *stores_.catalog;
}

// Held as a plain pointer and not owned, so a store passed in must outlive the host.
RecentEditsStore& EditsHost::recents() {
  if (!stores_.recents) stores_.recents = &RecentEditsStore::shared();
  return *stores_.recents;
}

// Must not be reached from a constructor: shared_from_this() throws while no shared_ptr owns the
// host.
EditComparisonStore& EditsHost::comparisons() {
  if (!comparisons_) comparisons_ = EditComparisonStore::make(shared_from_this());
  return *comparisons_;
}

std::shared_ptr<EditsThumbnailCache> EditsHost::tabThumbnailsRef() {
  if (!tabThumbnails_) tabThumbnails_ = EditsThumbnailCache::make(kTabThumbnailSize);
  return tabThumbnails_;
}

std::shared_ptr<EditsThumbnailCache> EditsHost::savedThumbnailsRef() {
  if (!savedThumbnails_) savedThumbnails_ = EditsThumbnailCache::make(kSavedThumbnailSize);
  return savedThumbnails_;
}

EditsThumbnailCache& EditsHost::tabThumbnails() { return *tabThumbnailsRef(); }
EditsThumbnailCache& EditsHost::savedThumbnails() { return *savedThumbnailsRef(); }

// Observers are told before the value changes. There is no check for an equal version, so setting
// the same number again also discards the pictures.
void EditsHost::setSourceVersion(int64_t version) {
  objectWillChange().send(sui::Void{});
  sourceVersion_ = version;
  comparisons().invalidate();
  tabThumbnails().reset(false);
  savedThumbnails().reset(false);
}

void EditsHost::invalidateSource() { setSourceVersion(sourceVersion_ + 1); }

void EditsHost::revealSaved(const std::vector<cd::ManagedObjectID>& collections) {
  // No collection sets only the flag, a single one names that collection, and several set neither.
  // The target is stored before the tab is shown, so it is already there when the tab appears.
  if (collections.empty())
    revealedSaved = SavedReveal{std::nullopt, true};
  else if (collections.size() == 1)
    revealedSaved = SavedReveal{collections.front(), false};
  else
    revealedSaved = SavedReveal{std::nullopt, false};
  showEditsTab();
}

// Gives the applied catalog edit only while it still describes the picture: the key must start
// with the prefix, and the edit must be in the catalog, active, of the current media and equal in
// parameters to the current preset. Adjusting a setting after applying it therefore gives nothing.
std::optional<CatalogEdit> EditsHost::appliedCatalogEdit() {
  const auto key = lastAppliedPresetKey();
  if (!key || key->rfind(kCatalogPrefix, 0) != 0) return std::nullopt;
  const std::string id(substringFromOffset(*key, kCatalogPrefix.size()));
  const auto it = catalog().edits().find(id);
  if (it == catalog().edits().end()) return std::nullopt;
  // Copied out of the store's map, so the result stays valid when a later sync replaces the
  // entries.
  const CatalogEdit edit = it->second;
  if (!edit.isActive || edit.media != media()) return std::nullopt;
  const auto current = currentPreset();
  if (!current) return std::nullopt;
  if (!presetParamsMatch(*current, preset(edit).params)) return std::nullopt;
  return edit;
}

std::optional<SaveEditRequest> EditsHost::catalogSaveRequest(const std::string& named) {
  const auto edit = appliedCatalogEdit();
  // The typed name only has to match loosely; the request then carries the catalog's own spelling.
  if (!edit || upperTrimmed(named) != upperTrimmed(edit->name)) return std::nullopt;
  const auto saved = SavedEditsStoring::installed();
  SaveEditRequest request;
  request.name = edit->name;
  request.media = media();
  request.catalogID = edit->id;
  request.objectID = saved->savedObjectID(edit->id, media());
  const PresetParams params = preset(*edit).params;
  const EditMedia m = media();
  // Captures values and the saved store, not the host. The request can thus be carried out later,
  // even if another edit has been applied or the media has changed by then.
  request.create = [saved, params, name = edit->name, id = edit->id, m] {
    return saved->createCatalogPreset(params, name, id, m);
  };
  return request;
}

// Presets from the general list come first, then those of each folder in turn. Nothing is filtered
// here, so a preset returned by both calls appears twice.
std::vector<LightweightPreset> EditsHost::savedPresets() {
  const auto saved = SavedEditsStoring::installed();
  auto out = saved->allSavedPresets(media());
  for (const auto& folder : saved->fetchFolders()) {
    auto inFolder = saved->presets(folder, media());
    out.insert(out.end(), inFolder.begin(), inFolder.end());
  }
  return out;
}

// Both caches have to be idle, because either may still be drawing from the shared textures.
void EditsHost::releaseTextureThumbnailsIfIdle() {
  if (!tabThumbnails().isIdle() || !savedThumbnails().isIdle()) return;
  TextureManager::shared().thumbnailCache.removeAllObjects();
}

// Leaves two cores free and stays between 1 and 4: 8 cores give 4, 4 give 2, and 2 give 1. It also
// covers hardware_concurrency() returning 0 for an unknown count, which gives 1.
int EditsHost::renderConcurrencyFor(int cores) { return std::clamp(cores - 2, 1, 4); }

int EditsHost::renderConcurrency() {
  return renderConcurrencyFor(static_cast<int>(std::thread::hardware_concurrency()));
}

// The order of the checks decides: prewarming stops background drawing altogether, and an open
// explore screen gets the full number even while the editor is busy. Otherwise half is used, at
// least 1: a concurrency of 4 gives 2, and 1 gives 1 instead of 0.
int EditsHost::backgroundRenderBudget() {
  if (isPrewarming) return 0;
  if (isExploreOpen) return renderConcurrency();
  if (EditorActivity::shared().isBusy()) return 1;
  return std::max(1, renderConcurrency() / 2);
}

void EditsHost::apply(const LightweightPreset& preset, std::function<void()> completion) {
  apply(preset);
  if (completion) completion();
}

// One preset is kept per edit id and reused while the edit's date is equal. Any other date, even
// an earlier one, calls `build` again; on a hit `build` is not called.
LightweightPreset EditsHost::cachedCatalogPreset(const CatalogEdit& edit,
                                                 const std::function<PresetParams()>& build) {
  const double updated = edit.updatedAt.timeIntervalSince1970();
  if (auto it = presetCache_.find(edit.id); it != presetCache_.end()) {
    if (it->second.updatedAt == updated) return it->second.preset;
    // The edit changed: what was made of the old one goes.
    const std::string key = it->second.preset.stableKey();
    tabThumbnails().drop(key);
    comparisons().drop(key);
  }
  LightweightPreset preset{edit.name, nullptr, build(), std::nullopt, edit.id};
  presetCache_[edit.id] = {updated, preset};
  return preset;
}

std::vector<std::string> EditsHost::tabCurationIDs(const std::optional<std::string>& selecting) {
  std::vector<std::string> ids;
  for (const auto& c : catalog().tabCurations(media())) ids.push_back(c.id);
  if (selecting) {
    // Moves the selected id to the front and keeps the order of the rest: a, b, c with c selected
    // becomes c, a, b. An id that is not in the list changes nothing.
    if (auto it = std::find(ids.begin(), ids.end(), *selecting); it != ids.end())
      std::rotate(ids.begin(), it, it + 1);
  }
  return ids;
}

// Joins the sections in order and keeps repeats: sections holding a and then b, a give a, b, a.
std::vector<CatalogEdit> EditsHost::sectionEdits(const std::string& curationID) {
  std::vector<CatalogEdit> out;
  for (const auto& s : catalog().tabSections(curationID, media()))
    out.insert(out.end(), s.edits.begin(), s.edits.end());
  return out;
}

std::vector<CatalogEdit> EditsHost::recentCatalogEdits() {
  std::vector<CatalogEdit> out;
  // The recent items can be of more than one kind; only catalog edits are kept, in their order.
  for (const auto& item : recents().items(media(), catalog()))
    if (const auto* e = std::get_if<CatalogEdit>(&item)) out.push_back(*e);
  return out;
}

std::vector<LightweightPreset> EditsHost::firstRowPresets() {
  const auto ids = tabCurationIDs(std::nullopt);
  std::vector<LightweightPreset> out;
  if (ids.empty()) return out;
  std::vector<CatalogEdit> row;
  appendFirst(row, sectionEdits(ids.front()), 5);
  for (const auto& e : row) out.push_back(preset(e));
  return out;
}

// What to draw after the first row: up to five recent edits, five from each further tab, and with
// rows four from each of the first two. Three tabs and two rows give at most 5 + 10 + 8 = 23. Tabs
// start at index 1 because firstRowPresets() covers the first.
std::vector<LightweightPreset> EditsHost::morePresets(bool includeRows) {
  std::vector<CatalogEdit> edits;
  appendFirst(edits, recentCatalogEdits(), 5);
  const auto ids = tabCurationIDs(std::nullopt);
  for (size_t i = 1; i < ids.size(); ++i) appendFirst(edits, sectionEdits(ids[i]), 5);
  if (includeRows) {
    const auto rows = catalog().rowCurations(media());
    for (size_t i = 0; i < std::min<size_t>(2, rows.size()); ++i) appendFirst(edits, rows[i], 4);
  }
  std::vector<LightweightPreset> out;
  for (const auto& e : edits) out.push_back(preset(e));
  return out;
}

void EditsHost::requestTabThumbnails(const std::optional<std::string>& selecting,
                                     bool prioritizeFirstRow, bool includeSaved) {
  const auto ids = tabCurationIDs(selecting);
  const auto first = ids.empty() ? std::vector<CatalogEdit>{} : sectionEdits(ids.front());
  const auto rows = catalog().rowCurations(media());
  const auto recent = recentCatalogEdits();
  // The order is the drawing priority: a few from each place that shows first, then the complete
  // lists. Edits therefore occur more than once, such as the first five of the selected tab, which
  // come again with its full list.
  std::vector<CatalogEdit> list;
  appendFirst(list, first, 5);
  appendFirst(list, recent, 5);
  for (size_t i = 0; i < std::min<size_t>(3, rows.size()); ++i) appendFirst(list, rows[i], 4);
  list.insert(list.end(), first.begin(), first.end());
  list.insert(list.end(), recent.begin(), recent.end());
  std::vector<std::vector<CatalogEdit>> further;
  for (size_t i = 1; i < ids.size(); ++i) further.push_back(sectionEdits(ids[i]));
  // Every further tab gets its first five before any of them gets the rest, so switching tabs
  // early finds a started row.
  for (const auto& f : further) appendFirst(list, f, 5);
  for (const auto& f : further) list.insert(list.end(), f.begin(), f.end());

  std::vector<LightweightPreset> presets;
  for (const auto& e : list) presets.push_back(preset(e));
  const auto self = shared_from_this();
  tabThumbnails().queue(presets, self);
  if (prioritizeFirstRow) {
    std::vector<LightweightPreset> row;
    for (const auto& e : first) row.push_back(preset(e));
    tabThumbnails().queueFirst(row, self);
  }
  if (includeSaved) savedThumbnails().queue(savedPresets(), self);
}

void EditsHost::queueRowThumbnails() {
  std::vector<LightweightPreset> presets;
  for (const auto& row : catalog().rowCurations(media()))
    for (const auto& e : row) presets.push_back(preset(e));
  tabThumbnails().queue(presets, shared_from_this());
}

// Draws the first thumbnails ahead of other work. The two lists are fixed here and handed from
// poll to poll, so a catalog change meanwhile does not alter what is waited for. The flag and the
// priority work begun here are both ended in the last prewarmStep().
void EditsHost::prewarm(bool includeRows, double minWait, double maxWait,
                        std::function<void()> completion) {
  auto first = firstRowPresets();
  auto more = morePresets(includeRows);
  isPrewarming = true;
  EditorActivity::shared().beginPriorityWork();
  std::vector<LightweightPreset> all = first;
  all.insert(all.end(), more.begin(), more.end());
  tabThumbnails().requestUrgentBatch(all, shared_from_this());
  requestTabThumbnails(std::nullopt, false, false);
  prewarmStep(fnd::Clock::now(), std::move(first), std::move(more), minWait, maxWait,
              std::move(completion));
}

void EditsHost::prewarmStep(double started, std::vector<LightweightPreset> first,
                            std::vector<LightweightPreset> more, double minWait, double maxWait,
                            std::function<void()> completion) {
  const double elapsed = fnd::Clock::now() - started;
  auto& tab = tabThumbnails();
  // Ends once the first row is drawn and either the rest is too or `minWait` has passed; `maxWait`
  // ends it regardless. With 0.5 and 2, a first row ready at 0.3 waits for the others until 0.5,
  // and a row that never gets ready until 2, give or take one poll.
  const bool done = (tab.allRendered(first) && (elapsed >= minWait || tab.allRendered(more))) ||
                    elapsed >= maxWait;
  if (!done) {
    auto self = shared_from_this();  // the host lives until the prewarm ends
    fnd::DispatchQueue::main()->asyncAfter(
        kPollInterval, [self, started, first = std::move(first), more = std::move(more), minWait,
                        maxWait, completion = std::move(completion)]() mutable {
          // Builds a joined copy, since both lists are still needed for the next step. The batch
          // is asked for again at each poll.
          std::vector<LightweightPreset> again = first;
          again.insert(again.end(), more.begin(), more.end());
          self->tabThumbnails().requestUrgentBatch(again, self);
          self->prewarmStep(started, std::move(first), std::move(more), minWait, maxWait,
                            std::move(completion));
        });
    return;
  }
  tab.flushPending();
  // Cleared before rendering starts again, because backgroundRenderBudget() returns 0 while it is
  // set. The saved presets are queued last, after `completion` has run.
  isPrewarming = false;
  EditorActivity::shared().endPriorityWork();
  tab.startRendering();
  savedThumbnails().startRendering();
  if (completion) completion();
  savedThumbnails().queue(savedPresets(), shared_from_this());
}

// `then` can run before this returns, when everything is already drawn, and at the latest about
// `limit` seconds later. Unlike a prewarm, the wait does not keep the host alive.
void EditsHost::whenSavedThumbnailsDrawn(double limit, std::function<void()> then) {
  auto saved = savedPresets();
  savedThumbnails().requestUrgentBatch(saved, shared_from_this());
  whenDrawn(weak_from_this(), std::move(saved), fnd::Clock::now(), limit, std::move(then));
}

// `start` is the time the waiting began and is passed on unchanged, so `catalogWait` limits the
// whole wait and not a single poll. When it runs out, the prewarm goes ahead with whatever the
// catalog holds.
void EditsHost::prewarmWhenCatalogReady(double start, double catalogWait, bool includeRows,
                                        double minWait, double maxWait,
                                        std::function<void()> completion) {
  if (catalog().isSyncing() && fnd::Clock::now() - start < catalogWait) {
    auto self = shared_from_this();
    fnd::DispatchQueue::main()->asyncAfter(
        kPollInterval, [self, start, catalogWait, includeRows, minWait, maxWait,
                        completion = std::move(completion)]() mutable {
          self->prewarmWhenCatalogReady(start, catalogWait, includeRows, minWait, maxWait,
                                        std::move(completion));
        });
    return;
  }
  prewarm(includeRows, minWait, maxWait, std::move(completion));
}

// The sheet waits for the saved thumbnails, up to the prewarm limit. Host and store are held
// weakly meanwhile; if either is null at the start or gone by then, no sheet appears and
// `onFinish` is not called from here.
void presentSaveSheetWhenDrawn(const std::shared_ptr<EditsHost>& host,
                               const std::shared_ptr<SavedEditsStoring>& store,
                               SaveEditRequest request,
                               std::function<void(const SaveSheetResult&)> onFinish) {
  if (!host || !store) return;
  std::weak_ptr<EditsHost> weakHost = host;
  std::weak_ptr<SavedEditsStoring> weakStore = store;
  host->whenSavedThumbnailsDrawn(
      EditsHost::kSaveSheetPrewarm, [weakHost, weakStore, request = std::move(request),
                                     onFinish = std::move(onFinish)]() mutable {
        auto h = weakHost.lock();
        auto s = weakStore.lock();
        if (h && s) s->presentSaveToCollection(request, h, true, std::move(onFinish));
      });
}

}  // namespace mirvok
