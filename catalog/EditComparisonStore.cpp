/*
 * Requests join queued_, and process() takes them one at a time, renders on queue_ and returns to
 * the main thread to store the images, run the waiting completions and start the next.
 * isRendering_ and inFlight_ mark the one render under way. generation_ tells a result of the
 * current source from one started before invalidate(). recent_ runs from least to most recently
 * used and decides what storeEdited() evicts.
 */
#include "catalog/EditComparisonStore.h"

#include <algorithm>

#include "catalog/EditsHost.h"
#include "platform/foundation/DispatchQueue.h"

namespace mirvok {

// process() calls weak_from_this(), which is empty unless a shared_ptr owns the store; a render's
// result would then be dropped and isRendering_ stay set.
std::shared_ptr<EditComparisonStore> EditComparisonStore::make(
    const std::shared_ptr<EditsHost>& host) {
  return std::make_shared<EditComparisonStore>(host);
}

EditComparisonStore::EditComparisonStore(std::weak_ptr<EditsHost> host)
    : host_(std::move(host)),
      queue_(fnd::DispatchQueue::make("com.mirvok.edits.comparison", fnd::QoS::userInitiated)) {}

void EditComparisonStore::request(const LightweightPreset& preset, bool pin,
                                  std::function<void()> completion) {
  const std::string key = preset.stableKey();
  if (pin) pinned_ = key;
  if (edited_().count(key) && original_()) {
    std::erase(recent_, key);
    recent_.push_back(key);
    if (completion) completion();
    return;
  }
  if (completion) completions_[key].push_back(std::move(completion));
  // An edit waits in the queue at most once, and its newest request decides its place and preset;
  // a request without pin moves it to the back.
  std::erase_if(queued_, [&](const LightweightPreset& p) { return p.stableKey() == key; });
  if (pin) {
    queued_.insert(queued_.begin(), preset);  // the page on screen goes first
  } else {
    queued_.push_back(preset);
  }
  process();
}

// The list leaves the map before it runs, so a completion may call request() for the same key and
// start a new entry without touching the one being walked.
void EditComparisonStore::complete(const std::string& key) {
  auto it = completions_.find(key);
  if (it == completions_.end()) return;
  auto waiting = std::move(it->second);
  completions_.erase(it);
  for (auto& c : waiting) c();
}

void EditComparisonStore::process() {
  while (!isRendering_ && !queued_.empty()) {
    LightweightPreset preset = queued_.front();
    queued_.erase(queued_.begin());
    const std::string key = preset.stableKey();
    const bool needsOriginal = !original_();
    const bool needsEdited = !edited_().count(key);
    if (!needsOriginal && !needsEdited) {
      complete(key);
      continue;
    }
    if (!renderer_)
      if (auto host = host_.lock()) renderer_ = host->comparisonRenderer();
    if (!renderer_) {
      // Without a renderer no result would ever come, so the waiting completions run with no new
      // image.
      complete(key);
      continue;
    }
    isRendering_ = true;
    inFlight_ = preset;
    // The render works on its own copy, as invalidate() may reset renderer_ meanwhile.
    const auto renderer = *renderer_;
    const auto generation = generation_;
    std::weak_ptr<EditComparisonStore> weak = weak_from_this();
    queue_->async([weak, renderer, preset, key, generation, needsOriginal, needsEdited] {
      ImageRef original = needsOriginal && renderer.original ? renderer.original() : nullptr;
      ImageRef edited = needsEdited && renderer.edited ? renderer.edited(preset) : nullptr;
      fnd::DispatchQueue::main()->async([weak, key, generation, original, edited] {
        auto self = weak.lock();
        if (!self) return;
        self->isRendering_ = false;
        self->inFlight_.reset();
        if (generation != self->generation_) {
          // Images of the old source are discarded and the completions kept, as invalidate() has
          // seen to it that this preset is queued again.
          self->process();
          return;
        }
        if (original) self->original_ = original;
        if (edited) self->storeEdited(key, edited);
        self->complete(key);
        self->process();
      });
    });
  }
}

void EditComparisonStore::storeEdited(const std::string& key, ImageRef image) {
  auto all = edited_();
  all[key] = std::move(image);
  std::erase(recent_, key);
  recent_.push_back(key);
  // With nine keys and the oldest one pinned, the second oldest goes.
  while (recent_.size() > kCapacity) {
    const auto victim = std::find_if(recent_.begin(), recent_.end(), [&](const std::string& k) {
      return !pinned_ || k != *pinned_;
    });
    if (victim == recent_.end()) break;
    all.erase(*victim);
    recent_.erase(victim);
  }
  edited_ = std::move(all);
}

void EditComparisonStore::invalidate() {
  ++generation_;
  edited_ = {};
  recent_.clear();
  original_ = nullptr;
  renderer_.reset();
  // The render under way is of the old source: it renders again once that one returns.
  if (inFlight_) {
    const auto key = inFlight_->stableKey();
    const bool queued =
        std::any_of(queued_.begin(), queued_.end(),
                    [&](const LightweightPreset& p) { return p.stableKey() == key; });
    if (!queued) queued_.insert(queued_.begin(), *inFlight_);
  }
}

void EditComparisonStore::trim() {
  std::erase_if(queued_,
                [&](const LightweightPreset& p) { return !completions_.count(p.stableKey()); });
  const auto all = edited_();
  if (pinned_ && all.count(*pinned_)) {
    edited_ = std::map<std::string, ImageRef>{{*pinned_, all.at(*pinned_)}};
    recent_ = {*pinned_};
  } else {
    edited_ = {};
    recent_.clear();
    original_ = nullptr;
  }
}

void EditComparisonStore::drop(const std::string& key) {
  auto all = edited_();
  if (all.erase(key)) edited_ = std::move(all);
  std::erase(recent_, key);
}

// If page B pinned "b" after page A pinned "a", A's unpin("a") changes nothing.
void EditComparisonStore::unpin(const std::string& key) {
  if (pinned_ == key) pinned_.reset();
}

}  // namespace mirvok
