#pragma once

// The explore screen's state and actions, shared by the files that build its sections.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "catalog/CatalogImageStore.h"
#include "catalog/CatalogRecords.h"
#include "explore/ExploreSession.h"
#include "explore/VideoEditsExploreView.h"
#include "platform/swiftui/Context.h"

namespace mirvok {

struct ExploreViewState {
  bool showsFilter = false;
  double navBarWidth = 0;
  double filterSheetHeight = 480;
  std::string query;
  std::optional<std::string> heroID;
  bool isDraggingHero = false;
  int64_t heroInteractionToken = 0;
  bool heroShown = false;
  std::shared_ptr<const ui::Image> fallbackCover;
  bool isMakingFallbackCover = false;
  bool isSearching = false;
  std::vector<ExploreRoute> path;
  std::optional<std::string> openingEditID;
  std::optional<std::string> applyingPresetKey;
  bool isSearchFocused = false;
  bool isClosed = false;
};

// A handle on one presentation of the screen: copied into every action.
struct ExploreScreen {
  std::shared_ptr<EditsHost> host;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  std::shared_ptr<EditsFilterModel> filterModel;
  std::shared_ptr<ExploreSessionState> session;
  std::shared_ptr<EditsCatalogStore> catalog;
  std::shared_ptr<CatalogImageStore> covers;
  std::shared_ptr<HeroVideoConditions> videoConditions;
  std::function<void(const fnd::URL&)> prefetchClip;
  sui::State<ExploreViewState> state;
  std::function<void()> dismiss;

  static constexpr double kOpenTimeout = 1.0;
  static constexpr double kApplyTimeout = 3.0;

  const ExploreViewState& s() const { return state.get(); }
  EditMedia media() const;
  // Changes the state; the path and hero page go straight into the session.
  void update(const std::function<void(ExploreViewState&)>& change) const;
  void updateAnimated(const std::function<void(ExploreViewState&)>& change) const;

  void openPage(CardPageContent content) const;
  void openEdit(const CatalogEdit& edit) const;
  void useEdit(const LightweightPreset& preset) const;
  void showFilterResults() const;
  void showFilter() const;
  void close() const;
  void startSearch() const;
  void endSearch() const;
  void setSearchFocused(bool focused) const;
  void makeFallbackCoverIfNeeded() const;

  // Sections of the root page.
  sui::AnyView heroSection(const std::vector<CatalogCuration>& curations) const;
  sui::AnyView curatedRows() const;
  sui::AnyView searchBox(sui::AnyView content) const;
  sui::AnyView searchTrigger() const;
  sui::AnyView searchPanel() const;
};

// A strip of medium edit cells 141 points high; with a name, its offset is kept in the session.
sui::AnyView exploreEditStrip(const ExploreScreen& screen, const std::vector<CatalogEdit>& edits,
                              const std::optional<std::string>& offsetName);

// The content a feature card or hero page opens: the curation's edits in its own order.
CardPageContent collectionPage(EditsCatalogStore& catalog, const CatalogCuration& curation,
                               EditMedia media);

}  // namespace mirvok
