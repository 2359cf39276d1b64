#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/uikit/Image.h"

namespace fnd {
class DispatchQueue;
}

namespace mirvok {

class EditsHost;

// The before and after renders of one source.
struct EditComparisonRendering {
  std::function<std::shared_ptr<const ui::Image>()> original;
  std::function<std::shared_ptr<const ui::Image>(const LightweightPreset&)> edited;
};

// Before/after pairs for the edit pages: one original per source, the edited images of the
// eight most recently used edits (a pinned one never evicted), one render at a time. Keys are
// the presets' stable keys. Main thread, except the renders.
class EditComparisonStore : public sui::ObservableObject,
                            public std::enable_shared_from_this<EditComparisonStore> {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;
  static constexpr size_t kCapacity = 8;

  static std::shared_ptr<EditComparisonStore> make(const std::shared_ptr<EditsHost>& host);

  // The pair of one edit; the completion runs on the main thread when it is ready or cannot be.
  void request(const LightweightPreset& preset, bool pin, std::function<void()> completion = {});
  // A new source: edited images, the original and the renderer dropped; waiting completions
  // are served by the renders that follow.
  void invalidate();
  // Memory warning or background: only the pinned pair and the waiting requests stay.
  void trim();
  // Drops one edit's image (its edit changed).
  void drop(const std::string& key);
  // The page that pinned `key` is gone; another edit's pin stays.
  void unpin(const std::string& key);

  ImageRef original() const { return original_(); }
  std::map<std::string, ImageRef> edited() const { return edited_(); }
  const std::vector<std::string>& recent() const { return recent_; }
  const std::optional<std::string>& pinned() const { return pinned_; }
  bool isRendering() const { return isRendering_; }

  explicit EditComparisonStore(std::weak_ptr<EditsHost> host);  // use make()

 private:
  void process();
  void storeEdited(const std::string& key, ImageRef image);
  void complete(const std::string& key);

  sui::Published<ImageRef> original_{this, nullptr};
  sui::Published<std::map<std::string, ImageRef>> edited_{this, {}};
  std::weak_ptr<EditsHost> host_;
  std::shared_ptr<fnd::DispatchQueue> queue_;
  std::optional<EditComparisonRendering> renderer_;
  std::vector<std::string> recent_;
  std::optional<std::string> pinned_;
  std::vector<LightweightPreset> queued_;
  std::map<std::string, std::vector<std::function<void()>>> completions_;
  std::optional<LightweightPreset> inFlight_;
  bool isRendering_ = false;
  uint64_t generation_ = 0;
};

}  // namespace mirvok
