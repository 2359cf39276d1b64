#pragma once

#include <map>
#include <optional>
#include <string>

namespace mirvok {

// The parameters of a shared edit: query-item names to values, as the share link carries them.
using SharedEditParameters = std::map<std::string, std::string>;

// A screen that can show a shared edit: the home screen, the photo editor and the video editor
// host. The link router finds them in the screen hierarchy through this.
class SharedEditPresenting {
 public:
  enum class Role { home, photoEditor, videoEditor };
  virtual ~SharedEditPresenting() = default;
  virtual Role sharedEditRole() const = 0;
  virtual void presentSharedEdit(const SharedEditParameters& parameters) = 0;
};

// The app, holding a shared edit that arrived before a home screen was shown to present it; the
// home screen takes it when it appears. Found as the application's delegate.
class PendingSharedEditHolding {
 public:
  virtual ~PendingSharedEditHolding() = default;
  virtual std::optional<SharedEditParameters> takePendingSharedEdit() = 0;
};

}  // namespace mirvok
