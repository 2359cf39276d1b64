/*
 * Shows the explore button and presents the explore screen from one piece of view state. Opening
 * and closing both go through the same binding, whose setter also tells the host whether explore
 * is open.
 */
#include "explore/ExploreEntry.h"

#include "catalog/EditsHost.h"
#include "explore/ExploreStyle.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {

sui::AnyView ExploreEntry::body(sui::Context& ctx) const {
  auto isPresented = ctx.state(false);
  // The cover's content is built after this call has returned, so it captures a copy of the entry;
  // the copy shares the same host, cache, filter model and session through their pointers.
  const auto self = *this;
  std::weak_ptr<EditsHost> weakHost = host;
  auto presented = sui::Binding<bool>([isPresented] { return isPresented(); },
                                      [isPresented, weakHost](bool shown) {
                                        // The button writes true and the cover's dismissal writes
                                        // false through this setter, so the host's flag follows
                                        // both. If the host is gone only the view state changes.
                                        if (auto h = weakHost.lock()) h->isExploreOpen = shown;
                                        isPresented.set(shown);
                                      });
  auto button =
      sui::Button(sui::HStack(sui::VerticalAlignment::center, 10.0,
                              {SearchGlyph(),
                               styledText("EXPLORE EDITS", "Geist-Regular", 12, exploreColor::text()),
                               sui::Spacer(0)})
                      .padding(sui::edges::horizontal, 12)
                      .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 32,
                                                .maxHeight = 32})
                      .overlay(sui::Rectangle().strokeBorder(exploreColor::text(), 1).allowsHitTesting(false)),
                  [presented] { presented.set(true); })
          .accessibilityIdentifier("explore.entry");
  return sui::fullScreenCover(sui::buttonStyle(button, NoTapEffectButtonStyle::shared()), presented,
                              [self]() -> sui::AnyView {
                                return VideoEditsExploreView{self.host, self.thumbnails,
                                                             self.filterModel, self.session,
                                                             self.stores};
                              });
}

}  // namespace mirvok
