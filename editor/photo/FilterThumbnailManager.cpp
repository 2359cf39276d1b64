/*
 * Keeps one thumbnail for each look position of the strip and fills them in the background in two
 * passes, first the looks that thumbnailPriorityOrder puts forward, then whatever is still empty
 * in strip order. Changing the sections or base picture, stopping or clearing starts a new
 * generation. A warm-up carries the generation it began with, and once that is outdated it stops
 * and its late results are dropped. Sections and a base picture must be set before startWarmUp,
 * since setting either one later ends the run.
 */
#include "editor/photo/FilterThumbnailManager.h"

#include <chrono>
#include <map>
#include <thread>

#include "catalog/EditorActivity.h"
#include "home/HomeVC.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RenderGate.h"
#include "ui/ImageRedraw.h"

namespace mirvok {

using ImageRef = std::shared_ptr<const ui::Image>;

std::shared_ptr<FilterThumbnailManager> FilterThumbnailManager::shared() {
  static const auto manager =
      make(&FilterThumbnailManager::renderThumbnail,
           {fnd::DispatchQueue::global(fnd::QoS::userInitiated),
            fnd::DispatchQueue::global(fnd::QoS::utility), HomeVC::backgroundWork()});
  return manager;
}

void installFilterThumbnails() { LookThumbnailProviding::install(FilterThumbnailManager::shared()); }

void FilterThumbnailManager::dispatch(const std::shared_ptr<fnd::DispatchQueue>& queue,
                                      std::function<void()> work) {
  // Work sent with a group can be waited for through that group. The closing step that
  // warmRemaining sends to the main queue does not pass through here, so the group does not cover
  // it.
  if (queues_.group)
    queue->async(queues_.group, std::move(work));
  else
    queue->async(std::move(work));
}

std::shared_ptr<FilterThumbnailManager> FilterThumbnailManager::make(Renderer renderer,
                                                                     Queues queues) {
  // The object has to be owned by a shared_ptr from the start, because the warm-up passes call
  // shared_from_this.
  return std::shared_ptr<FilterThumbnailManager>(
      new FilterThumbnailManager(std::move(renderer), std::move(queues)));
}

ImageRef FilterThumbnailManager::renderThumbnail(const std::optional<std::string>& lookId,
                                                 const ImageRef& base, bool withLooks) {
  // Without looks the cell is just the base picture filled to the cell size, and neither the
  // render gate nor an editor is involved.
  if (!withLooks) return filledPreview(base, kCellSize);
  // The pass lives until the function returns, so building the editor and rendering both happen
  // while it is held.
  const auto pass = RenderGate::shared().enter(RenderGate::Kind::thumbnail);
  auto editor = KivEditor::make(base, kCellSize);
  editor->selectedFilter = lookId.value_or("");
  editor->adjustments = LAdjustments::make();
  editor->textLayers.clear();
  return editor->renderPreviewImage(true);
}

// Callers hold dataLock_. A render already under way is not interrupted; warm notices the change
// afterwards and discards the picture.
void FilterThumbnailManager::newGeneration() { ++generation_; }

void FilterThumbnailManager::setSections(const std::vector<LFilterCollection>& sections) {
  // Built before taking the lock, so readers wait only for the swap. A null look still gets an
  // item without an id, which keeps item indexes in step with the collections.
  std::vector<Section> built;
  built.reserve(sections.size());
  for (const auto& collection : sections) {
    Section section{collection.section, {}};
    for (const auto& look : collection.filters)
      section.items.push_back({look ? look->id : std::nullopt, nullptr});
    built.push_back(std::move(section));
  }
  std::lock_guard lock(dataLock_);
  sections_ = std::move(built);
  newGeneration();
}

void FilterThumbnailManager::setBaseImage(ImageRef image) {
  base_ = filledPreview(image, kBaseSize);
  std::lock_guard lock(dataLock_);
  newGeneration();
}

ImageRef FilterThumbnailManager::baseImage() const { return base_; }

ImageRef FilterThumbnailManager::thumbnail(int64_t section, int64_t item) const {
  std::lock_guard lock(dataLock_);
  // Positions outside the strip give null, just like a look that has not been rendered yet.
  if (section < 0 || item < 0 || size_t(section) >= sections_.size()) return nullptr;
  const auto& items = sections_[size_t(section)].items;
  return size_t(item) < items.size() ? items[size_t(item)].thumbnail : nullptr;
}

void FilterThumbnailManager::setOnScreen(bool onScreen) {
  // A lock of its own, so switching menus never waits for work done under dataLock_.
  std::lock_guard lock(onScreenLock_);
  onScreen_ = onScreen;
}

void FilterThumbnailManager::stopWarming() {
  std::lock_guard lock(dataLock_);
  newGeneration();
}

// Drops the base picture along with the thumbnails, so setBaseImage has to be called again before
// startWarmUp will do anything.
void FilterThumbnailManager::clearCache() {
  {
    std::lock_guard lock(dataLock_);
    for (auto& section : sections_)
      for (auto& item : section.items) item.thumbnail = nullptr;
    newGeneration();
  }
  base_ = nullptr;
  fnd::print("🗑️ Filter thumbnail cache cleared");
}

void FilterThumbnailManager::startWarmUp(const std::shared_ptr<KivImage>& image,
                                         const std::string& look) {
  uint64_t run = 0;
  std::vector<Section> copy;
  {
    std::lock_guard lock(dataLock_);
    // Only a run of the current generation blocks a new one. With both at 4 the call is ignored,
    // its look included; after stopWarming moves the generation to 5, a new run may start while
    // run 4 is still winding down.
    if (running_ == generation_) return;  // one warm-up at a time
    if (!base_) {
      fnd::print("❌ FilterThumbnailManager: Base image not set!");
      return;
    }
    run = generation_;
    running_ = run;
    copy = sections_;
  }
  std::vector<std::string> ids;
  // One look may appear in several sections, so all its positions are gathered and a look in the
  // priority order is filled everywhere it appears.
  std::map<std::string, std::vector<Position>> positions;
  for (size_t s = 0; s < copy.size(); ++s)
    for (size_t i = 0; i < copy[s].items.size(); ++i) {
      const std::string id = copy[s].items[i].lookId.value_or("");
      ids.push_back(id);
      positions[id].push_back({s, i});
    }
  std::vector<Position> priority;
  for (const auto& id : thumbnailPriorityOrder(ids, look))
    for (const auto& p : positions[id]) priority.push_back(p);

  // Queued work holds the manager weakly, so a waiting pass does not keep it alive and does
  // nothing once it is gone.
  std::weak_ptr<FilterThumbnailManager> weak = shared_from_this();
  // The image is used only for being null or not: with null, cells get the plain base picture
  // instead of their looks.
  dispatch(queues_.priority, [weak, run, priority = std::move(priority), base = base_,
                           withLooks = image != nullptr] {
    if (auto self = weak.lock()) self->warmPriority(run, priority, base, withLooks);
  });
}

void FilterThumbnailManager::warm(uint64_t run, Position p, const ImageRef& base, bool withLooks) {
  std::optional<std::string> lookId;
  {
    std::lock_guard lock(dataLock_);
    if (!isCurrent(run) || p.section >= sections_.size() ||
        p.item >= sections_[p.section].items.size())
      return;
    const Item& item = sections_[p.section].items[p.item];
    // Already filled, for example by the priority pass, so it is not rendered again.
    if (item.thumbnail) return;
    lookId = item.lookId;
  }
  // Rendered without the lock, so the strip can go on reading thumbnails meanwhile. The sections
  // may change in that time, which is why the run, the bounds and the look id are all checked
  // again before storing.
  ImageRef picture = renderer_(lookId, base, withLooks);
  std::lock_guard lock(dataLock_);
  if (!isCurrent(run) || p.section >= sections_.size() ||
      p.item >= sections_[p.section].items.size())
    return;
  Item& item = sections_[p.section].items[p.item];
  if (item.lookId == lookId) item.thumbnail = std::move(picture);
}

void FilterThumbnailManager::warmPriority(uint64_t run, std::vector<Position> positions,
                                          ImageRef base, bool withLooks) {
  for (const auto& p : positions) {
    {
      std::lock_guard lock(dataLock_);
      // Leaves the loop rather than the function: the second pass is still queued, and although it
      // renders nothing for an outdated run, it leads to finishWarmUp.
      if (!isCurrent(run)) break;
    }
    warm(run, p, base, withLooks);
  }
  std::weak_ptr<FilterThumbnailManager> weak = shared_from_this();
  dispatch(queues_.remaining, [weak, run, base = std::move(base), withLooks] {
    if (auto self = weak.lock()) self->warmRemaining(run, base, withLooks);
  });
}

void FilterThumbnailManager::warmRemaining(uint64_t run, ImageRef base, bool withLooks) {
  std::vector<size_t> counts;
  {
    std::lock_guard lock(dataLock_);
    for (const auto& section : sections_) counts.push_back(section.items.size());
  }
  auto current = [&] {
    std::lock_guard lock(dataLock_);
    return isCurrent(run);
  };
  // A position that no longer exists counts as done, because counts was taken at the start and the
  // sections may have been replaced by shorter ones.
  auto done = [&](Position p) {
    std::lock_guard lock(dataLock_);
    return p.section >= sections_.size() || p.item >= sections_[p.section].items.size() ||
           sections_[p.section].items[p.item].thumbnail != nullptr;
  };
  // Wrapped in a lambda called on the spot, so that a return leaves both loops but still reaches
  // the finishing step below. Without that step running_ would stay set and block further warm-ups
  // of the same generation.
  [&] {
    for (size_t s = 0; s < counts.size(); ++s)
      for (size_t i = 0; i < counts[s]; ++i) {
        if (!current()) return;
        if (done({s, i})) continue;
        // Waits between thumbnails while priority work is going on, unless the strip is on screen
        // and needs its pictures. The inner block releases the lock before the sleep, so
        // setOnScreen is not held up.
        while (EditorActivity::shared().priorityWork() >= 1) {
          {
            std::lock_guard lock(onScreenLock_);
            if (onScreen_) break;
          }
          std::this_thread::sleep_for(std::chrono::duration<double>(kStepAsideInterval));
        }
        // The wait can be long, so the run may have become outdated since the check at the top of
        // the loop.
        if (!current()) return;
        warm(run, {s, i}, base, withLooks);
      }
  }();
  std::weak_ptr<FilterThumbnailManager> weak = shared_from_this();
  fnd::DispatchQueue::main()->async([weak, run] {
    if (auto self = weak.lock()) self->finishWarmUp(run);
    fnd::print("✅ All filter thumbnails rendered!");
  });
}

void FilterThumbnailManager::finishWarmUp(uint64_t run) {
  std::lock_guard lock(dataLock_);
  // An older run that finishes late must not clear a newer one: if run 5 has started, the end of
  // run 4 leaves running_ at 5.
  if (running_ == run) running_.reset();
}

}  // namespace mirvok
