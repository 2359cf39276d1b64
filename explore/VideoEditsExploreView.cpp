/*
 * Builds the explore screen and carries out its actions. The body makes an ExploreScreen whose
 * state starts from the session, and its buttons, pages and sheet call that object's methods.
 * Those methods change the state through update, which also copies the page path and hero position
 * into the session until the screen is closed. Opening and applying an edit each wait for the host
 * but race it against a timer, so a silent host can't hold the user up. The path in the state
 * drives the navigation stack, and pops come back through the path binding.
 */
#include "explore/VideoEditsExploreView.h"

#include "catalog/CatalogVideoStore.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/HeroCoverVideo.h"
#include "catalog/RecentEditsStore.h"
#include "catalog/SavedEditsStoring.h"
#include "explore/EditsFilterModel.h"
#include "explore/ExploreBridges.h"
#include "explore/ExploreHero.h"
#include "explore/EditCardPage.h"
#include "explore/EditDetailPage.h"
#include "explore/ExploreScreen.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "explore/VideoEditsFilteringView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

// One curve serves both opening and closing the search, so the matched field moves the same way
// there and back.
const sui::Animation kSearchSpring = sui::Animation::spring(0.35, 1);

// Carries the header's measured width from the GeometryReader behind it up to onPreferenceChange
// in body. The larger value wins, so the default 0 can't displace a real measurement: 0 and 744
// give 744.
struct NavBarWidthKey {
  using Value = double;
  static Value defaultValue() { return 0; }
  static void reduce(Value& into, const Value& next) { into = std::max(into, next); }
};

// Runs its step the first time only, whichever caller comes first.
std::function<void()> once(std::function<void()> step) {
  // The flag is shared because a std::function gets copied: the host and the timer hold separate
  // copies of the same step. With a flag captured by value, each copy would run the step once.
  auto done = std::make_shared<bool>(false);
  return [done, step = std::move(step)] {
    // The flag goes up before the step runs, so a step that leads back here returns at once.
    if (*done) return;
    *done = true;
    step();
  };
}

sui::AnyView filled(const sui::AnyView& v, sui::Alignment alignment = sui::Alignment::top()) {
  return v.frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .maxHeight = sui::infinity,
                                    .alignment = alignment});
}

sui::AnyView backgroundFill() {
  return sui::ignoresSafeArea(sui::Color(exploreColor::background()));
}

}  // namespace

// The limit is inclusive: 599 gives the compact pair and 600 the wide one. Width 0, the
// preference's default, also gives the compact pair, so a header not measured yet still has a
// usable height.
ExploreHeaderMetrics ExploreHeaderMetrics::forWidth(double width) {
  return width >= 600 ? ExploreHeaderMetrics{80, 40} : ExploreHeaderMetrics{60, 20};
}

EditMedia ExploreScreen::media() const { return host->media(); }

// The change is made on a copy, and the session is written before the new state is set, so code
// that reacts to the state finds the session in step. After close() the session is left alone;
// otherwise a late callback or a pop would write the old path back into the session that was just
// emptied.
void ExploreScreen::update(const std::function<void(ExploreViewState&)>& change) const {
  ExploreViewState next = state.get();
  change(next);
  if (!next.isClosed) {
    session->path = next.path;
    session->heroID = next.heroID;
  }
  state.set(std::move(next));
}

// The change is captured by reference, which relies on withAnimation running its body before it
// returns, as SwiftUI's does.
void ExploreScreen::updateAnimated(const std::function<void(ExploreViewState&)>& change) const {
  sui::withAnimation(kSearchSpring, [&] { update(change); });
}

// The content is moved out inside the change, so update has to run the change exactly once.
void ExploreScreen::openPage(CardPageContent content) const {
  update([&](ExploreViewState& s) { s.path.push_back(ExploreRoute::page(std::move(content))); });
}

// Pushes the edit's page once its comparison is ready or the timeout has passed, whichever comes
// first. One edit opens at a time: until the push, openingEditID makes further taps return early,
// though such a tap still ends a running search.
void ExploreScreen::openEdit(const CatalogEdit& edit) const {
  if (s().isSearching) endSearch();
  if (s().openingEditID) return;
  // The id is set before the request goes out. If the comparison called push at once and the id
  // were set afterwards, nothing would clear it and later taps would be ignored.
  update([&](ExploreViewState& s) { s.openingEditID = edit.id; });
  const auto self = *this;
  auto push = once([self, edit] {
    // The timer can outlast the screen, so a push that arrives after CLOSE does nothing.
    if (self.s().isClosed) return;
    self.update([&](ExploreViewState& s) {
      s.openingEditID.reset();
      s.path.push_back(ExploreRoute::edit(edit));
    });
  });
  // Both get the same guarded step. If the comparison is ready after 0.3 seconds the page is
  // pushed then, and the timer's later call finds the flag already up.
  host->comparisons().request(host->preset(edit), true, push);
  fnd::DispatchQueue::main()->asyncAfter(kOpenTimeout, push);
}

