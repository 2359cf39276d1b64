/*
 * Builds the rows of explore below the hero, one block for each curation. A curation's type
 * decides its block: wrapped tag chips, one wide cover, or, for any other type, a titled strip of
 * edit cells that scrolls sideways. Taps lead through the screen to a card page or to a single
 * edit. The strip is a free function that takes the screen, so it needs nothing private to the
 * rows.
 */
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "explore/ChipFlowLayout.h"
#include "explore/ExploreBridges.h"
#include "explore/ExploreEditCell.h"
#include "explore/ExploreScreen.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

constexpr double kStripHeight = 141;

// Stays on one line by shrinking, from 32 points down to 19.2 at the least, before it is cut off.
sui::AnyView rowTitle(const std::string& title) {
  return styledText(upperCased(title), "Geist-Regular", 32, exploreColor::text())
      .lineLimit(1)
      .minimumScaleFactor(0.6);
}

}  // namespace

// Cells are identified by the edit's ID, so an edit should appear once in a strip.
sui::AnyView exploreEditStrip(const ExploreScreen& screen, const std::vector<CatalogEdit>& edits,
                              const std::optional<std::string>& offsetName) {
  sui::ScrollOptions options;
  options.axis = sui::Axis::horizontal;
  options.showsIndicators = false;
  // Margins inside the scrolling content: the first cell starts 20 points in, yet cells can scroll
  // right up to the screen's edge.
  options.contentMargins = sui::EdgeInsets{0, 20, 0, 20};
  sui::AnyView cells = sui::LazyHStack(
      {sui::ForEach(edits, [](const CatalogEdit& e) { return e.id; },
                    [screen](const CatalogEdit& e) -> sui::AnyView {
                      // Each cell holds its own copies of the screen and the edit, so its tap
                      // works independently of this call's arguments.
                      return ExploreEditCell{screen.host, screen.thumbnails, e, EditCellStyle::medium,
                                             [screen, e] { screen.openEdit(e); }};
                    })},
      6.0);
  // Only a strip with a name has its scroll offset wired up; without one the cells are used as
  // they are.
  if (offsetName) cells = exploreScrollOffset(cells, *offsetName);
  // The height is fixed and the width is left to the parent.
  return sui::ScrollView(cells, options).frame(std::nullopt, kStripHeight);
}

