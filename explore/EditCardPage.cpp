/*
 * Builds a scrolling grid of edit cards below a fixed header and keeps its thumbnails, sort and
 * header width in step with the host. The page owns a cache of card-size thumbnails, queues the
 * whole list into it on appearing and again when the host's source changes, and the cards raise or
 * lower their own requests as they come and go. The sort in force comes from the caller's binding
 * or from local state backed by the explore session, and changing it scrolls to the top. The
 * header reports its measured width back into state, which then selects the page's insets.
 */
#include "explore/EditCardPage.h"

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "explore/CatalogEditSave.h"
#include "explore/EditPageRules.h"
#include "explore/ExploreBridges.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreSession.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

// The id of the whole scrolled content; the scroll proxy finds its target by it, so the id and the
// scrollTo call must use the same constant.
constexpr const char* kTop = "cardPageTop";

// The content shape makes the full 20 by 41 frame tappable; without it the tap area would be
// little more than the thin chevron.
sui::AnyView backButton(std::function<void()> dismiss) {
  return sui::Button(sui::AnyView(sui::Image::system("chevron.left"))
                         .font(ui::Font::systemFont(17, ui::Font::Weight::light))
                         .foregroundColor(exploreColor::text())
                         .frame(20, 41)
                         .contentShape(),
                     std::move(dismiss))
      .accessibilityIdentifier("cards.back");
}

// A label that is not shown turns transparent instead of being left out, so it still takes its
// room in the stack that holds the labels.
sui::AnyView sortLabel(const std::string& title, bool shown) {
  return sui::HStack(sui::VerticalAlignment::center, 4.0,
                     {styledText(title, "Geist-Regular", 10, exploreColor::midGray()),
                      sui::AnyView(sui::Image::system("chevron.down"))
                          .font(ui::Font::systemFont(8))
                          .foregroundColor(exploreColor::midGray())})
      .opacity(shown ? 1 : 0);
}

// One card: the thumbnail under its fade with the name, then SAVE or SAVED.
struct EditCard {
  std::shared_ptr<EditsHost> host;
  // The page's own cache, filled at card size; the card reports its visibility and its requests to
  // this one.
  std::shared_ptr<EditsThumbnailCache> cardThumbnails;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  CatalogEdit edit;
  std::function<void(const CatalogEdit&)> onSelect;

  sui::AnyView body(sui::Context& ctx) const {
    // A picture can arrive in either cache and the saved state can change from outside the card,
    // so it observes all three sources; without one of them, that change would not redraw the card
    // by itself.
    ctx.observe(cardThumbnails);
    ctx.observe(thumbnails);
    ctx.observe(savedEditsChanges());
    const LightweightPreset preset = host->preset(edit);
    const std::string key = EditsThumbnailCache::key(preset);
    std::shared_ptr<const ui::Image> picture;
    // The order matters: the card-size picture wins, and the caller's cache fills in while that
    // one is still missing. Both are searched with the same key. With no hit in either, the card
    // stays black under its fade and name.
    for (const auto& cache : {cardThumbnails, thumbnails}) {
      const auto images = cache->thumbnails();
      if (auto it = images.find(key); it != images.end()) {
        picture = it->second;
        break;
      }
    }
    std::vector<sui::AnyView> layers{sui::Color(ui::Color::black())};
    if (picture)
      layers.push_back(pictureView(picture).transition(sui::Transition::opacity()));
    // The fade starts halfway down and reaches 55 percent black at the bottom edge, which keeps
    // the white name readable over a bright picture.
    layers.push_back(sui::LinearGradient{{ui::Color::clear(), ui::Color::black().withAlphaComponent(0.55)},
                                         sui::UnitPoint::top(), sui::UnitPoint::bottom(), {0.5, 1}});
    layers.push_back(
        styledText(upperCased(edit.name), "InstrumentSerif-Regular", 24, ui::Color::whiteColor())
            .lineLimit(2)
            .minimumScaleFactor(0.7)
            .padding(12)
            .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                      .maxHeight = sui::infinity,
                                      .alignment = sui::Alignment::bottomLeading()}));
    const auto select = onSelect;
    const auto e = edit;
    auto pictureButton =
        sui::Button(sui::ZStack(std::move(layers))
                        .aspectRatio(175.0 / 222.0, sui::ContentMode::fit)
                        .clipped()
                        .animation(sui::Animation::easeOut(0.2), picture != nullptr),
                    [select, e] {
                      if (select) select(e);
                    })
            .accessibilityIdentifier("cards.card." + edit.id);

    const bool saved = isCatalogEditSaved(*host, edit);
    auto h = host;
    auto save = sui::Button(
                    styledText(saved ? "SAVED" : "SAVE", "Geist-Regular", 12,
                               saved ? ui::Color::black() : exploreColor::buttonText())
                        .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 36,
                                                  .maxHeight = 36})
                        .background(sui::Color(saved ? exploreColor::neon() : exploreColor::button())),
                    [h, e] { saveCatalogEdit(h, e); })
                    .accessibilityIdentifier("cards.save." + edit.id);

    auto cache = cardThumbnails;
    return sui::VStack(sui::HorizontalAlignment::center, 0.0, {pictureButton, save})
        .background(sui::Color(exploreColor::button()))
        .overlay(sui::Rectangle().strokeBorder(ui::Color::black(), 1).allowsHitTesting(false))
        .onAppear([cache, h, preset, key] {
          // The page queues the full list itself; a card coming into view asks again, urgently, so
          // it need not wait for its place in that list. The disappear handler takes back the mark
          // and the priority, and must use the same key and preset to reach the same entry.
          cache->setOnScreen(key, true);
          cache->requestUrgent(preset, h);
          h->comparisons().request(preset, false);
        })
        .onDisappear([cache, preset, key] {
          cache->setOnScreen(key, false);
          cache->deprioritize(preset);
        });
  }
};

}  // namespace

