/*
 * Builds the EDITS tab as a stack of fixed-height bands whose contents are read from an
 * EditsTabModel each time body runs. Helper functions turn model state into views and send taps
 * back as model calls, so the views themselves hold no state. body first resolves the model, then
 * subscribes to the stores it reads, then lays out the bands, and last attaches handlers that pass
 * host and catalog changes on to the model. Explore covers the tab through a binding on a model
 * flag. Separate factory functions are registered at install time so that hosts can create the
 * tab, the video host and the video panel.
 */
#include "explore/EditsTabView.h"

#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsTabViewing.h"
#include "catalog/EditsThumbnailCache.h"
#include "explore/EditsTabRows.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "explore/VideoEditsHost.h"
#include "explore/VideoEditsExploreView.h"
#include "explore/VideoEditsPanel.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "ui/HorizontalScrollEdgeFadeModifier.h"

namespace mirvok {
namespace {

using Model = std::shared_ptr<EditsTabModel>;

constexpr double kScrollSeconds = 0.25;
constexpr double kChipSpacing = 20;
constexpr double kChipPadding = 22;

// Only the height is fixed, so each label is as wide as its text and as tall as the chip band.
sui::AnyView chipLabel(const std::string& title, bool selected) {
  return styledText(title, "Geist-Regular", 10, selected ? exploreColor::text() : exploreColor::muted())
      .lineLimit(1)
      .frame(std::nullopt, EditsTabView::kChipsHeight);
}

// The collection breadcrumb: SAVED / the collection's name.
sui::AnyView breadcrumb(const Model& m, const std::string& name) {
  // The content shape makes the label's whole 30-point-high frame tappable, not just its letters.
  auto back = sui::buttonStyle(
      sui::Button(chipLabel("SAVED", false).contentShape(), [m] { m->closeCollection(); }),
      NoTapEffectButtonStyle::shared());
  // Only SAVED reacts to taps. A collection called "Warm" reads SAVED / WARM, with its name in the
  // selected colour.
  return sui::HStack(sui::VerticalAlignment::center, 4.0,
                     {back.accessibilityIdentifier("editsTab.breadcrumb"),
                      styledText("/", "Geist-Regular", 10, exploreColor::muted()),
                      chipLabel(upperCased(name), true)});
}

// An open collection replaces all chips with its breadcrumb. Otherwise there is one chip per entry
// of editsTabChips, and the row scrolls to a category when it is chosen.
sui::AnyView chipRow(const Model& m) {
  const auto open = m->openCollection();
  // The highlight follows the effective category, not the chosen one. On a fresh tab nothing is
  // chosen yet, but the first tab curation is shown and its chip must look selected.
  const auto effective = m->effectiveCategory();
  std::vector<sui::AnyView> chips;
  if (open) {
    chips.push_back(breadcrumb(m, m->collectionName(*open)));
  } else {
    for (const auto& chip : editsTabChips(m->tabCurations())) {
      // Copied so that the tap closure owns its category; a reference to the loop's element would
      // not be sure to outlive this function.
      const auto category = chip.category;
      // The id must be the same identity string that scrollTo receives below, or the scroll finds
      // no target. The accessibility identifier adds a prefix to it, as in editsTab.chip.tab|t1.
      chips.push_back(sui::buttonStyle(sui::Button(chipLabel(chip.title, category == effective),
                                                   [m, category] { m->select(category); }),
                                       NoTapEffectButtonStyle::shared())
                          .accessibilityIdentifier("editsTab.chip." + category.identity())
                          .id(category.identity()));
    }
  }
  // Scrolling follows the explicit choice, so falling back to the default category leaves the row
  // where it is.
  const auto category = m->category();
  return sui::ScrollViewReader([m, chips, category](const sui::ScrollViewProxy& proxy) {
    sui::ScrollOptions options;
    options.axis = sui::Axis::horizontal;
    options.showsIndicators = false;
    // The padding belongs to the scrolled content: the first chip starts 22 points in, yet chips
    // can travel to the edge. The background comes after the padding, so the frame it sees covers
    // the chips and both margins.
    auto row = sui::HStack(sui::VerticalAlignment::center, kChipSpacing, chips)
                   .padding(sui::edges::horizontal, kChipPadding)
                   .background(ScrollEdgeFadeContentFrameReporter());
    return sui::AnyView(HorizontalScrollEdgeFadeModifier{sui::ScrollView(row, options), kEdgeFadeLength})
        .onChange<std::optional<EditsTabCategory>>(
            category, [m, proxy](const auto&, const std::optional<EditsTabCategory>& now) {
              if (!now) return;
              const auto id = now->identity();
              // During a reveal behind Explore the row jumps straight to the chip. In other cases
              // it makes the same move eased over a quarter of a second.
              if (m->isRevealingBehindExplore)
                proxy.scrollTo(id, sui::UnitPoint{});
              else
                sui::withAnimation(sui::Animation::easeInOut(kScrollSeconds),
                                   [&] { proxy.scrollTo(id, sui::UnitPoint{}); });
            });
  });
}

// The model alone decides what kind of content is due; this function only maps that decision to a
// view and fetches the items for it.
sui::AnyView contentBand(const Model& m) {
  const auto content = m->content();
  switch (content) {
    case EditsTabContent::catalogRows:
      // The effective category is dereferenced unchecked, which relies on the model reporting
      // catalogRows only while a tab curation is in effect.
      return catalogRowStrip(m, m->catalog().tabSections(m->effectiveCategory()->curationID,
                                                         m->host()->media()));
    case EditsTabContent::recentRow:
      return recentRow(m, m->recents().items(m->host()->media(), m->catalog()));
    case EditsTabContent::collectionRow: {
      // Likewise relies on collectionRow being reported only while a collection is open.
      const auto open = *m->openCollection();
      return collectionRow(m, open, m->collectionPresets(open));
    }
    case EditsTabContent::collectionsStrip:
      return collectionsStrip(m, m->saved().nonEmptyFolders(m->host()->media()));
    case EditsTabContent::nothing: return sui::Color(ui::Color::clear());
    // All remaining values are messages, centred in the band. A new content value without a case
    // of its own also lands here and needs a caption.
    default:
      return mutedCaptionText(editsTabCaption(content))
          .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .maxHeight = sui::infinity})
          .accessibilityIdentifier("editsTab.caption");
  }
}