// Applies an edit and dismisses the screen when the host reports back or the timeout passes. A
// second call while one is in progress is ignored. Leaving through dismiss, not close, keeps the
// session, so the next opening returns to the same page.
void ExploreScreen::useEdit(const LightweightPreset& preset) const {
  if (s().applyingPresetKey) return;
  // The edit is recorded before the check for an edit that is already applied, so choosing the
  // current edit again still counts as a recent use. Presets without a catalog id are applied but
  // not recorded.
  if (preset.catalogID) {
    host->recents().record(*preset.catalogID, media());
    host->revealedRecentEdit = preset.catalogID;
    if (auto saved = SavedEditsStoring::installed()) saved->recordCatalogEditSave(*preset.catalogID);
  }
  const std::string key = preset.stableKey();
  if (host->lastAppliedPresetKey() == key) {
    dismiss();
    return;
  }
  // The detail page compares this key with its own to show that it is applying. It is set before
  // apply because a host may complete inside that call, and finish must find the key there to
  // clear.
  update([&](ExploreViewState& s) { s.applyingPresetKey = key; });
  const auto self = *this;
  auto finish = once([self] {
    self.update([](ExploreViewState& s) { s.applyingPresetKey.reset(); });
    self.dismiss();
  });
  host->apply(preset, finish);
  fnd::DispatchQueue::main()->asyncAfter(kApplyTimeout, finish);
}

// Reached from both "SEE ALL EDITS" and the filter sheet. With a results page already on top, that
// page is swapped for a new one, so filtering three times still takes a single step back. Each new
// results route has its own key, so the stack sees a different page.
void ExploreScreen::showFilterResults() const {
  update([](ExploreViewState& s) { s.showsFilter = false; });
  if (!s().path.empty() && s().path.back().isFilterResults()) {
    // The swap carries no animation, since the user stays at the same depth and nothing should
    // appear to slide in.
    sui::withTransaction(sui::Transaction{std::nullopt, true}, [&] {
      update([](ExploreViewState& s) { s.path.back() = ExploreRoute::filterResults(); });
    });
    return;
  }
  update([](ExploreViewState& s) { s.path.push_back(ExploreRoute::filterResults()); });
}

void ExploreScreen::showFilter() const {
  update([](ExploreViewState& s) { s.showsFilter = true; });
}

// Emptying the session and raising isClosed belong together. The reset alone would be undone by
// the next update, which copies the path from the state into the session.
void ExploreScreen::close() const {
  session->reset();
  update([](ExploreViewState& s) { s.isClosed = true; });
  dismiss();
}

void ExploreScreen::startSearch() const {
  updateAnimated([](ExploreViewState& s) { s.isSearching = true; });
}

// The text and focus are cleared outside the animation, and just the panel's removal is animated.
// The results are therefore gone at once and don't shrink away with the field.
void ExploreScreen::endSearch() const {
  update([](ExploreViewState& s) {
    s.query.clear();
    s.isSearchFocused = false;
  });
  updateAnimated([](ExploreViewState& s) { s.isSearching = false; });
}

// Losing focus with blank text ends the search; with text in the field the panel stays so the
// results can be used. endSearch writes the focus through update and not through this method, so
// the two don't call each other in a loop.
void ExploreScreen::setSearchFocused(bool focused) const {
  update([&](ExploreViewState& s) { s.isSearchFocused = focused; });
  if (!focused && trimmedQuery(s().query).empty()) endSearch();
}

