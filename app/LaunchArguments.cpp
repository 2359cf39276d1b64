/*
 * Turns the command line's links into scene connection options, in argument order, skipping
 * options and text without a scheme.
 */
#include "app/LaunchArguments.h"

#include <string>

#include "platform/foundation/URL.h"

namespace mirvok {

ui::SceneConnectionOptions sceneOptionsFromArguments(int argc, const char* const* argv) {
  ui::SceneConnectionOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--screenshot") {
      // The file name after it is skipped too, so it cannot pass for a link.
      ++i;
      continue;
    }
    if (argument.rfind("-", 0) == 0) continue;
    const auto url = fnd::URL::fromString(argument);
    if (!url || !url->scheme()) continue;
    if (*url->scheme() == "https" || *url->scheme() == "http")
      options.userActivityURLs.push_back(argument);
    else
      options.urlContexts.push_back(argument);
  }
  return options;
}

}  // namespace mirvok
