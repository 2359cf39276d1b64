#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/EditorNeighbours.h"
#include "platform/graphics/Geometry.h"

namespace fnd {
class DispatchGroup;
class DispatchQueue;
}

namespace mirvok {

// The look thumbnails of the editor's look strip, rendered ahead in the background: the applied
// look and its neighbours first, then the rest, which steps aside for the editor's priority
// work unless the strip is on screen. One per process; each editor screen drives it.
//
// Every change of sections or base image, and clearCache, starts a new generation: a run of
// an older one stops before its next render and stores nothing, so one photo's pictures never
// reach the next editor and a stale run never blocks the next warm-up.
class FilterThumbnailManager final : public LookThumbnailProviding,
                                     public std::enable_shared_from_this<FilterThumbnailManager> {
 public:
  static constexpr cg::Size kCellSize{204, 252};
  static constexpr cg::Size kBaseSize{480, 480};
  static constexpr double kStepAsideInterval = 0.05;

  // Renders one look (by id; none for a look without one) from the base picture; with
  // `withLooks` false the base picture alone, cut to the cell size.
  using Renderer = std::function<ImageRef(const std::optional<std::string>& lookId,
                                          const ImageRef& base, bool withLooks)>;
  struct Queues {
    std::shared_ptr<fnd::DispatchQueue> priority;   // the applied look and its neighbours
    std::shared_ptr<fnd::DispatchQueue> remaining;  // everything else
    std::shared_ptr<fnd::DispatchGroup> group;      // joined by both, when set
  };

  // The process's manager: the KivEditor renderer on the global queues, its work joining the
  // background work the process waits for before it exits.
  static std::shared_ptr<FilterThumbnailManager> shared();
  static std::shared_ptr<FilterThumbnailManager> make(Renderer renderer, Queues queues);
  // The look over the base picture through a fresh KivEditor at the cell size.
  static ImageRef renderThumbnail(const std::optional<std::string>& lookId, const ImageRef& base,
                                  bool withLooks);

  void setSections(const std::vector<LFilterCollection>& sections) override;
  void setBaseImage(ImageRef image) override;
  ImageRef baseImage() const override;
  ImageRef thumbnail(int64_t section, int64_t item) const override;
  void startWarmUp(const std::shared_ptr<KivImage>& image, const std::string& look) override;
  void setOnScreen(bool onScreen) override;
  void stopWarming() override;
  void clearCache() override;
  void cancelRenders() override { stopWarming(); }

 private:
  struct Item {
    std::optional<std::string> lookId;
    ImageRef thumbnail;
  };
  struct Section {
    std::string section;
    std::vector<Item> items;
  };
  struct Position {
    size_t section, item;
  };

  FilterThumbnailManager(Renderer renderer, Queues queues)
      : renderer_(std::move(renderer)), queues_(std::move(queues)) {}
  // Under dataLock_: `run` is the run in progress and nothing made it stale.
  bool isCurrent(uint64_t run) const { return running_ == run && generation_ == run; }
  void newGeneration();
  // Renders and stores the item at `p` unless the run went stale or it is done already.
  void warm(uint64_t run, Position p, const ImageRef& base, bool withLooks);
  void warmPriority(uint64_t run, std::vector<Position> positions, ImageRef base, bool withLooks);
  void warmRemaining(uint64_t run, ImageRef base, bool withLooks);
  void finishWarmUp(uint64_t run);
  void dispatch(const std::shared_ptr<fnd::DispatchQueue>& queue, std::function<void()> work);

  const Renderer renderer_;
  const Queues queues_;
  ImageRef base_;  // main thread only
  mutable std::mutex dataLock_;
  std::vector<Section> sections_;
  std::optional<uint64_t> running_;  // the generation of the run in progress
  uint64_t generation_ = 0;
  mutable std::mutex onScreenLock_;
  bool onScreen_ = false;
};

// Makes the shared manager the editors' look-thumbnail cache.
void installFilterThumbnails();

}  // namespace mirvok
