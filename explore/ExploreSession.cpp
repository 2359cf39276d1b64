/*
 * Empties the explore session in place and joins the keys of its scroll offsets.
 */
#include "explore/ExploreSession.h"

namespace mirvok {

void ExploreSessionState::reset() {
  path.clear();
  heroID.reset();
  sorts.clear();
  scrollOffsets.clear();
}

std::string scrollOffsetKey(const std::string& routeKey, const std::string& name) {
  return routeKey + "/" + name;
}

}  // namespace mirvok
