#pragma once

#include <map>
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

}  // namespace mirvok
