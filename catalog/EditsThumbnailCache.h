#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"

namespace fnd {
class DispatchQueue;
}

namespace mirvok {

class EditsHost;

// Renders the thumbnails of edits with its host's renderer, visible cells first, and publishes
// them at most once per 0.15 s. Keys are the presets' stable keys. Main thread, except renders.
class EditsThumbnailCache : public sui::ObservableObject,
                            public std::enable_shared_from_this<EditsThumbnailCache> {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;
  using Renderer = std::function<ImageRef(const LightweightPreset&, cg::Size)>;
  static constexpr double kFlushInterval = 0.15;

  static std::shared_ptr<EditsThumbnailCache> make(cg::Size outputSize);

  static std::string key(const LightweightPreset& preset) { return preset.stableKey(); }

  // Background work, appended; what is published, pending, rendering or queued is skipped.
  void queue(const std::vector<LightweightPreset>& presets, const std::shared_ptr<EditsHost>& host);
  // To the front of the background list, in order.
  void queueFirst(const std::vector<LightweightPreset>& presets,
                  const std::shared_ptr<EditsHost>& host);
  void requestUrgent(const LightweightPreset& preset, const std::shared_ptr<EditsHost>& host);
  void requestUrgentBatch(const std::vector<LightweightPreset>& presets,
                          const std::shared_ptr<EditsHost>& host);
  // A cell went away: its urgent request joins the background list.
  void deprioritize(const LightweightPreset& preset);
  void setOnScreen(const std::string& key, bool onScreen);

  bool allRendered(const std::vector<LightweightPreset>& presets) const;
  bool contains(const std::string& key) const;
  bool isOnScreen(const std::string& key) const { return onScreen_.count(key) > 0; }
  // Nothing urgent, queued or rendering.
  bool isIdle() const { return urgent_.empty() && queued_.empty() && rendering_.empty(); }

  // Memory warning: queued work dropped, images kept only for what is on screen.
  void trim();
  // A new source: everything dropped but (with keepOnScreen) the visible thumbnails; running
  // renders finish unheard.
  void reset(bool keepOnScreen);
  // Drops one key (its edit changed); it renders again when asked.
  void drop(const std::string& key);
  void flushPending();
  // Starts waiting work (after the editor went idle or a prewarm ended).
  void startRendering();
  // Waits until no render of any cache is running (before the process ends).
  static void waitForRendersInFlight();

  std::map<std::string, ImageRef> thumbnails() const { return thumbnails_(); }
  const sui::Published<std::map<std::string, ImageRef>>& thumbnailsPublisher() const {
    return thumbnails_;
  }
  cg::Size outputSize() const { return outputSize_; }
  size_t renderingCount() const { return rendering_.size(); }
  int renderingBackground() const { return renderingBackground_; }
  std::vector<std::string> urgentKeys() const;
  std::vector<std::string> queuedKeys() const;

  explicit EditsThumbnailCache(cg::Size outputSize);  // use make()

 private:
  bool isKnown(const std::string& key) const;  // published, pending or rendering
  void remember(const std::shared_ptr<EditsHost>& host);
  bool pickNext(bool allowBackground, LightweightPreset& out, bool& urgent);
  void store(const std::string& key, ImageRef image);
  void finished(const std::string& key, bool urgent, uint64_t generation, ImageRef image);

  sui::Published<std::map<std::string, ImageRef>> thumbnails_{this, {}};
  cg::Size outputSize_;
  std::shared_ptr<fnd::DispatchQueue> urgentQueue_;
  std::shared_ptr<fnd::DispatchQueue> backgroundQueue_;
  uint64_t generation_ = 0;
  std::map<std::string, ImageRef> pending_;
  bool flushScheduled_ = false;
  double lastFlush_ = -1e9;
  std::vector<LightweightPreset> urgent_;
  std::vector<LightweightPreset> queued_;
  std::set<std::string> queuedNames_;
  std::set<std::string> rendering_;
  int renderingBackground_ = 0;
  Renderer renderer_;
  std::weak_ptr<EditsHost> host_;
  std::set<std::string> onScreen_;
};

}  // namespace mirvok
