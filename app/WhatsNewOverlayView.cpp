/*
 * Composes the announcement from a dimmed backdrop and a card, and moves the carousel on with the
 * timer. The slide index and the timer subscription live in the context's state, so they outlast a
 * single evaluation of the body. Appearing subscribes to the timer, each tick sets the next index,
 * the new index changes which slide is opaque, and disappearing drops the subscription. The
 * buttons only report to the host's callbacks; nothing here closes the overlay.
 */
#include "app/WhatsNewOverlayView.h"

#include <limits>
#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "platform/swiftui/Controls.h"
#include "platform/swiftui/SafeArea.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Image.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kCardInset = 34;
constexpr double kCardSpacing = 16;
constexpr double kCardTop = 44;
constexpr double kCardBottom = 30;
constexpr double kCarouselInset = 30;
constexpr double kCarouselAspect = 0.75;
constexpr double kTextInset = 24;
constexpr double kCloseInset = 10;
constexpr double kCloseIcon = 13;
constexpr double kCloseTarget = 44;

AnyView slide(const std::string& name) {
  // A picture missing from the bundle shows a flat dark grey.
  if (!ui::Image::named(name)) return sui::Color(ui::Color(0.15, 0.15, 0.15, 1));
  // Filling can overflow the slide's place; the carousel clips what sticks out.
  return AnyView(Image::named(name).resizable()).aspectRatio(std::nullopt, ContentMode::fill);
}

}  // namespace

int64_t nextWhatsNewSlide(int64_t index, size_t count) {
  // Returning early also avoids a remainder by zero. With three pictures the index runs 0, 1, 2
  // and back to 0.
  if (count < 2) return index;
  return (index + 1) % static_cast<int64_t>(count);
}

AnyView WhatsNewOverlayView::body(Context& ctx) const {
  auto slideIndex = ctx.state(int64_t{0});
  // Holds the running subscription; empty means the overlay is not listening to the timer.
  auto ticks = ctx.state(std::shared_ptr<AnyCancellable>());
  const bool dark = ctx.environment().colorScheme == ColorScheme::dark;
  // Ink and paper are opposites in both colour schemes, so text and card must take their colours
  // from this pair.
  const ui::Color ink = dark ? ui::Color(1, 1, 1) : ui::Color(0, 0, 0);
  const ui::Color paper = dark ? ui::Color(0, 0, 0) : ui::Color(1, 1, 1);

  // A clear base keeps the carousel's place when there is no picture.
  std::vector<AnyView> slides = {sui::Color(ui::Color::clear())};
  // Every picture stays in the stack and only the current one is opaque, so a tick changes opacity
  // and not the layout.
  for (size_t i = 0; i < content.imageNames.size(); ++i)
    slides.push_back(slide(content.imageNames[i])
                         .accessibilityIdentifier("whatsNew.slide." + std::to_string(i))
                         .opacity(static_cast<int64_t>(i) == slideIndex() ? 1 : 0));
  // The ratio is width to height, so a carousel 300 wide is 400 high. The horizontal padding comes
  // after the clipping and lies outside the picture, but the identifier covers both.
  AnyView carousel = ZStack(std::move(slides))
                         .aspectRatio(kCarouselAspect, ContentMode::fit)
                         .frame(FlexibleFrame{.maxWidth = kInfinity})
                         .clipped()
                         .padding(edges::horizontal, kCarouselInset)
                         .accessibilityIdentifier("whatsNew.carousel");

  TightLineTitle title{content.title, "InstrumentSerif-Regular", 38, ink, 0.8,
                       ui::TextAlignment::center};
  AnyView heading = AnyView(std::move(title))
                        .fixedSize(false, true)
                        .padding(edges::horizontal, kTextInset)
                        .accessibilityIdentifier("whatsNew.title");
  AnyView description = Text(content.description)
                            .font(customFont("Geist-Regular", 12.5))
                            .tracking(0.4)
                            .foregroundColor(ink.withAlphaComponent(0.7))
                            .multilineTextAlignment(ui::TextAlignment::center)
                            .lineSpacing(2)
                            .padding(edges::horizontal, kTextInset)
                            .accessibilityIdentifier("whatsNew.description");
  // The callback and the action are copied into the closure, so a tap does not depend on this view
  // value still existing. An empty callback makes the tap do nothing.
  AnyView action = Button(Text(content.buttonTitle)
                              .font(customFont("Geist-Regular", 14))
                              .foregroundColor(ink)
                              .underline(),
                          [onButton = onButton, a = content.buttonAction] {
                            if (onButton) onButton(a);
                          })
                       .padding(edges::top, 2)
                       .accessibilityIdentifier("whatsNew.button");

  // The 13-point icon sits in the top leading corner of a 44-point target, so the tappable area
  // reaches well beyond the drawing towards the card's inside.
  AnyView close = Button(AnyView(Image::named("icon-cross-small-white").renderingModeTemplate().resizable())
                             .frame(kCloseIcon, kCloseIcon)
                             .foregroundColor(ink)
                             .frame(kCloseTarget, kCloseTarget, Alignment::topLeading()),
                         [onDismiss = onDismiss] {
                           if (onDismiss) onDismiss();
                         })
                      .padding(edges::leading | edges::top, kCloseInset)
                      .accessibilityIdentifier("whatsNew.close");

  // The order of modifiers sets the shape. The vertical padding precedes the background, so paper
  // covers it; the horizontal inset follows, so the backdrop shows there. The close button is laid
  // over the card before that inset and therefore keeps to the card's corner, not the screen's.
  AnyView card = VStack(HorizontalAlignment::center, kCardSpacing,
                        {carousel, heading, description, action})
                     .padding(edges::top, kCardTop)
                     .padding(edges::bottom, kCardBottom)
                     .frame(FlexibleFrame{.maxWidth = kInfinity})
                     .background(Rectangle().fill(paper))
                     .clipped()
                     .overlay(close, Alignment::topLeading())
                     .padding(edges::horizontal, kCardInset)
                     .accessibilityIdentifier("whatsNew.card");

  // Taps outside the card are swallowed.
  AnyView backdrop = ignoresSafeArea(sui::Color(ui::Color(0, 0, 0, 0.6)))
                         .contentShape()
                         .onTapGesture([] {})
                         .accessibilityIdentifier("whatsNew.backdrop");

  // Taken out here so that the timer's closure carries a number and not the whole content.
  const size_t count = content.imageNames.size();
  return ZStack({backdrop, card})
      .transition(Transition::opacity())
      .onAppear([ticks, slideIndex, timer = timer, count] {
        // Appearing twice without disappearing must not subscribe twice, or each tick would skip a
        // picture.
        if (ticks()) return;
        // The index is read when the tick arrives, not when the closure is made, so each step
        // starts from the current slide.
        ticks.set(std::make_shared<AnyCancellable>(timer.sink([slideIndex, count](const fnd::Date&) {
          slideIndex.set(nextWhatsNewSlide(slideIndex(), count));
        })));
      })
      .onDisappear([ticks] { ticks.set(nullptr); });
}

}  // namespace mirvok
