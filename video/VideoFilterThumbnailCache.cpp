/*
 * Renders a small preview of each look over one video frame and publishes the results as a map
 * from code to tile. Work moves through three queues: the main queue reads the selection and plans
 * the order, a global queue renders the priority codes without pause, and the cache's own utility
 * queue renders the rest, pausing for urgent work. Tiles return to the main queue through `store`.
 * A dispatch group entered once per `generate` must be left on each way out, or `waitForWork`
 * would never return.
 */
#include "video/VideoFilterThumbnailCache.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>
#include <thread>

#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "render/video/VideoFramePipeline.h"
#include "video/VideoTile.h"

namespace mirvok {
namespace {

// Stands in when nothing is installed; with a count of 0, `yieldToUrgentWork` never sleeps.
class NothingUrgent final : public ThumbnailWorkActivity {
 public:
  int64_t priorityWork() const override { return 0; }
};

// Guards `activity`, which is installed on one thread and read from the cache's background queue.
std::mutex activityMutex;
std::shared_ptr<ThumbnailWorkActivity> activity;

// Keeps the collections' order and any duplicates; null filters and filters without an id are
// skipped, so positions count only usable codes.
std::vector<std::string> codesOf(const std::vector<LFilterCollection>& collections) {
  std::vector<std::string> codes;
  for (const auto& collection : collections)
    for (const auto& filter : collection.filters)
      if (filter && filter->id) codes.push_back(*filter->id);
  return codes;
}

bool isPopular(const std::string& section) {
  std::string lower = section;
  // The `unsigned char` parameter matters: `std::tolower` is undefined for the negative values a
  // plain `char` can hold in non-ASCII text.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "popular";
}

}  // namespace

std::shared_ptr<ThumbnailWorkActivity> ThumbnailWorkActivity::installed() {
  std::lock_guard lock(activityMutex);
  // Runs on first use and again after `install(nullptr)`, so callers never get a null pointer.
  if (!activity) activity = std::make_shared<NothingUrgent>();
  return activity;
}

void ThumbnailWorkActivity::install(std::shared_ptr<ThumbnailWorkActivity> a) {
  std::lock_guard lock(activityMutex);
  activity = std::move(a);
}

std::vector<std::string> thumbnailPriorityOrder(const std::vector<std::string>& codes,
                                                const std::string& selected) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  // Signed indexes let `i - d` fall below zero and be dropped here. The set keeps a code's first,
  // most urgent place: for A B A C with A selected, the result is A B C.
  auto add = [&](int64_t i) {
    if (i >= 0 && i < int64_t(codes.size()) && seen.insert(codes[size_t(i)]).second)
      out.push_back(codes[size_t(i)]);
  };
  for (int64_t i = 0; i < int64_t(codes.size()); ++i) {
    if (codes[size_t(i)] != selected) continue;
    add(i);
    for (int64_t d = 1; d <= 3; ++d) {
      add(i + d);
      add(i - d);
    }
  }
  for (int64_t i = 0; i < 6; ++i) add(i);
  return out;
}

VideoFilterThumbnailCache::VideoFilterThumbnailCache()
    : queue_(fnd::DispatchQueue::make("com.mirvok.video.thumbnailcache", fnd::QoS::utility)),
      work_(fnd::DispatchGroup::make()) {}

// The group counts rendering, not publishing: the last tiles handed to `store` may still be queued
// on the main queue when this returns.
void VideoFilterThumbnailCache::waitForWork() const {
  // On the main thread the queued start and the tiles' hand-overs need the main loop to run.
  while (work_->wait(0.01) != fnd::DispatchTimeoutResult::success)
    if (fnd::Thread::isMainThread()) fnd::RunLoop::main().runUntil([] { return false; }, 0.01);
}

std::shared_ptr<VideoFilterThumbnailCache> VideoFilterThumbnailCache::make() {
  return std::shared_ptr<VideoFilterThumbnailCache>(new VideoFilterThumbnailCache());
}

void VideoFilterThumbnailCache::setOnScreen(bool onScreen) {
  std::lock_guard lock(onScreenLock_);
  onScreen_ = onScreen;
}

bool VideoFilterThumbnailCache::isOnScreen() const {
  std::lock_guard lock(onScreenLock_);
  return onScreen_;
}

std::optional<ci::Image> VideoFilterThumbnailCache::filterThumbnailCrop(const ci::Image& frame) {
  cg::Rect e = frame.extent();
  // The negated test also turns away NaN sizes. An infinite extent has no centre to crop around.
  if (!(e.size.width > 0 && e.size.height > 0) || e.isInfinite()) return std::nullopt;
  const double a = kTileSize.width / kTileSize.height;
  const double r = e.size.width / e.size.height;
  // The tile's ratio is 68 / 84, about 0.81. A 1920 × 1080 frame is wider, so it keeps its height,
  // narrows to 874.29 and moves right by 522.86; a taller frame keeps its width instead.
  if (r > a) {
    const double w = e.size.height * a;
    e.origin.x += (e.size.width - w) / 2;
    e.size.width = w;
  } else if (r < a) {
    const double h = e.size.width / a;
    e.origin.y += (e.size.height - h) / 2;
    e.size.height = h;
  }
  return frame.cropped(e);
}

