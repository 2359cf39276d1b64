#pragma once

#include <memory>

#include "explore/VideoEditsExploreView.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

// The explore entry of an EDITS tab: a button that presents the explore screen full screen
// over the editor with the tab's host, thumbnail cache, filter model and session, so the
// screen reopens where it was left.
struct ExploreEntry {
  std::shared_ptr<EditsHost> host;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  std::shared_ptr<EditsFilterModel> filterModel;
  std::shared_ptr<ExploreSessionState> session;
  ExploreStores stores = {};

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
