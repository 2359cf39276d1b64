/*
 * Turns the current filter and catalog into either the filter sheet or the page of matching edits.
 * Each pass of the body reads the media, the filter and the matching edits once, then builds its
 * views from those values. Taps don't alter the views directly: chips and RESET change the shared
 * filter model, while SHOW ALL changes a per-facet flag map kept in view state. The heights of the
 * scrolling column and the bottom bar travel up as a preference and reach the owner through
 * onContentHeight.
 */
#include "explore/VideoEditsFilteringView.h"

#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "explore/ChipFlowLayout.h"
#include "explore/EditsFilterModel.h"
#include "explore/EditCardPage.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

// The sheet's measured heights: the section column and the action bar, summed.
struct SheetHeightKey {
  using Value = double;
  static Value defaultValue() { return 0; }
  // Two views report under this key, so values add up instead of replacing each other: a column of
  // 600 and a bar of 70 give 670. The default of 0 leaves the sum unchanged.
  static void reduce(Value& into, const Value& next) { into += next; }
};

// The reader sits in the background, so it takes the size of the view without affecting its
// layout, and the clear color draws nothing. Padding counts only if applied before this call.
sui::AnyView measuredHeight(const sui::AnyView& view) {
  return view.background(sui::GeometryReader([](const sui::GeometryProxy& proxy) {
    return sui::Color(ui::Color::clear()).preference<SheetHeightKey>(proxy.size().height);
  }));
}

sui::AnyView chip(const FilterChipOption& option, bool selected, std::function<void()> toggle,
                  const std::string& id) {
  const ui::Color ink = selected ? ui::Color::black() : exploreColor::text();
  const ui::Color fill = selected ? exploreColor::neon() : exploreColor::background();
  const ui::Color edge = selected ? exploreColor::border() : exploreColor::text();
  auto label = styledText(upperCased(option.label), "Geist-Light", 12, ink)
                   .lineLimit(1)
                   .padding(sui::EdgeInsets{5, 12, 5, 12})
                   .background(sui::Color(fill))
                   .overlay(sui::Rectangle().strokeBorder(edge, 1).allowsHitTesting(false));
  return sui::Button(label, std::move(toggle)).accessibilityIdentifier(id);
}

struct Section {
  std::string title;
  // Also the key of the expanded flags and part of the accessibility identifiers. Selection and
  // toggling below branch on these exact strings, so a new facet needs both branches checked.
  std::string facet;  // "style", "tone" or "effect"
  std::vector<FilterChipOption> chips;
};

}  // namespace