// Loads the picture shown for collections without a cover, at most one load at a time. It may be
// called often: it returns early when there is a picture, a load under way, no collection, or a
// cover still loading.
void ExploreScreen::makeFallbackCoverIfNeeded() const {
  if (s().fallbackCover || s().isMakingFallbackCover) return;
  const auto curations = hero::curations(*catalog, media());
  if (curations.empty()) return;
  // Until the covers have settled, a missing image may just be on its way, so it is too soon to
  // decide.
  if (!covers->isLoaded(hero::coverRequests(curations))) return;
  const auto images = covers->images();
  // A cover string that can't be parsed into a request counts as missing, just like one whose
  // image isn't there. One such collection among several is enough to ask for the preview.
  const bool allCovered = std::all_of(curations.begin(), curations.end(), [&](const auto& c) {
    const auto r = CatalogImageStore::Request::fromString(c.coverImage);
    return r && images.count(r->key);
  });
  if (allCovered) return;
  update([](ExploreViewState& s) { s.isMakingFallbackCover = true; });
  // The version is taken before the load starts. A picture that arrives for an older source is
  // dropped without touching the flag, because the source change has already cleared it in body
  // and may have started a new load.
  const int64_t version = host->sourceVersion();
  const auto self = *this;
  std::weak_ptr<EditsHost> weakHost = host;
  host->loadBasePreview([self, weakHost, version](std::shared_ptr<const ui::Image> image) {
    auto h = weakHost.lock();
    if (!h || h->sourceVersion() != version) return;
    self.update([&](ExploreViewState& s) {
      s.isMakingFallbackCover = false;
      s.fallbackCover = image;
    });
  });
}

// The two sort flags are left at the defaults of CardPageContent, unlike a page opened from a
// search tag, which turns showsSort on.
CardPageContent collectionPage(EditsCatalogStore& catalog, const CatalogCuration& curation,
                               EditMedia media) {
  CardPageContent c;
  c.title = curation.title;
  c.subtitle = curation.description;
  c.edits = catalog.editsForCuration(curation.id, media);
  c.resultCover = CatalogImageStore::Request::fromString(curation.resultCoverImage);
  return c;
}

