/*
 * Draws the preset cells and the cell that leads to more edits, both at fixed sizes so that a
 * strip does not shift while pictures load. A preset cell starts as a clear placeholder and fades
 * its card in when the thumbnail arrives. The style's metrics set the size for both the
 * placeholder and the card, so the two match.
 */
#include "explore/EditCells.h"

#include <random>

#include "explore/EditsTabRules.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

constexpr double kFadeSeconds = 0.2;

// Expects a thumbnail to be present; the body checks for it before calling. The layers are drawn
// in list order, so the reset veil covers the picture but stays under the title and the border.
sui::AnyView card(const EditPresetCellView& cell) {
  const auto m = editCellMetrics(cell.style);
  const double w = m.size.width, h = m.size.height;
  // Fixes a layer to the cell's size and cuts off what a picture draws beyond it.
  const auto fill = [&](sui::AnyView v) { return v.frame(w, h).clipped(); };
  std::vector<sui::AnyView> layers{
      sui::Color(exploreColor::background()),
      fill(pictureView(cell.thumbnail)),
      fill(sui::Image::named("edit-fade").resizable()),
  };
  if (cell.showsReset)
    layers.push_back(sui::ZStack({sui::Color(ui::Color(0, 0, 0, 0.5)).frame(w, h),
                                  sui::Image::named("icon-reset-edit")})
                         .accessibilityIdentifier("editCell.reset"));
  const auto alignment =
      m.titleCentred ? sui::HorizontalAlignment::center : sui::HorizontalAlignment::leading;
  // A long name stays on one line and shrinks to as little as half its size before it is cut
  // short. While the cell flashes, both the text and the colour change.
  auto title = styledText(editCellTitle(cell.preset.name, cell.isFlashing),
                          "InstrumentSerif-Regular", m.titleFontSize,
                          cell.isFlashing ? exploreColor::neon() : ui::Color::whiteColor())
                   .lineLimit(1)
                   .minimumScaleFactor(0.5)
                   .multilineTextAlignment(m.titleCentred ? ui::TextAlignment::center
                                                          : ui::TextAlignment::left)
                   .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                             .alignment = {alignment, sui::VerticalAlignment::center}})
                   .padding(sui::EdgeInsets{0, m.titleLeadingPadding, 6, 2});
  // The spacer takes up the free height and pushes the title to the bottom edge.
  layers.push_back(sui::VStack(alignment, 0.0, {sui::Spacer(0), title}).frame(w, h));
  layers.push_back(sui::Rectangle().strokeBorder(ui::Color::black(), 1).allowsHitTesting(false));
  return sui::ZStack(std::move(layers))
      .frame(w, h)
      .background(sui::Color(ui::Color(0.667, 0.667, 0.667, 0.05)))
      .overlay(sui::Rectangle().strokeBorder(ui::Color(0, 0, 0, 0.05), 1).allowsHitTesting(false))
      .transition(sui::Transition::opacity());
}

}  // namespace

sui::AnyView EditPresetCellView::body(sui::Context&) const {
  const auto size = editCellMetrics(style).size;
  // The clear layer keeps the stack from being empty while there is no thumbnail.
  std::vector<sui::AnyView> layers{sui::Color(ui::Color::clear())};
  if (thumbnail) layers.push_back(card(*this));
  // Keyed on the thumbnail being there, which triggers the card's opacity transition; replacing
  // one thumbnail with another leaves the key unchanged.
  return sui::ZStack(std::move(layers))
      .frame(size.width, size.height)
      .clipped()
      .animation(sui::Animation::easeOut(kFadeSeconds), thumbnail != nullptr);
}

sui::AnyView ExploreMoreEditsCellView::body(sui::Context& ctx) const {
  constexpr double kWidth = 86, kHeight = 110;
  // The picture is drawn by lot when the cell's state is created and then kept, so redraws do not
  // switch it. Both bounds are included, giving "explore-edits-1" to "explore-edits-4". The
  // generator is static, so it is seeded once and shared by all these cells.
  const auto imageName = ctx.stateWith<std::string>([] {
    static std::mt19937 generator{std::random_device{}()};
    return "explore-edits-" + std::to_string(std::uniform_int_distribution<int>(1, 4)(generator));
  });
  return sui::ZStack({sui::Color(ui::Color::black()),
                      sui::AnyView(sui::Image::named(imageName()).resizable()).frame(kWidth, kHeight).clipped(),
                      styledText("EXPLORE\nMORE EDITS", "Geist-Regular", 12, ui::Color::whiteColor())
                          .underline()
                          .multilineTextAlignment(ui::TextAlignment::center)
                          .lineLimit(3)
                          .frame(sui::FlexibleFrame{.maxWidth = 81}),
                      sui::Rectangle().strokeBorder(ui::Color::black(), 1).allowsHitTesting(false)})
      .frame(kWidth, kHeight)
      .clipped();
}

}  // namespace mirvok