// "EXPLORE ALL ", the number counting up, " PHOTO EDITS".
struct ExploreCountTitle {
  // The number shown at this moment of the count; total is where it ends.
  int64_t value = 0;
  int64_t total = 0;
  EditMedia media = EditMedia::photo;

  sui::AnyView body(sui::Context&) const {
    const auto text = exploreCountTitleText(value, total, media);
    // Without a number the prefix is the whole title.
    if (!text.number) return sui::Text(text.prefix);
    // The invisible total reserves width, so the suffix doesn't shift as digits are added:
    // counting from 7 towards 120, the stack is as wide as "120" from the start. The id changes
    // with the number, which makes each value a new view and lets the transition run.
    auto number = sui::ZStack({sui::Text(std::to_string(total)).opacity(0),
                               sui::Text(*text.number)
                                   .transition(sui::Transition::numericText())
                                   .id(*text.number)});
    return sui::HStack(sui::VerticalAlignment::center, 0.0,
                       {sui::Text(text.prefix), number, sui::Text(text.suffix)})
        .accessibilityLabel(text.prefix + *text.number + text.suffix);
  }
};

// The layout depends on the window's bottom inset. With one, the band is 32 points high and its
// content sits 9 points from the top, clear of the inset; without one, it is 34 points high and
// the content is centred.
sui::AnyView exploreEntry(const Model& m) {
  const double inset = keyWindowBottomSafeAreaInset();
  const auto color = exploreColor::text();
  // The underline is a 1-point bar at the bottom of 2 points of padding, which leaves a 1-point
  // gap under the text.
  auto title = sui::AnyView(ExploreCountTitle{m->exploreShownCount(), m->exploreTotal(),
                                               m->host()->media()})
                   .font(sui::customFont("MatrixSansScreen-Regular", 10))
                   .lineLimit(1)
                   .fixedSize()
                   .padding(sui::edges::bottom, 2)
                   .overlay(sui::Rectangle().fill(color).frame(std::nullopt, 1),
                            sui::Alignment::bottom());
  // Stretched to fill the band so that the content shape applied to the button's label makes the
  // whole strip tappable.
  auto label =
      sui::HStack(sui::VerticalAlignment::center, 6.0,
                  {sui::AnyView(sui::Image::named("explore-search-icon").renderingModeTemplate().resizable())
                       .frame(13, 13),
                   title,
                   sui::AnyView(sui::Image::system("arrow.right"))
                       .font(ui::Font{"", 10, ui::Font::Weight::light})})
          .foregroundColor(color)
          .padding(sui::edges::top, inset > 0 ? 9 : 0)
          .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                    .maxHeight = sui::infinity,
                                    .alignment = inset > 0 ? sui::Alignment::top()
                                                           : sui::Alignment::center()});
  // Dimming is the only visible sign of the wait before Explore opens. The button stays enabled,
  // so the model has to ignore further taps during that wait.
  return sui::buttonStyle(sui::Button(label.contentShape(), [m] { m->openExplore(); }),
                          NoTapEffectButtonStyle::shared())
      .opacity(m->isOpeningExplore() ? 0.4 : 1.0)
      .frame(std::nullopt, inset > 0 ? 32 : 34)
      .accessibilityIdentifier("explore.entry")
      .onAppear([m] { m->exploreEntryAppeared(); });
}