// Builds the tree for the current state. The actions capture their own copy of screen, so they
// work on the live state when tapped and not on the snapshot s used for layout here.
sui::AnyView VideoEditsExploreView::body(sui::Context& ctx) const {
  ExploreScreen screen{host,
                       thumbnails,
                       filterModel,
                       session,
                       stores.catalog ? stores.catalog : host->catalog().shared_from_this(),
                       stores.covers ? stores.covers : CatalogImageStore::shared(),
                       stores.videoConditions ? stores.videoConditions : HeroVideoConditions::shared(),
                       stores.prefetchClip ? stores.prefetchClip
                                           : [](const fnd::URL& url) {
                                               CatalogVideoStore::shared()->prefetch(url);
                                             },
                       ctx.stateWith<ExploreViewState>([&] {
                         // Seeds the state from the session, which is how a reopened screen comes
                         // back to its pages and hero position.
                         ExploreViewState s;
                         s.path = session->path;
                         s.heroID = session->heroID;
                         return s;
                       }),
                       ctx.environment().dismiss};
  // Changes in these objects have to rebuild the body too: the catalog may sync, and covers and
  // video conditions change while the screen is open.
  ctx.observe(host);
  ctx.observe(filterModel);
  ctx.observe(screen.catalog);
  ctx.observe(screen.covers);
  ctx.observe(screen.videoConditions);
  const ExploreViewState& s = screen.s();
  const EditMedia media = host->media();
  const auto sessionPtr = session;

  // Wraps the root and the pushed pages alike. The route key in the environment lets views inside
  // tell which page they are on, and the session gives them a place to keep values between
  // openings.
  const auto withRoute = [sessionPtr](const sui::AnyView& page, const std::string& key) {
    return sui::navigationBarHidden(
        sui::ignoresSafeArea(
            page.environment([sessionPtr, key](sui::Environment& e) {
                  e.set<ExploreSessionKey>(sessionPtr);
                  e.set<ExploreRouteKey>(key);
                }).background(backgroundFill()),
            sui::safeAreaRegions::keyboard));
  };

  // The root page.
  const auto metrics = ExploreHeaderMetrics::forWidth(s.navBarWidth);
  auto header =
      sui::HStack(sui::VerticalAlignment::center, 0.0,
                  {sui::Button(styledText("CLOSE", "Geist-Light", 12, exploreColor::text())
                                   .underline()
                                   .padding(sui::edges::horizontal, metrics.closePadding)
                                   .frame(sui::FlexibleFrame{.maxHeight = sui::infinity})
                                   .contentShape(),
                               [screen] { screen.close(); })
                       .accessibilityIdentifier("explore.close"),
                   sui::Spacer()})
          .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = metrics.height,
                                    .maxHeight = metrics.height})
          .background(sui::Color(exploreColor::background()))
          .background(sui::GeometryReader([](const sui::GeometryProxy& proxy) {
            return sui::Color(ui::Color::clear()).preference<NavBarWidthKey>(proxy.size().width);
          }))
          .onPreferenceChange<NavBarWidthKey>([screen](const double& width) {
            // An unchanged width is skipped, because an update rebuilds the header, which is then
            // measured again.
            if (width != screen.s().navBarWidth)
              screen.update([&](ExploreViewState& st) { st.navBarWidth = width; });
          })
          .onExitCommand([screen] { screen.close(); })
          .accessibilityIdentifier("explore.header");

  const auto heroList = hero::curations(*screen.catalog, media);
  const bool hasEdits = !screen.catalog->activeEdits(media).empty();
  std::vector<sui::AnyView> sections;
  if (!heroList.empty()) sections.push_back(screen.heroSection(heroList));
  // While searching, a clear block of the same height stands in for the trigger. It keeps the
  // filter button in place and leaves the "searchField" id to the panel alone.
  sections.push_back(
      sui::HStack(sui::VerticalAlignment::center, 8.0,
                  {s.isSearching ? sui::Color(ui::Color::clear())
                                       .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                                                 .minHeight = 40, .maxHeight = 40})
                                 : screen.searchTrigger(),
                   sui::Button(FilterGlyph().frame(40, 40).contentShape(),
                               [screen] { screen.showFilter(); })
                       .accessibilityIdentifier("explore.filterButton")})
          .padding(sui::EdgeInsets{0, 20, 0, 12}));
  sections.push_back(screen.curatedRows());
  if (hasEdits) {
    sections.push_back(
        sui::Button(styledText("SEE ALL EDITS", "Geist-Regular", 32, exploreColor::text())
                        .underline()
                        .lineLimit(1)
                        .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 80,
                                                  .maxHeight = 80}),
                    [screen] {
                      // Filter and sort are reset before the page opens, so a choice left over
                      // from an earlier visit can't narrow "all edits".
                      screen.filterModel->filter.set(EditsFilter{});
                      screen.filterModel->sort.set(EditCardSort::latest);
                      screen.showFilterResults();
                    })
            .accessibilityIdentifier("explore.seeAll"));
  }
  sui::ScrollOptions rootScroll;
  rootScroll.showsIndicators = false;
  // The "SEE ALL EDITS" button, 80 points high, ends the page when there are edits; without it, 40
  // points of padding take its place.
  auto rootContent =
      exploreScrollOffset(sui::VStack(sui::HorizontalAlignment::leading, 28.0, std::move(sections))
                              .padding(sui::edges::bottom, hasEdits ? 0 : 40)
                              .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                                        .alignment = sui::Alignment::topLeading()}),
                          "root");
  auto rootPage = withRoute(
      sui::buttonStyle(
          sui::VStack(sui::HorizontalAlignment::center, 0.0,
                      {header, sui::ScrollView(rootContent, rootScroll).accessibilityIdentifier("explore.root")})
              .background(InteractivePopEnabler()),
          NoTapEffectButtonStyle::shared()),
      "root");

  // The pushed pages, by route key.
  const auto routes = s.path;
  // The stack asks for pages by key, and the key is looked up in the path as it was for this
  // build. A key that is no longer there gives an empty view.
  const auto destination = [screen, routes, withRoute](const std::string& key) -> sui::AnyView {
    const auto it = std::find_if(routes.begin(), routes.end(),
                                 [&](const ExploreRoute& r) { return r.key() == key; });
    if (it == routes.end()) return sui::EmptyView();
    sui::AnyView page = std::visit(
        [&](const auto& kind) -> sui::AnyView {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, ExploreRoute::Page>) {
            EditCardPage p;
            p.host = screen.host;
            p.thumbnails = screen.thumbnails;
            p.title = kind.content.title;
            p.subtitle = kind.content.subtitle;
            p.edits = kind.content.edits;
            p.resultCover = kind.content.resultCover;
            p.showsSort = kind.content.showsSort;
            p.isAlphabetical = kind.content.isAlphabetical;
            p.onSelect = [screen](const CatalogEdit& e) { screen.openEdit(e); };
            p.covers = screen.covers;
            return p;
          } else if constexpr (std::is_same_v<K, ExploreRoute::Edit>) {
            EditDetailPage p;
            p.host = screen.host;
            p.thumbnails = screen.thumbnails;
            p.edit = kind.edit;
            p.onUse = [screen](const LightweightPreset& preset) { screen.useEdit(preset); };
            p.onOpen = [screen](const CatalogEdit& e) { screen.openEdit(e); };
            p.isApplying =
                screen.s().applyingPresetKey == screen.host->preset(kind.edit).stableKey();
            p.catalog = screen.catalog;
            return p;
          } else {
            // The same view serves as the results page here and as the filter sheet below. The
            // callbacks mirror each other: the page opens the sheet, and the sheet opens the
            // results page.
            return VideoEditsFilteringView{screen.host,
                                           screen.thumbnails,
                                           screen.filterModel,
                                           [screen](const CatalogEdit& e) { screen.openEdit(e); },
                                           true,
                                           [] {},
                                           sui::EmptyView(),
                                           [screen] { screen.showFilter(); },
                                           [](double) {},
                                           screen.catalog};
          }
        },
        it->kind);
    return withRoute(page.accessibilityIdentifier("explore.route." + key), key);
  };

  auto pathBinding = sui::Binding<std::vector<std::string>>(
      [screen] {
        std::vector<std::string> keys;
        for (const auto& r : screen.s().path) keys.push_back(r.key());
        return keys;
      },
      [screen](std::vector<std::string> keys) {
        // The stack only pops by itself: keep the routes it still shows.
        screen.update([&](ExploreViewState& st) {
          // Counts the routes that match from the front. With a path of A, B, C and keys A, B, two
          // are kept and C goes; with keys A, C, the comparison stops at the second place and just
          // A is kept.
          size_t keep = 0;
          while (keep < st.path.size() && keep < keys.size() && st.path[keep].key() == keys[keep])
            ++keep;
          st.path.resize(keep);
        });
      });

  auto navigation = sui::ignoresSafeArea(
      sui::ignoresSafeArea(filled(sui::NavigationStack(pathBinding, rootPage, destination)).clipped(),
                           sui::safeAreaRegions::container, sui::edges::bottom),
      sui::safeAreaRegions::keyboard);
  // The dim layer stays in the tree at opacity 0 when there is no search. Hit testing is switched
  // off then, or it would catch the taps meant for the pages below it.
  auto dim = sui::ignoresSafeArea(sui::Color(exploreColor::background()))
                 .opacity(s.isSearching ? 0.9 : 0)
                 .onTapGesture([screen] { screen.endSearch(); })
                 .accessibilityIdentifier("explore.dim")
                 .allowsHitTesting(s.isSearching);
  // The panel is a layer of its own above the dimmed navigation, so its field and results aren't
  // dimmed, and a tap beside it lands on the dim layer and ends the search.
  std::vector<sui::AnyView> layers{navigation.overlay(dim)};
  if (s.isSearching) layers.push_back(screen.searchPanel());

  sui::SheetOptions sheetOptions;
  sheetOptions.detents = {ui::Detent::height("explore.filter", s.filterSheetHeight)};
  auto sheetContent = [screen]() -> sui::AnyView {
    return sui::ignoresSafeArea(
        sui::AnyView(VideoEditsFilteringView{screen.host,
                                screen.thumbnails,
                                screen.filterModel,
                                [screen](const CatalogEdit& e) { screen.openEdit(e); },
                                false,
                                [screen] { screen.showFilterResults(); },
                                sui::EmptyView(),
                                nullptr,
                                [screen](double height) {
                                  // The content reports its height, the height sets the sheet's
                                  // detent, and the new detent lays the content out again.
                                  // Ignoring an unchanged height ends that circle, and heights up
                                  // to 1 are dropped so the sheet can't collapse before its
                                  // content has a real size.
                                  if (height <= 1 || height == screen.s().filterSheetHeight) return;
                                  sui::withTransaction(sui::Transaction{std::nullopt, true}, [&] {
                                    screen.update(
                                        [&](ExploreViewState& st) { st.filterSheetHeight = height; });
                                  });
                                },
                                screen.catalog})
            .background(backgroundFill()),
        sui::safeAreaRegions::keyboard);
  };
  auto showsFilter = sui::Binding<bool>(
      [screen] { return screen.s().showsFilter; },
      [screen](bool v) { screen.update([&](ExploreViewState& st) { st.showsFilter = v; }); });

  auto screenView =
      sui::ZStack(sui::Alignment::bottom(), std::move(layers)).background(backgroundFill());
  return sui::sheet(screenView, showsFilter, sheetContent, sheetOptions)
      .onChange<int64_t>(host->sourceVersion(), [screen](const int64_t&, const int64_t&) {
        // A new source makes the old preview wrong. The flag is cleared as well, because a load
        // still running for the old version will return without clearing it and would block the
        // new request.
        screen.update([](ExploreViewState& st) {
          st.fallbackCover.reset();
          st.isMakingFallbackCover = false;
        });
        screen.makeFallbackCoverIfNeeded();
      })
      .environment([sessionPtr](sui::Environment& e) { e.set<ExploreSessionKey>(sessionPtr); })
      .accessibilityIdentifier("explore");
}

}  // namespace mirvok
