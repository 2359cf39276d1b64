/*
 * Takes preset thumbnails from request to publication. Requests wait in an urgent or a background
 * list; startRendering picks from them, urgent first, within the host's limits, and sends each
 * render to a concurrent queue. The result returns on the main queue, where finished frees the
 * slot, stores the image and starts more work. Stored images gather in a pending map and are
 * published together. The lists, sets and counters have no lock and depend on staying on the main
 * thread; a mutex guards only the count of renders shared by the caches.
 */
#include "catalog/EditsThumbnailCache.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "catalog/EditsHost.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

namespace mirvok {
namespace {

// The renders of every cache that have started and not ended; never destroyed, as a render may
// end while the process exits.
struct InFlight {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};
InFlight& inFlight() {
  static auto* renders = new InFlight();
  return *renders;
}

}  // namespace

// Blocks the calling thread. On return the results have been posted to the main queue, but
// finished need not have run for them.
void EditsThumbnailCache::waitForRendersInFlight() {
  InFlight& f = inFlight();
  std::unique_lock lock(f.mutex);
  f.ended.wait(lock, [&] { return f.count == 0; });
}

std::shared_ptr<EditsThumbnailCache> EditsThumbnailCache::make(cg::Size outputSize) {
  return std::make_shared<EditsThumbnailCache>(outputSize);
}

EditsThumbnailCache::EditsThumbnailCache(cg::Size outputSize)
    : outputSize_(outputSize),
      urgentQueue_(fnd::DispatchQueue::make("com.mirvok.edits.thumbnails.urgent",
                                            fnd::QoS::userInitiated,
                                            fnd::DispatchQueue::Attributes::concurrent)),
      backgroundQueue_(fnd::DispatchQueue::make("com.mirvok.edits.thumbnails.background",
                                                fnd::QoS::utility,
                                                fnd::DispatchQueue::Attributes::concurrent)) {}

bool EditsThumbnailCache::isKnown(const std::string& key) const {
  return contains(key) || rendering_.count(key) > 0;
}

bool EditsThumbnailCache::contains(const std::string& key) const {
  // A pending image counts as present: its render is over, though observers cannot see it yet.
  return pending_.count(key) > 0 || thumbnails_().count(key) > 0;
}

void EditsThumbnailCache::remember(const std::shared_ptr<EditsHost>& host) {
  // A null host leaves the earlier one in place.
  if (host) host_ = host;
}

void EditsThumbnailCache::queue(const std::vector<LightweightPreset>& presets,
                                const std::shared_ptr<EditsHost>& host) {
  remember(host);
  for (const auto& p : presets) {
    const auto k = key(p);
    // A key waiting in the urgent list is not looked for here, so it may stand in both lists;
    // pickNext discards the second copy once the key is known.
    if (isKnown(k) || queuedNames_.count(k)) continue;
    queued_.push_back(p);
    queuedNames_.insert(k);
  }
  startRendering();
}

void EditsThumbnailCache::queueFirst(const std::vector<LightweightPreset>& presets,
                                     const std::shared_ptr<EditsHost>& host) {
  remember(host);
  std::vector<LightweightPreset> front;
  std::set<std::string> frontKeys;
  for (const auto& p : presets) {
    const auto k = key(p);
    if (isKnown(k) || !frontKeys.insert(k).second) continue;
    front.push_back(p);
  }
  // Takes out the old entries of the moved keys, so they change place instead of appearing twice.
  // With A, B, C queued, queueFirst of C, D gives C, D, A, B.
  std::erase_if(queued_, [&](const LightweightPreset& p) { return frontKeys.count(key(p)) > 0; });
  queued_.insert(queued_.begin(), front.begin(), front.end());
  queuedNames_.insert(frontKeys.begin(), frontKeys.end());
  startRendering();
}

void EditsThumbnailCache::requestUrgent(const LightweightPreset& preset,
                                        const std::shared_ptr<EditsHost>& host) {
  remember(host);
  const auto k = key(preset);
  const bool waiting = std::any_of(urgent_.begin(), urgent_.end(),
                                   [&](const LightweightPreset& p) { return key(p) == k; });
  if (isKnown(k) || waiting) return;
  urgent_.push_back(preset);
  startRendering();
}

void EditsThumbnailCache::requestUrgentBatch(const std::vector<LightweightPreset>& presets,
                                             const std::shared_ptr<EditsHost>& host) {
  for (const auto& p : presets) requestUrgent(p, host);
}

void EditsThumbnailCache::deprioritize(const LightweightPreset& preset) {
  const auto k = key(preset);
  const auto it = std::find_if(urgent_.begin(), urgent_.end(),
                               [&](const LightweightPreset& p) { return key(p) == k; });
  // Work that has already started is no longer in the urgent list, so it runs on undisturbed.
  if (it == urgent_.end()) return;
  urgent_.erase(it);
  if (queuedNames_.insert(k).second) queued_.push_back(preset);
}

void EditsThumbnailCache::setOnScreen(const std::string& key, bool onScreen) {
  if (onScreen)
    onScreen_.insert(key);
  else
    onScreen_.erase(key);
}

bool EditsThumbnailCache::allRendered(const std::vector<LightweightPreset>& presets) const {
  return std::all_of(presets.begin(), presets.end(),
                     [&](const LightweightPreset& p) { return contains(key(p)); });
}

std::vector<std::string> EditsThumbnailCache::urgentKeys() const {
  std::vector<std::string> out;
  for (const auto& p : urgent_) out.push_back(key(p));
  return out;
}

std::vector<std::string> EditsThumbnailCache::queuedKeys() const {
  std::vector<std::string> out;
  for (const auto& p : queued_) out.push_back(key(p));
  return out;
}

// Removes entries until it finds one whose key is not yet published, pending or rendering. The out
// parameters are set only when it returns true.
bool EditsThumbnailCache::pickNext(bool allowBackground, LightweightPreset& out, bool& urgent) {
  while (!urgent_.empty()) {
    LightweightPreset p = urgent_.front();
    urgent_.erase(urgent_.begin());
    if (isKnown(key(p))) continue;
    out = std::move(p);
    urgent = true;
    return true;
  }
  if (!allowBackground) return false;
  while (!queued_.empty()) {
    LightweightPreset p = queued_.front();
    queued_.erase(queued_.begin());
    if (isKnown(key(p))) {
      queuedNames_.erase(key(p));
      continue;
    }
    out = std::move(p);
    urgent = false;
    return true;
  }
  return false;
}

void EditsThumbnailCache::startRendering() {
  const auto host = host_.lock();
  // With the host gone, work goes on one render at a time, provided a renderer was fetched
  // earlier.
  const int limit = host ? std::max(1, host->renderConcurrency()) : 1;
  if (static_cast<int>(rendering_.size()) >= limit || (urgent_.empty() && queued_.empty())) return;
  if (!renderer_ && host) renderer_ = host->thumbnailRenderer();
  if (!renderer_) return;
  // With a limit of 4 and a background budget of 2, at most two background renders start, which
  // leaves two slots that only urgent work can take. A budget of 0 holds the background list back
  // entirely.
  const int backgroundLimit = host ? host->backgroundRenderBudget() : limit;
  while (static_cast<int>(rendering_.size()) < limit) {
    LightweightPreset preset;
    bool urgent = false;
    if (!pickNext(renderingBackground_ < backgroundLimit, preset, urgent)) return;
    const auto k = key(preset);
    queuedNames_.erase(k);
    // Entered before the dispatch, so that the next turn of the loop sees the slot as taken and
    // skips another request for the same key.
    rendering_.insert(k);
    if (!urgent) ++renderingBackground_;
    std::weak_ptr<EditsThumbnailCache> weak = weak_from_this();
    // The render runs off the main thread, so it gets copies of what it needs and reads no member
    // of the cache.
    const auto renderer = renderer_;
    const auto size = outputSize_;
    const auto generation = generation_;
    {
      // Counted before the dispatch; otherwise a wait could see zero while this render is still to
      // come.
      std::lock_guard lock(inFlight().mutex);
      ++inFlight().count;
    }
    (urgent ? urgentQueue_ : backgroundQueue_)
        ->async([weak, renderer, preset, size, generation, urgent, k] {
          ImageRef image = renderer(preset, size);
          fnd::DispatchQueue::main()->async([weak, k, urgent, generation, image] {
            if (auto self = weak.lock()) self->finished(k, urgent, generation, image);
          });
          // Ends once its result is on the main queue, so a wait for renders covers the hand-off.
          InFlight& f = inFlight();
          std::lock_guard lock(f.mutex);
          if (--f.count == 0) f.ended.notify_all();
        });
  }
}

void EditsThumbnailCache::finished(const std::string& key, bool urgent, uint64_t generation,
                                   ImageRef image) {
  // A result from before a reset is ignored whole: reset has already cleared the bookkeeping, and
  // erasing the key here could free the slot of a newer render of the same edit.
  if (generation != generation_) return;
  rendering_.erase(key);
  if (!urgent) renderingBackground_ = std::max(0, renderingBackground_ - 1);
  // A failed render stores nothing, which leaves the key unknown, so it can be requested again.
  if (image) store(key, std::move(image));
  startRendering();
  if (isIdle())
    if (auto host = host_.lock()) host->releaseTextureThumbnailsIfIdle();
}

// Publishes at once if the last flush is at least 0.15 s old, otherwise sets one timer for the
// rest of the interval. After a flush at 10.00, an image at 10.05 waits 0.10 s, and others
// arriving meanwhile join the same flush.
void EditsThumbnailCache::store(const std::string& key, ImageRef image) {
  pending_[key] = std::move(image);
  if (flushScheduled_) return;
  const double now = fnd::Clock::now();
  if (now - lastFlush_ >= kFlushInterval) {
    flushPending();
    return;
  }
  flushScheduled_ = true;
  std::weak_ptr<EditsThumbnailCache> weak = weak_from_this();
  fnd::DispatchQueue::main()->asyncAfter(lastFlush_ + kFlushInterval - now, [weak] {
    if (auto self = weak.lock()) {
      // Cleared here and not in flushPending, because a direct flush leaves this timer still due.
      self->flushScheduled_ = false;
      self->flushPending();
    }
  });
}

void EditsThumbnailCache::flushPending() {
  if (pending_.empty()) return;
  lastFlush_ = fnd::Clock::now();
  // The batch is merged into a copy and assigned once, so that the published value changes once
  // and not per image.
  auto all = thumbnails_();
  for (auto& [k, image] : pending_) all[k] = std::move(image);
  pending_.clear();
  thumbnails_ = std::move(all);
}

// Urgent requests and running renders are left alone, so their images still arrive afterwards.
void EditsThumbnailCache::trim() {
  queued_.clear();
  queuedNames_.clear();
  std::erase_if(pending_, [&](const auto& entry) { return !onScreen_.count(entry.first); });
  auto all = thumbnails_();
  std::erase_if(all, [&](const auto& entry) { return !onScreen_.count(entry.first); });
  thumbnails_ = std::move(all);
}

void EditsThumbnailCache::reset(bool keepOnScreen) {
  // Running renders carry the old number, which makes finished ignore them.
  ++generation_;
  const std::set<std::string> keep = keepOnScreen ? onScreen_ : std::set<std::string>{};
  std::erase_if(pending_, [&](const auto& entry) { return !keep.count(entry.first); });
  auto all = thumbnails_();
  std::erase_if(all, [&](const auto& entry) { return !keep.count(entry.first); });
  thumbnails_ = std::move(all);
  urgent_.clear();
  queued_.clear();
  queuedNames_.clear();
  rendering_.clear();
  renderingBackground_ = 0;
  // The next start asks the host for a renderer again; keeping this one would go on rendering with
  // what it was made for.
  renderer_ = nullptr;
}

void EditsThumbnailCache::drop(const std::string& key) {
  pending_.erase(key);
  auto all = thumbnails_();
  // Assigned only if the key was published, so dropping an unknown key notifies nobody.
  if (all.erase(key)) thumbnails_ = std::move(all);
}

}  // namespace mirvok