// A store the tab observes but does not own.
template <class T>
std::shared_ptr<T> unowned(T& object) {
  // Aliases an empty shared_ptr, so the result points at the object but has no control block and
  // never deletes it. The object must outlive every observation made through it.
  return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

// A signature of a catalog list: its size and when it was last synced.
std::pair<size_t, double> stamp(size_t count, fnd::Date synced) {
  // The count alone would miss a sync that replaces entries one for one. Five edits synced again
  // give {5, later time}, which differs from the earlier stamp.
  return {count, synced.timeIntervalSinceReferenceDate()};
}

}  // namespace

sui::AnyView EditsTabView::body(sui::Context& ctx) const {
  const auto given = model;
  const auto host = this->host;
  const bool applyOnly = isApplyOnly;
  // The closure runs only when this view first gets its state; later passes return the same model,
  // so chosen category and open collection survive rebuilding the view struct.
  const Model m = ctx.stateObject<EditsTabModel>(
      [&] { return given ? given : EditsTabModel::make(host, applyOnly); });
  // The bands and the onChange values below are read from these objects. Without the subscriptions
  // a change in one of them would not run body again, and the handlers would not notice it.
  ctx.observe(host);
  ctx.observe(unowned(m->catalog()));
  ctx.observe(unowned(m->recents()));
  ctx.observe(m->host()->tabThumbnailsRef());
  ctx.observe(m->host()->savedThumbnailsRef());
  // A saved store may offer no change object, in which case nothing is observed for it.
  if (const auto changes = m->saved().changes()) ctx.observe(changes);

  // The padding lies outside the content frame and adds to it: the band takes 6 + 110 points, plus
  // 4 at the bottom when there is no explore entry beneath it.
  std::vector<sui::AnyView> bands{
      chipRow(m).frame(std::nullopt, kChipsHeight),
      contentBand(m)
          .frame(std::nullopt, kContentHeight)
          .padding(sui::EdgeInsets{6, 0, m->isApplyOnly() ? 4.0 : 0.0, 0}),
  };
  if (!m->isApplyOnly()) bands.push_back(exploreEntry(m));

  // Lets the cover read and write the model's flag. The model may also set the flag directly,
  // which bypasses this setter.
  auto presented = sui::Binding<bool>([m] { return m->isExplorePresented(); },
                                      [m](bool shown) {
                                        // A repeated write of the same value stops here, so one
                                        // dismissal is not reported twice.
                                        if (shown == m->isExplorePresented()) return;
                                        // Stored before exploreDismissed runs, so that the model
                                        // already sees Explore as closed there.
                                        m->isExplorePresented = shown;
                                        if (!shown) m->exploreDismissed();
                                      });
  // With the keyboard region ignored, a keyboard does not push the tab up.
  auto tab = sui::ignoresSafeArea(sui::VStack(sui::HorizontalAlignment::center, 0.0, bands),
                                  sui::safeAreaRegions::keyboard)
                 .accessibilityIdentifier("editsTab");
  auto& catalog = m->catalog();
  // Explore draws from the tab's own thumbnail cache, so images loaded here are ready there. The
  // onChange handlers below ignore the values they are given and only tell the model what changed;
  // the model reads the current state itself.
  return sui::fullScreenCover(tab, presented,
                              [m]() -> sui::AnyView {
                                return VideoEditsExploreView{m->host(),
                                                             m->host()->tabThumbnailsRef(),
                                                             m->exploreFilter(),
                                                             m->exploreSession()};
                              })
      .onAppear([m] { m->appear(); })
      .onDisappear([m] { m->disappear(); })
      .onChange<std::optional<EditsHost::SavedReveal>>(
          host->revealedSaved(), [m](const auto&, const auto&) { m->revealSavedIfAsked(); })
      .onChange<int64_t>(host->tabReselectToken(),
                         [m](const auto&, const auto&) { m->hostReselectedTab(); })
      .onChange<std::pair<size_t, double>>(stamp(catalog.edits().size(), catalog.lastEditsSync()),
                                           [m](const auto&, const auto&) { m->catalogEditsChanged(); })
      .onChange<std::pair<size_t, double>>(
          stamp(catalog.curations().size(), catalog.lastCurationsSync()),
          [m](const auto&, const auto&) { m->catalogCurationsChanged(); })
      .onChange<int64_t>(host->sourceVersion(),
                         [m](const auto&, const auto&) { m->sourceVersionChanged(); })
      .onChange<int64_t>(host->exportRestoreToken(),
                         [m](const auto&, const auto&) { m->exportRestored(); })
      .onChange<std::optional<EditsTabCategory>>(
          m->category(), [m](const auto&, const auto&) { m->categoryChanged(); })
      .onChange<std::optional<std::string>>(
          host->revealedRecentEdit(), [m](const auto&, const auto&) { m->revealRecentIfAsked(); })
      .onChange<std::optional<std::string>>(
          host->lastAppliedPresetKey(), [m](const auto&, const auto&) { m->hostAppliedKeyChanged(); })
      .onChange<std::optional<EditsTabCollection>>(
          m->openCollectionID(), [m](const auto&, const auto&) { m->openCollectionChanged(); })
      .onChange<bool>(host->isEditsTabVisible(),
                      [m](const auto&, const auto&) { m->editsTabVisibilityChanged(); });
}

