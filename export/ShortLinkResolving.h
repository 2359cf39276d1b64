#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "home/SharedEditPresenting.h"
#include "platform/foundation/Error.h"

namespace mirvok {

// Looks a short-link code up and answers the shared-edit parameters it stands for, or an error.
// The short-link service installs the app's one; until then no link resolves.
class ShortLinkResolving {
 public:
  using Completion = std::function<void(std::optional<SharedEditParameters>,
                                        std::optional<fnd::Error>)>;
  virtual ~ShortLinkResolving() = default;
  virtual void resolve(const std::string& code, Completion completion) = 0;

  static void install(std::shared_ptr<ShortLinkResolving> resolver);
  static std::shared_ptr<ShortLinkResolving> installed();
};

// Six letters or digits: the only form a short-link code takes.
bool isShortLinkCode(const std::string& code);

}  // namespace mirvok
