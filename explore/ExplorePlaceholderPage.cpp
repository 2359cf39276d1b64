/*
 * Builds one scrolling column whose optional rows depend on which fields are set, so the same page
 * serves as a card, a detail or a filter result. Button actions capture copies of the handlers and
 * values, because they run after the body has returned.
 */
#include "explore/ExplorePlaceholderPage.h"

#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {

sui::AnyView ExplorePlaceholderPage::body(sui::Context& ctx) const {
  const auto dismiss = ctx.environment().dismiss;
  const auto plain = [](std::string text, double size) {
    return styledText(std::move(text), "Geist-Regular", size, exploreColor::text());
  };
  // The spacer holds BACK at the leading edge and pushes FILTER, when there is one, to the
  // trailing edge.
  std::vector<sui::AnyView> bar{
      sui::Button(plain("BACK", 12).underline(), [dismiss] { dismiss(); })
          .accessibilityIdentifier("explore.page.back"),
      sui::Spacer()};
  if (onFilter)
    bar.push_back(sui::Button(plain("FILTER", 12).underline(), onFilter)
                      .accessibilityIdentifier("explore.page.filter"));
  std::vector<sui::AnyView> rows{
      sui::HStack(sui::VerticalAlignment::center, 12.0, std::move(bar)).frame(std::nullopt, 44),
      styledText(title, "InstrumentSerif-Regular", 34, exploreColor::text())
          .lineLimit(1)
          .minimumScaleFactor(0.5)
          .accessibilityIdentifier("explore.page.title")};
  // An empty subtitle is treated like a missing one, so it leaves no blank row with its spacing.
  if (subtitle && !subtitle->empty())
    rows.push_back(styledText(upperCased(*subtitle), "Geist-Regular", 12, exploreColor::midGray())
                       .accessibilityIdentifier("explore.page.subtitle"));
  // Both are needed: a preset without a handler would give a button that calls an empty function.
  if (preset && onUse) {
    auto use = onUse;
    auto p = *preset;
    // isApplying changes the label only; the identifier stays the same in both states.
    rows.push_back(sui::Button(plain(isApplying ? "APPLYING…" : "USE EDIT", 14)
                                   .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 48})
                                   .overlay(sui::Rectangle().strokeBorder(exploreColor::text(), 1).allowsHitTesting(false)),
                               [use, p] { use(p); })
                       .accessibilityIdentifier("explore.page.use"));
  }
  for (const auto& edit : edits) {
    auto select = onSelect;
    rows.push_back(sui::Button(plain(upperCased(edit.name), 14).lineLimit(1),
                               [select, edit] {
                                 // Rows are shown without a handler too, and a tap then does
                                 // nothing; calling an empty std::function would throw.
                                 if (select) select(edit);
                               })
                       .accessibilityIdentifier("explore.page.edit." + edit.id));
  }
  sui::ScrollOptions options;
  options.showsIndicators = false;
  return sui::buttonStyle(
      sui::ScrollView(sui::VStack(sui::HorizontalAlignment::leading, 12.0, std::move(rows))
                          .padding(sui::EdgeInsets{0, 20, 24, 20})
                          .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                                    .alignment = sui::Alignment::topLeading()}),
                      options),
      NoTapEffectButtonStyle::shared());
}

}  // namespace mirvok