std::shared_ptr<const ui::Image> VideoFilterThumbnailCache::renderLookThumbnail(
    const std::string& code, const ci::Image& cropped) {
  const auto look = videoFilter(code);
  // A code without a look shows the plain crop. Rendering uses the crop's extent, so a look that
  // changes the image's extent does not shift the tile.
  const ci::Image tile = look ? look->applyToVideoFrame(cropped) : cropped;
  return renderTile(tile, cropped.extent(), kTileSize);
}

VideoFilterThumbnailCache::Tiles VideoFilterThumbnailCache::renderAllThumbnails(
    const std::vector<LFilterCollection>& collections, const ci::Image& frame) {
  Tiles out;
  const auto crop = filterThumbnailCrop(frame);
  if (!crop) return out;
  for (const auto& code : codesOf(collections))
    if (auto tile = renderLookThumbnail(code, *crop)) out[code] = tile;
  return out;
}

// Callable from any thread while a `shared_ptr` owns the cache, as `shared_from_this` requires. A
// null tile removes the code's earlier one.
void VideoFilterThumbnailCache::store(const std::string& code, std::shared_ptr<const ui::Image> tile) {
  std::weak_ptr<VideoFilterThumbnailCache> weak = shared_from_this();
  fnd::DispatchQueue::main()->async([weak, code, tile] {
    auto self = weak.lock();
    if (!self) return;
    // The map is copied, changed and assigned back as a whole on the serial main queue, so updates
    // from different queues cannot overwrite each other.
    Tiles next = self->thumbnails();
    if (tile) next[code] = tile;
    else next.erase(code);
    self->thumbnails = std::move(next);
  });
}

bool VideoFilterThumbnailCache::yieldToUrgentWork() const {
  // Fetched once per call, so an activity installed during a wait takes effect from the next tile.
  const auto activity = ThumbnailWorkActivity::installed();
  while (activity->priorityWork() >= 1) {
    if (cancelled.load()) return false;
    // Nothing wakes the sleeper: a strip coming on screen, like a cancellation, is noticed at the
    // next step, about 0.05 s later at most.
    if (isOnScreen()) break;
    std::this_thread::sleep_for(std::chrono::duration<double>(kYieldStep));
  }
  return !cancelled.load();
}

void VideoFilterThumbnailCache::generate(std::vector<LFilterCollection> collections, ci::Image frame,
                                         std::function<std::string()> selected) {
  std::weak_ptr<VideoFilterThumbnailCache> weak = shared_from_this();
  const auto work = work_;
  // Entered before the block is queued, so a `waitForWork` right after `generate` cannot find the
  // group empty. The blocks hold the group themselves and can leave it after the cache is gone.
  work->enter();
  fnd::DispatchQueue::main()->async([weak, work, collections = std::move(collections), frame,
                                     selected = std::move(selected)]() mutable {
    if (!weak.lock()) return work->leave();
    const std::string current = selected ? selected() : std::string();
    const auto crop = filterThumbnailCrop(frame);
    if (!crop) return work->leave();
    // Computed before the partition below, so neighbours and the first six follow the caller's
    // order; the partition affects only the remaining codes.
    const auto priority = thumbnailPriorityOrder(codesOf(collections), current);
    const std::set<std::string> done(priority.begin(), priority.end());
    std::stable_partition(collections.begin(), collections.end(),
                          [](const LFilterCollection& c) { return isPopular(c.section); });

    fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, work, priority, done,
                                                                collections, crop = *crop] {
      // This strong reference keeps the cache alive through the whole priority loop.
      auto self = weak.lock();
      if (!self) return work->leave();
      for (const auto& code : priority) {
        if (self->cancelled.load()) return work->leave();
        self->store(code, renderLookThumbnail(code, crop));
      }
      // The rest holds the cache only weakly, so a closed editor's cache can go.
      self->queue_->async([weak, work, done, collections, crop] {
        // Called in place so that its early `return` still reaches `work->leave()`.
        [&] {
          for (const auto& collection : collections) {
            for (const auto& filter : collection.filters) {
              if (!filter || !filter->id || done.count(*filter->id)) continue;
              // Locked anew for each code, so a cache released between two tiles ends the loop.
              auto cache = weak.lock();
              if (!cache || cache->cancelled.load() || !cache->yieldToUrgentWork()) return;
              cache->store(*filter->id, renderLookThumbnail(*filter->id, crop));
            }
          }
        }();
        work->leave();
      });
    });
  });
}

}  // namespace mirvok
