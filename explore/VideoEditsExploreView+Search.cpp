/*
 * Draws the two forms of the explore screen's search: a button on the root page that looks like a
 * text field, and the panel with the live field and its results that takes its place. Both use the
 * same box and one matched-geometry id, so the field seems to travel between them. The panel is
 * built from the current query, and its taps and edits go back through the ExploreScreen state
 * methods, which decide whether it stays open.
 */
#include "catalog/CatalogEditParams.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "explore/ExploreScreen.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

constexpr const char* kPlaceholder = "WHAT EDIT ARE YOU LOOKING FOR?";
constexpr const char* kSearchNamespace = "explore.search";

}  // namespace

// The border lies over the content and takes no hits, so taps still reach the button or field
// below it. The height is pinned to 40 points, the same as the clear block that body puts in the
// trigger's place while searching, so the rows beneath don't move.
sui::AnyView ExploreScreen::searchBox(sui::AnyView content) const {
  return sui::HStack(sui::VerticalAlignment::center, 16.0, {SearchGlyph(), std::move(content)})
      .padding(sui::EdgeInsets{0, 11, 0, 10})
      .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 40, .maxHeight = 40})
      .background(sui::ignoresSafeArea(sui::Color(exploreColor::background())))
      .overlay(sui::Rectangle().strokeBorder(exploreColor::text(), 1).allowsHitTesting(false));
}

// The placeholder is plain text inside a button, pushed to the leading edge by the spacer. The id
// and namespace must stay equal to those in searchPanel, or the two boxes would no longer be
// matched.
sui::AnyView ExploreScreen::searchTrigger() const {
  const auto self = *this;
  return sui::matchedGeometryEffect(
      sui::Button(searchBox(sui::HStack(sui::VerticalAlignment::center, 0.0,
                                        {styledText(kPlaceholder, "Geist-Regular", 14,
                                                    exploreColor::muted())
                                             .lineLimit(1),
                                         sui::Spacer(0)})),
                  [self] { self.startSearch(); })
          .accessibilityIdentifier("explore.searchTrigger"),
      "searchField", kSearchNamespace);
}

sui::AnyView ExploreScreen::searchPanel() const {
  const auto self = *this;
  const EditMedia m = media();
  const std::string trimmed = trimmedQuery(s().query);
  std::vector<sui::AnyView> panel;
  // A query of blanks trims to nothing and shows the bare field, without a line saying that
  // nothing matched.
  if (!trimmed.empty()) {
    const auto candidates = sortedEdits(catalog->activeEdits(m), "mostSaved");
    const auto results =
        searchResults(trimmed, candidates, catalog->tagFacets(m), EditEffect::list(m));
    std::vector<sui::AnyView> block;
    if (!results.tags.empty()) {
      sui::ScrollOptions chipsScroll;
      chipsScroll.axis = sui::Axis::horizontal;
      chipsScroll.showsIndicators = false;
      chipsScroll.contentMargins = sui::EdgeInsets{0, 20, 0, 20};
      block.push_back(sui::VStack(
          sui::HorizontalAlignment::leading, 12.0,
          {mutedCaptionText(tagMatchesCaption(results.tags.size(), trimmed))
               .padding(sui::edges::horizontal, 20)
               .accessibilityIdentifier("explore.search.tagCaption"),
           sui::ScrollView(
               sui::HStack(sui::VerticalAlignment::center, 6.0,
                           {sui::ForEach(results.tags, [](const TagMatch& t) { return t.id; },
                                         [self](const TagMatch& t) -> sui::AnyView {
                                           return sui::Button(tagChipLabel(t.label),
                                                              [self, t] {
                                                                // The search ends before the page is pushed, so
                                                                // going back from the tag's page shows the root
                                                                // without the panel. The tag is captured by value
                                                                // because the results are local to this build and
                                                                // gone by the time of the tap.
                                                                self.endSearch();
                                                                CardPageContent page;
                                                                page.title = t.label + " Edits";
                                                                page.edits = t.edits;
                                                                page.showsSort = true;
                                                                self.openPage(std::move(page));
                                                              })
                                               .accessibilityIdentifier("explore.search.tag." + t.id);
                                         })}),
               chipsScroll)}));
    }
    std::vector<sui::AnyView> editSection{
        mutedCaptionText(editMatchesHeader(results.edits.size(), trimmed))
            .padding(sui::edges::horizontal, 20)
            .accessibilityIdentifier("explore.search.editHeader")};
    // With no matching edits the strip is left out but the header stays, since it is the header
    // that says nothing was found.
    if (!results.edits.empty())
      editSection.push_back(exploreEditStrip(*this, results.edits, std::nullopt)
                                .accessibilityIdentifier("explore.search.edits"));
    block.push_back(sui::VStack(sui::HorizontalAlignment::leading, 12.0, std::move(editSection)));
    panel.push_back(sui::VStack(sui::HorizontalAlignment::leading, 10.0, std::move(block))
                        .accessibilityIdentifier("explore.search.results"));
  }

  auto query = sui::Binding<std::string>(
      [self] { return self.s().query; },
      [self](std::string q) { self.update([&](ExploreViewState& st) { st.query = std::move(q); }); });
  sui::TextFieldOptions field;
  field.prompt = kPlaceholder;
  // Losing focus and submitting take the same route. With "print" typed, setSearchFocused just
  // drops the focus and the results stay; with blank text it ends the search.
  field.focused = sui::Binding<bool>([self] { return self.s().isSearchFocused; },
                                     [self](bool focused) { self.setSearchFocused(focused); });
  field.onSubmit = [self] { self.setSearchFocused(false); };
  auto clear = sui::Button(sui::AnyView(sui::Image::system("xmark"))
                               .font(ui::Font::systemFont(11, ui::Font::Weight::light))
                               .foregroundColor(exploreColor::text())
                               .frame(24, 40)
                               .contentShape(),
                           [self] {
                             // The test is on the untrimmed text: a field holding two blanks is
                             // emptied by the first tap, and the second tap closes the search.
                             if (!self.s().query.empty()) {
                               self.update([](ExploreViewState& st) { st.query.clear(); });
                               return;
                             }
                             self.endSearch();
                           })
                   .accessibilityIdentifier("explore.search.clear");
  auto row = sui::HStack(
      sui::VerticalAlignment::center, 0.0,
      {sui::TextField("", query, field)
           .font(sui::customFont("Geist-Regular", 14))
           .foregroundColor(exploreColor::text())
           .accessibilityIdentifier("explore.search.field"),
       clear});
  // The field goes in after the results, so it sits at the bottom of the panel, which body aligns
  // to the bottom of the screen. Setting the focus on appearance lets the user type without a
  // second tap.
  panel.push_back(
      sui::matchedGeometryEffect(searchBox(row), "searchField", kSearchNamespace)
          .padding(sui::edges::horizontal, 20)
          .onAppear([self] { self.update([](ExploreViewState& st) { st.isSearchFocused = true; }); }));
  return sui::buttonStyle(sui::VStack(sui::HorizontalAlignment::leading, 14.0, std::move(panel))
                              .padding(sui::EdgeInsets{12, 0, 9, 0})
                              .background(sui::ignoresSafeArea(sui::Color(exploreColor::background())))
                              .accessibilityIdentifier("explore.search.panel"),
                          NoTapEffectButtonStyle::shared());
}

}  // namespace mirvok
