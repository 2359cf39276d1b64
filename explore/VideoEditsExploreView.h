#pragma once

#include <functional>
#include <memory>

#include "platform/swiftui/AnyView.h"

namespace fnd {
class URL;
}

namespace mirvok {

class CatalogImageStore;
class EditsCatalogStore;
class EditsFilterModel;
class EditsHost;
class EditsThumbnailCache;
class ExploreSessionState;
class HeroVideoConditions;

// The shared stores the explore screen reads; the app's by default.
struct ExploreStores {
  std::shared_ptr<EditsCatalogStore> catalog;  // the host's catalog when empty
  std::shared_ptr<CatalogImageStore> covers;
  std::shared_ptr<HeroVideoConditions> videoConditions;
  // Puts a cover clip on disk ahead of its page (the clip cache's prefetch by default).
  std::function<void(const fnd::URL&)> prefetchClip;
};

// The full-screen explore feed of the catalog over an open editor: the hero carousel of
// curated collections, search, the curated rows and "SEE ALL EDITS" on a root page inside a
// navigation stack. It opens pages and edits, applies an edit to the editor through the host
// and dismisses itself. Its pages and hero position live in the session, which outlives it;
// only "CLOSE" forgets them.
struct VideoEditsExploreView {
  std::shared_ptr<EditsHost> host;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  std::shared_ptr<EditsFilterModel> filterModel;
  std::shared_ptr<ExploreSessionState> session;
  ExploreStores stores = {};

  sui::AnyView body(sui::Context& ctx) const;
};

// The compact and wide header: 60 and 20 points, 80 and 40 from a 600-point width.
struct ExploreHeaderMetrics {
  double height = 60;
  double closePadding = 20;
  static ExploreHeaderMetrics forWidth(double width);
};

}  // namespace mirvok