sui::AnyView ExploreScreen::curatedRows() const {
  const EditMedia m = media();
  const auto curations = catalog->exploreCurations(m);
  // An empty catalogue shows a message in place of rows, and the result of the last sync decides
  // between a connection problem and simply having no edits.
  if (curations.empty()) {
    return mutedCaptionText(catalog->lastSyncFailed() ? "COULDN'T LOAD EDITS. CHECK YOUR CONNECTION."
                                                      : "NO EDITS YET")
        .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 110, .maxHeight = 110})
        .accessibilityIdentifier("explore.emptyMessage");
  }
  const auto self = *this;
  std::vector<sui::AnyView> blocks;
  for (const auto& c : curations) {
    sui::AnyView block;
    if (c.type == "tags") {
      std::vector<sui::AnyView> chips;
      // The items are used as tags here, by their label, facet and key.
      for (const auto& tag : catalog->cachedEditsForCuration(c.id, m)) {
        // The chip's ID joins facet and key, so the same key under two facets gives two different
        // chips: "a:x" and "b:x".
        chips.push_back(sui::Button(tagChipLabel(tag.label),
                                    [self, tag] {
                                      CardPageContent page;
                                      page.title = tag.label + " Edits";
                                      // Looked up on the tap, so the page shows the edits the
                                      // catalogue has at that moment. A tag labelled "Warm" opens
                                      // a page titled "Warm Edits".
                                      page.edits = self.catalog->editsForTag(self.media(), tag);
                                      page.showsSort = true;
                                      page.isAlphabetical = true;
                                      self.openPage(std::move(page));
                                    })
                            .accessibilityIdentifier("explore.tag." + c.id + "." + tag.facet + ":" +
                                                     tag.key)
                            .id(tag.facet + ":" + tag.key));
      }
      block = sui::VStack(sui::HorizontalAlignment::leading, 12.0,
                          {rowTitle(c.title),
                           sui::CustomLayout(std::make_shared<ChipFlowLayout>(6), std::move(chips))})
                  .padding(sui::edges::horizontal, 20);
    } else if (c.type == "feature") {
      const auto request = CatalogImageStore::Request::fromString(c.coverImage);
      const auto images = covers->images();
      // The lookup and the end checks below must use the same map, which is why it is kept in a
      // local. A cover string that gives no request ends up at end() as well and shows the pale
      // placeholder.
      const auto it = request ? images.find(request->key) : images.end();
      sui::AnyView picture =
          it != images.end()
              ? pictureView(it->second).transition(sui::Transition::opacity())
              : sui::AnyView(sui::Color(ui::Color(0, 0, 0, 0.05)));
      const auto cover = covers;
      // The clear colour gives the block its 1.25 shape whatever the picture's own proportions,
      // for example 350 by 280 points; the overflow is clipped. The animation is keyed on whether
      // the picture is there, so it fades in once on arrival.
      block = sui::Button(sui::ZStack({sui::Color(ui::Color::clear()), picture})
                              .aspectRatio(1.25, sui::ContentMode::fit)
                              .clipped()
                              .animation(sui::Animation::easeOut(0.3), it != images.end()),
                          [self, c] {
                            CardPageContent page = collectionPage(*self.catalog, c, self.media());
                            self.openPage(std::move(page));
                          })
                  .accessibilityLabel(c.title)
                  .accessibilityIdentifier("explore.feature." + c.id)
                  .onAppear([cover, request] {
                    // Asked for when the block appears, so covers further down the lazy column
                    // aren't fetched up front.
                    if (request) cover->prefetch({*request});
                  });
    } else {
      // One list serves both the strip and the page behind the header, so the page opens with the
      // edits the row was built from.
      const auto edits = catalog->editsForCuration(c.id, m);
      std::vector<sui::AnyView> titles{
          rowTitle(c.title).frame(sui::FlexibleFrame{.minHeight = 32, .maxHeight = 32,
                                                     .alignment = sui::Alignment::topLeading()})};
      // A missing description and an empty one both leave the title alone, without a blank line
      // under it.
      if (c.description && !c.description->empty())
        titles.push_back(styledText(upperCased(*c.description), "Geist-Regular", 12,
                                    exploreColor::midGray())
                             .lineLimit(1));
      // The spacer takes up the free width and pushes the chevron to the right edge; being inside
      // the label, it is part of the button.
      auto label = sui::HStack(
          sui::VerticalAlignment::center, 12.0,
          {sui::VStack(sui::HorizontalAlignment::leading, 2.0, std::move(titles)),
           sui::Spacer(0),
           sui::AnyView(sui::Image::system("chevron.right"))
               .font(ui::Font::systemFont(17, ui::Font::Weight::light))
               .foregroundColor(exploreColor::text())
               .frame(44, 44, sui::Alignment::trailing())});
      auto headerButton = sui::Button(label,
                                      [self, c, edits] {
                                        CardPageContent page;
                                        page.title = c.title;
                                        page.subtitle = c.description;
                                        page.edits = edits;
                                        page.showsSort = true;
                                        self.openPage(std::move(page));
                                      })
                              .accessibilityHeader()
                              .accessibilityIdentifier("explore.row." + c.id)
                              .padding(sui::edges::horizontal, 20);
      // Only the header has side padding. The strip brings its own margins, and padding here would
      // cut its cells off short of the screen's edges.
      block = sui::VStack(sui::HorizontalAlignment::leading, 10.0,
                          {headerButton,
                           exploreEditStrip(*this, edits, "row-" + c.title)});
    }
    // Identified by the curation rather than by position, so a block keeps its identity when the
    // rows are reordered.
    blocks.push_back(block.id(c.id));
  }
  return sui::LazyVStack(std::move(blocks), 40.0);
}

}  // namespace mirvok