sui::AnyView EditCardPage::body(sui::Context& ctx) const {
  ctx.observe(host);
  auto covers = ctx.observe(this->covers ? this->covers : CatalogImageStore::shared());
  // Held as a state object so the cache outlives single body passes; creating it here directly
  // would throw away the finished thumbnails on each redraw.
  auto cardThumbnails =
      ctx.stateObject<EditsThumbnailCache>([] { return EditsThumbnailCache::make(kCardThumbnailSize); });
  auto localSort = ctx.state(EditCardSort::featured);
  auto headerWidth = ctx.state(0.0);
  // The host's source version that the card thumbnails were last made for. It starts at the
  // current version, so the first pass does not reset anything.
  auto lastSource = ctx.state(host->sourceVersion());
  const auto session = ctx.environment().get<ExploreSessionKey>();
  const std::string routeKey = ctx.environment().get<ExploreRouteKey>();
  const auto dismiss = ctx.environment().dismiss;
  const double w = headerWidth.get();
  // Picks an inset from the header width of the last layout. That width is 0 until the header has
  // been measured, so the first pass lays out with the values for 0 and the next one corrects
  // them.
  const auto wide = [w](double a, double b) { return pageValue(w, a, b); };

  const EditCardSort sort = savedSort ? savedSort->get() : localSort.get();
  // With a caller's binding, that binding is the sole owner of the sort and the session stays
  // untouched. Otherwise the local state redraws the page, and the session entry lets the same
  // route find its sort again after the page has been rebuilt.
  const auto setSort = [saved = savedSort, localSort, session, routeKey](EditCardSort s) {
    if (saved) {
      saved->set(s);
      return;
    }
    localSort.set(s);
    if (session) session->sorts[routeKey] = s;
  };

  // Every edit's card thumbnail, queued in the given order.
  const auto host = this->host;
  // Local copies, because the closures below run after this body has returned and must not reach
  // back into the page value.
  const auto edits = this->edits;
  const auto queueAll = [host, edits, cardThumbnails] {
    std::vector<LightweightPreset> presets;
    for (const auto& e : edits) presets.push_back(host->preset(e));
    cardThumbnails->queue(presets, host);
  };
  // Card thumbnails show the host's source, so a new version makes them stale. The version is
  // recorded here as well; if it were not, each later pass would reset the cache and queue
  // everything again.
  if (lastSource.get() != host->sourceVersion()) {
    lastSource.set(host->sourceVersion());
    cardThumbnails->reset(false);
    queueAll();
  }

  // The page is captured by value since the content builder may run later than this body.
  return sui::ScrollViewReader([=, page = *this](const sui::ScrollViewProxy& proxy) -> sui::AnyView {
    const auto toTop = [proxy] { proxy.scrollTo(kTop, sui::UnitPoint::top()); };

    // The header.
    sui::AnyView header;
    // With a cover, the header shrinks to the back button, because the title, subtitle and counts
    // are drawn on the cover. The filter button and the sort menu belong to the title header, so a
    // page with a cover shows neither.
    if (page.resultCover) {
      header = sui::HStack(sui::VerticalAlignment::center, 0.0, {backButton(dismiss), sui::Spacer()})
                   .padding(sui::edges::leading, wide(34, 14))
                   .frame(std::nullopt, wide(64, 44));
    } else {
      // The title takes the room it needs before the flexible space after it.
      std::vector<sui::AnyView> top{backButton(dismiss),
                                    styledText(page.title, "InstrumentSerif-Regular", 34, exploreColor::text())
                                        .lineLimit(1)
                                        .accessibilityIdentifier("cards.title")
                                        .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                                                  .alignment = sui::Alignment::topLeading()})};
      if (page.onFilter)
        top.push_back(sui::Button(FilterGlyph().frame(41, 41).contentShape(), page.onFilter)
                          .padding(sui::edges::trailing, -8)
                          .accessibilityIdentifier("cards.filter"));
      std::vector<sui::AnyView> below;
      if (page.subtitle && !page.subtitle->empty())
        below.push_back(styledText(upperCased(*page.subtitle), "Geist-Regular", 10, exploreColor::midGray())
                            .accessibilityIdentifier("cards.subtitle"));
      if (page.showsSort) {
        std::vector<sui::AnyView> labels;
        std::vector<sui::MenuItem> items;
        // All the titles go into one stack with just the current one visible. The menu thus keeps
        // the width of its longest title and does not jump when the sort changes.
        for (auto s : kEditCardSorts) {
          labels.push_back(sortLabel(menuTitle(s, page.isAlphabetical), s == sort));
          items.push_back({menuTitle(s, page.isAlphabetical), [setSort, s] { setSort(s); }});
        }
        // The inner padding of 6 makes the menu 12 points taller to tap, and the outer padding of
        // -6 takes the same amount out of the layout, so the neighbouring lines stay where they
        // are.
        below.push_back(sui::Menu(sui::ZStack(sui::Alignment::leading(), std::move(labels))
                                      .fixedSize()
                                      .padding(sui::edges::vertical, 6),
                                  std::move(items))
                            .padding(sui::edges::vertical, -6)
                            .accessibilityIdentifier("cards.sort"));
      }
      std::vector<sui::AnyView> column{sui::HStack(sui::VerticalAlignment::top, 10.0, std::move(top))};
      if (!below.empty())
        column.push_back(sui::VStack(sui::HorizontalAlignment::leading, 6.0, std::move(below))
                             .padding(sui::edges::leading, 30));
      header = sui::VStack(sui::HorizontalAlignment::leading, 0.0, std::move(column))
                   .padding(sui::EdgeInsets{wide(47, 27), wide(34, 14), 12, wide(40, 20)});
    }
    header = header.frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .alignment = sui::Alignment::leading()})
                 .background(sui::ignoresSafeArea(sui::Color(exploreColor::background())))
                 .background(sui::GeometryReader([](const sui::GeometryProxy& geo) {
                   // A clear background measures the header without influencing its size, and the
                   // preference carries the width up to the handler below.
                   return sui::Color(ui::Color::clear()).preference<PageWidthKey>(geo.size().width);
                 }))
                 .onPreferenceChange<PageWidthKey>([headerWidth](const double& width) {
                   // Setting state redraws the page, which measures the header again. The
                   // comparison ends that cycle once the width has settled.
                   if (width != headerWidth.get()) headerWidth.set(width);
                 })
                 .contentShape()
                 .onTapGesture([toTop] { sui::withAnimation(sui::Animation::easeInOut(0.3), toTop); })
                 .accessibilityIdentifier("cards.header");

    // The scrolled content: the cover, then the grid.
    std::vector<sui::AnyView> content;
    if (page.resultCover) {
      const auto request = *page.resultCover;
      const auto images = covers->images();
      // From back to front: a light tint that serves as placeholder, the picture once the store
      // has it, and a 30 percent black veil that dims the picture for the text.
      std::vector<sui::AnyView> pictureLayers{sui::Color(ui::Color::black().withAlphaComponent(0.15))};
      if (auto it = images.find(request.key); it != images.end())
        pictureLayers.push_back(pictureView(it->second).transition(sui::Transition::opacity()));
      pictureLayers.push_back(sui::Color(ui::Color::black().withAlphaComponent(0.3)));

      const auto creators = pageCreators(edits);
      std::vector<sui::TextRun> runs{{editCountText(edits.size()), std::nullopt}};
      if (!creators.empty()) {
        runs.push_back({" / CREATED BY ", std::nullopt});
        for (size_t i = 0; i < creators.size(); ++i) {
          // The separator goes before each name but the first, and the last one gets the
          // ampersand: three creators read "A, B & C", two read "A & B". A creator without a
          // profile becomes plain text with no link.
          if (i > 0) runs.push_back({i + 1 == creators.size() ? " & " : ", ", std::nullopt});
          std::optional<std::string> link;
          if (creators[i].profile) link = creators[i].profile->absoluteString();
          runs.push_back({upperCased(creators[i].name), link});
        }
      }
      // The title may wrap and takes the full height it needs. Its bottom padding of -12 outweighs
      // the stack's spacing of 10, so the next line begins 2 points inside the title's frame.
      std::vector<sui::AnyView> lines{
          sui::AnyView(TightLineTitle{page.title, "InstrumentSerif-Regular", 42, ui::Color::whiteColor(), 0.8,
                                      ui::TextAlignment::left})
              .fixedSize(false, true)
              .padding(sui::edges::bottom, -12)
              .accessibilityIdentifier("cards.cover.title")};
      if (page.subtitle && !page.subtitle->empty())
        lines.push_back(styledText(*page.subtitle, "Geist-Regular", 14, ui::Color::whiteColor()));
      lines.push_back(sui::Text(runs)
                          .font(sui::customFont("Geist-Regular", 12))
                          .foregroundColor(ui::Color(179 / 255.0, 179 / 255.0, 179 / 255.0, 1))
                          .accessibilityIdentifier("cards.cover.counts"));
      // The gradient runs upwards: even 60 percent black over the lowest 9 percent, then thinning
      // to clear at the top. On a block of the minimum height of 164, the even part is about 15
      // points.
      auto text = sui::VStack(sui::HorizontalAlignment::leading, 10.0, std::move(lines))
                      .foregroundColor(ui::Color::whiteColor())
                      .padding(sui::EdgeInsets{60, 20, 20, 20})
                      .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 164,
                                                .alignment = sui::Alignment::bottomLeading()})
                      .background(sui::LinearGradient{
                          {ui::Color::black().withAlphaComponent(0.6),
                           ui::Color::black().withAlphaComponent(0.6),
                           ui::Color::black().withAlphaComponent(0)},
                          sui::UnitPoint::bottom(), sui::UnitPoint::top(), {0, 0.09, 1}});
      // The cover is 1.25 times as wide as it is high, so 375 points of width give 300 of height.
      // It fetches its picture on appearing and evicts it on disappearing, which means that
      // scrolling back to it asks the store again.
      content.push_back(
          sui::ZStack(sui::Alignment::bottomLeading(),
                      {sui::ZStack(std::move(pictureLayers))
                           .animation(sui::Animation::easeOut(0.3), images.count(request.key) > 0),
                       text})
              .aspectRatio(1.25, sui::ContentMode::fit)
              .clipped()
              .accessibilityIdentifier("cards.cover")
              .onAppear([covers, request] { covers->prefetch({request}); })
              .onDisappear([covers, request] { covers->evict({request}); }));
    }
    std::vector<sui::AnyView> cards;
    // The id ties a card to its edit, not to its position, so a new sort moves existing cards
    // instead of giving their state to other edits.
    for (const auto& e : sortedCards(edits, sort))
      cards.push_back(sui::AnyView(EditCard{host, cardThumbnails, page.thumbnails, e, page.onSelect}).id(e.id));
    std::vector<sui::GridItem> columns{sui::GridItem::flexible(10), sui::GridItem::flexible(10)};
    // The first column's spacing is the gap between the two columns; the 12 passed to the grid is
    // the gap between rows. On a width of 375, the side insets leave 335, and each column gets
    // (335 - 12) / 2 = 161.5.
    columns[0].spacing = 12;
    content.push_back(sui::LazyVGrid(columns, std::move(cards), 12.0)
                          .padding(sui::EdgeInsets{page.resultCover ? 20.0 : 8.0, 20, 40, 20})
                          .accessibilityIdentifier("cards.grid"));

    sui::ScrollOptions scroll;
    scroll.showsIndicators = false;
    // The header sits outside the scroll view, so it stays in place while the cover and the grid
    // move beneath it.
    auto body = sui::VStack(sui::HorizontalAlignment::center, 0.0,
                            {header,
                             sui::ScrollView(exploreScrollOffset(
                                                 sui::VStack(sui::HorizontalAlignment::center, 0.0,
                                                             std::move(content))
                                                     .id(kTop),
                                                 "cards"),
                                             scroll)
                                 .accessibilityIdentifier("cards.scroll")});
    return sui::buttonStyle(body, NoTapEffectButtonStyle::shared())
        .onChange<int>(int(sort), [toTop](const int&, const int&) { toTop(); })
        .onAppear([saved = page.savedSort, session, routeKey, localSort, queueAll] {
          // The session's sort is restored only when the caller gave no binding, as the binding
          // already holds the value in force. A route without an entry keeps the featured order.
          if (!saved && session)
            if (auto it = session->sorts.find(routeKey); it != session->sorts.end())
              localSort.set(it->second);
          queueAll();
        });
  });
}

}  // namespace mirvok
