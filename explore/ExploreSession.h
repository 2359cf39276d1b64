#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "catalog/CatalogImageStore.h"
#include "catalog/CatalogRecords.h"
#include "explore/EditCardSort.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// What a card page shows.
struct CardPageContent {
  std::string title;
  std::optional<std::string> subtitle;
  std::vector<CatalogEdit> edits;
  std::optional<CatalogImageStore::Request> resultCover;
  bool showsSort = false;
  bool isAlphabetical = false;
  bool operator==(const CardPageContent&) const = default;
};

// One page pushed on the explore stack. Routes are told apart by their id alone, so two pushes
// of the same content are two routes.
struct ExploreRoute {
  struct Page {
    CardPageContent content;
  };
  struct Edit {
    CatalogEdit edit;
  };
  struct FilterResults {};
  using Kind = std::variant<Page, Edit, FilterResults>;

  fnd::UUID id;
  Kind kind;

  static ExploreRoute page(CardPageContent content) { return {fnd::UUID(), Page{std::move(content)}}; }
  static ExploreRoute edit(CatalogEdit edit) { return {fnd::UUID(), Edit{std::move(edit)}}; }
  static ExploreRoute filterResults() { return {fnd::UUID(), FilterResults{}}; }

  // The route's key in the session: its id as an upper-case UUID string.
  std::string key() const { return id.uuidString(); }
  bool isFilterResults() const { return std::holds_alternative<FilterResults>(kind); }

  bool operator==(const ExploreRoute& o) const { return id == o.id; }
};

// The explore screen's navigation state, outliving one presentation: the pushed routes, the
// hero page, the sort of each card page and the scroll offset of each scrolled area.
class ExploreSessionState {
 public:
  static std::shared_ptr<ExploreSessionState> make() {
    return std::make_shared<ExploreSessionState>();
  }

  std::vector<ExploreRoute> path;
  std::optional<std::string> heroID;
  std::map<std::string, EditCardSort> sorts;       // by route key
  std::map<std::string, cg::Point> scrollOffsets;  // by route key, "/" and the area's name

  // Everything forgotten ("CLOSE").
  void reset();
};

// Environment keys: the session of the explore screen (none outside it) and the key of the
// route a page belongs to ("root" for the root page).
struct ExploreSessionKey {
  using Value = std::shared_ptr<ExploreSessionState>;
  static Value defaultValue() { return nullptr; }
};
struct ExploreRouteKey {
  using Value = std::string;
  static Value defaultValue() { return "root"; }
};

// The key under which a scrolled area of a route keeps its offset.
std::string scrollOffsetKey(const std::string& routeKey, const std::string& name);

}  // namespace mirvok