// No model is passed on, so the tab makes its own the first time it is shown.
sui::AnyView VideoEditsTabView::body(sui::Context& ctx) const {
  ctx.observe(host);
  return EditsTabView{host, false};
}

// Reads the inset at the moment of the call and subscribes to nothing, so callers see a new value
// only when they ask again.
double keyWindowBottomSafeAreaInset() {
  const auto window = ui::Application::shared().keyWindow();
  return window ? window->safeAreaInsets().bottom : 0;
}

// Only registers factories; no view or host is created until one of them is called.
void installEditsTab() {
  EditsTabViewing::install([](std::shared_ptr<EditsHost> host, bool applyOnly) -> sui::AnyView {
    return EditsTabView{std::move(host), applyOnly};
  });
  VideoEditsHosting::install([](std::shared_ptr<VideoEditState> state) {
    // The explicit conversion gives the lambda the interface's pointer type as its return type.
    return std::shared_ptr<VideoEditsHosting>(VideoEditsHost::make(std::move(state)));
  });
  VideoEditsHosting::installEditsPanel([](std::shared_ptr<VideoEditState> state,
                                           std::shared_ptr<VideoEditorScreenState> screen,
                                           std::shared_ptr<VideoPresetThumbnailCache> thumbnails) {
    return sui::AnyView(VideoEditsView{std::move(state), std::move(screen), std::move(thumbnails)});
  });
}

}  // namespace mirvok