sui::AnyView VideoEditsFilteringView::body(sui::Context& ctx) const {
  ctx.observe(host);
  ctx.observe(filterModel);
  ctx.observe(catalog);
  const EditMedia media = host->media();
  const EditsFilter filter = filterModel->filter();
  // Computed ahead of the branch because the results page lists these edits and the sheet's button
  // counts them.
  const auto matching = filterModel->matchingEdits(*catalog, media);

  if (showsResults) {
    EditCardPage page;
    page.host = host;
    page.thumbnails = thumbnails;
    page.title = filter.isActive() ? "Filtered Edits" : "All Edits";
    page.edits = matching;
    page.showsSort = true;
    page.onSelect = onSelect;
    page.onFilter = onEditFilter;
    const auto model = filterModel;
    // Both closures hold the shared model rather than this view, so the chosen sort lives in the
    // model and outlasts the page.
    page.savedSort = sui::Binding<EditCardSort>([model] { return model->sort(); },
                                                [model](EditCardSort s) { model->sort = s; });
    return page;
  }

  const auto facets = catalog->tagFacets(media);
  std::vector<Section> sections;
  sections.push_back({"STYLE", "style",
                      tagChips(filterModel->tagOptions(*catalog, media, "style"), filter.styles,
                               facets, "style")});
  auto tones = tagChips(filterModel->tagOptions(*catalog, media, "tone"), filter.tones, facets, "tone");
  // Only the tone section is dropped when it has no chips; style and effects keep their titles
  // even when empty.
  if (!tones.empty()) sections.push_back({"TONE", "tone", std::move(tones)});
  sections.push_back(
      {"EDITS WITH", "effect", effectChips(filterModel->effectOptions(*catalog, media), filter.effects)});

  auto showsAll = ctx.state(std::map<std::string, bool>{});
  const auto isSelected = [filter](const std::string& facet, const std::string& key) {
    if (facet == "style") return filter.styles.count(key) > 0;
    if (facet == "tone") return filter.tones.count(key) > 0;
    // Whatever is neither style nor tone is looked up among the effects.
    return filter.effectIDs().count(key) > 0;
  };

  auto model = filterModel;
  auto store = catalog;
  std::vector<sui::AnyView> column{header};
  for (const auto& section : sections) {
    // A facet with no entry counts as collapsed. The count check comes first because at() throws
    // on a missing key.
    const bool expanded = showsAll().count(section.facet) && showsAll().at(section.facet);
    // With a limit of 8, a section of 8 chips shows them all, while one of 11 shows 8 when
    // collapsed and 11 when expanded.
    const size_t shown = section.chips.size() > kCollapsedChips && !expanded
                             ? kCollapsedChips
                             : section.chips.size();
    std::vector<sui::AnyView> chips;
    for (size_t i = 0; i < shown; ++i) {
      const auto& option = section.chips[i];
      // Copied because the tap closure runs after body returns, when the local sections and their
      // options are gone.
      const std::string facet = section.facet, key = option.key;
      chips.push_back(chip(option, isSelected(facet, key),
                           [model, store, media, facet, key] {
                             if (facet == "effect") model->toggleEffect(*store, media, key);
                             else model->toggle(facet, key);
                           },
                           "explore.filter." + facet + "." + key));
    }
    std::vector<sui::AnyView> block{
        styledText(section.title, "Geist-Regular", 32, exploreColor::text())
            .lineLimit(1)
            .frame(sui::FlexibleFrame{.minHeight = 32, .maxHeight = 32,
                                      .alignment = sui::Alignment::topLeading()}),
        sui::CustomLayout(std::make_shared<ChipFlowLayout>(8), std::move(chips))};
    // Tests the full chip count, not the shown one, so the button remains after expanding and can
    // offer SHOW LESS.
    if (section.chips.size() > kCollapsedChips) {
      const std::string facet = section.facet;
      block.push_back(
          sui::Button(styledText(expanded ? "SHOW LESS" : "SHOW ALL", "Geist-Light", 12,
                                 exploreColor::text())
                          .underline()
                          .padding(sui::edges::vertical, 5),
                      [showsAll, facet] {
                        sui::withTransaction(sui::Transaction{std::nullopt, true}, [&] {
                          auto flags = showsAll();
                          // A missing entry is created as false, so the first press expands the
                          // section.
                          flags[facet] = !flags[facet];
                          showsAll.set(std::move(flags));
                        });
                      })
              .accessibilityIdentifier("explore.filter.showAll." + facet));
    }
    column.push_back(sui::VStack(sui::HorizontalAlignment::leading, 12.0, std::move(block)));
  }

  // A section whose selection reaches past its first chips opens expanded.
  auto expandSelected = [showsAll, sections, isSelected] {
    auto flags = showsAll();
    for (const auto& s : sections)
      for (size_t i = kCollapsedChips; i < s.chips.size(); ++i)
        if (isSelected(s.facet, s.chips[i].key)) flags[s.facet] = true;
    // Skips the state write when nothing changed.
    if (flags != showsAll()) showsAll.set(std::move(flags));
  };

  std::vector<sui::AnyView> bar;
  if (filter.isActive())
    bar.push_back(sui::Button(styledText("RESET", "Geist-Light", 12, exploreColor::text())
                                  .underline()
                                  .frame(std::nullopt, 48),
                              [model] { model->reset(); })
                      .accessibilityIdentifier("explore.filter.reset"));
  auto results = onShowResults;
  bar.push_back(
      sui::Button(styledText(filterResultsLabel(matching.size(), !filter.isActive()), "Geist-Medium",
                             12, exploreColor::buttonText())
                      .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 48,
                                                .maxHeight = 48})
                      .background(sui::Color(exploreColor::button()).opacity(matching.empty() ? 0.3 : 1)),
                  [results] {
                    if (results) results();
                  })
          .disabled(matching.empty())
          .accessibilityIdentifier("explore.filter.results"));
  // Measured outside the padding, so the 48 high buttons plus 14 above and 8 below report 70.
  auto actionBar = measuredHeight(
      sui::HStack(sui::VerticalAlignment::center, 16.0, std::move(bar))
          .padding(sui::EdgeInsets{14, 20, 8, 20})
          .background(sui::ignoresSafeArea(sui::Color(exploreColor::background())))
          .animation(sui::Animation::easeOut(0.15), filter.isActive()));

  sui::ScrollOptions options;
  options.showsIndicators = false;
  options.bounceBasedOnSize = true;
  auto report = onContentHeight;
  // The column is measured inside the scroll view, giving its full content height, not just the
  // visible part. The inset reserves room for the bar, so the last section can scroll clear of it.
  auto sheet = sui::safeAreaInset(
      sui::ScrollView(measuredHeight(sui::VStack(sui::HorizontalAlignment::leading, 28.0,
                                                 std::move(column))
                                         .padding(sui::EdgeInsets{27, 20, 24, 20})),
                      options),
      sui::VerticalEdge::bottom, actionBar, 0.0);
  return sui::buttonStyle(sheet, NoTapEffectButtonStyle::shared())
      .onPreferenceChange<SheetHeightKey>([report](const double& height) {
        if (report) report(height);
      })
      .onAppear(expandSelected)
      .accessibilityIdentifier("explore.filter");
}

}  // namespace mirvok
