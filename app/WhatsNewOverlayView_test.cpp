/*
 * Hosts the overlay in a headless driver and checks the carousel, the placeholder, the callbacks
 * and the colours. The overlay's timer runs on the clock that the driver advances, so steps are
 * exact and nothing waits. Views are found by their accessibility identifiers, which makes those
 * strings part of what the tests depend on.
 */
#include "app/WhatsNewOverlayView.h"

#include <gtest/gtest.h>

#include "platform/combine/TimerPublisher.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Label.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

constexpr double kTick = 3;

// Records what the overlay reports. The callbacks hold it by reference, so each test declares it
// before the driver and it is destroyed after.
struct Host {
  std::vector<WhatsNewButtonAction> actions;
  int dismissals = 0;
};

std::shared_ptr<ui::ViewController> overlay(Host& host, std::vector<std::string> images) {
  WhatsNewContent content;
  content.version = "1";
  content.imageNames = std::move(images);
  content.title = "Grain on video";
  content.description = "Every look now works on clips too.";
  content.buttonTitle = "Try it";
  content.buttonAction = FocusVideoTool{"looks", "grain"};
  return sui::HostingController::make(WhatsNewOverlayView{
      content, [&host] { host.dismissals++; },
      [&host](const WhatsNewButtonAction& a) { host.actions.push_back(a); },
      sui::Timer::publish(kTick).autoconnect()});
}

// The index of the one slide shown, or -1 when none is.
int shownSlide(ui::Driver& d, size_t count) {
  int shown = -1;
  for (size_t i = 0; i < count; ++i)
    if (d.find("whatsNew.slide." + std::to_string(i))) {
      // Checking inside the loop catches two visible slides, which returning the first match would
      // hide.
      EXPECT_EQ(shown, -1) << "two slides shown";
      shown = static_cast<int>(i);
    }
  return shown;
}

// The red component of the title's text colour.
double titleInk(ui::Driver& d) {
  auto v = d.require("whatsNew.title");
  // The identifier may sit on a wrapper, so the search follows first subviews down to the label.
  // It returns -1 when there is no text to read, and 0, as for black, when the text has no colour
  // of its own.
  while (!std::dynamic_pointer_cast<ui::Label>(v) && !v->subviews().empty())
    v = v->subviews().front();
  const auto label = std::dynamic_pointer_cast<ui::Label>(v);
  EXPECT_TRUE(label && label->attributedText() && !label->attributedText()->runs().empty());
  if (!label || !label->attributedText() || label->attributedText()->runs().empty()) return -1;
  const auto& color = label->attributedText()->runs().front().attributes.foregroundColor;
  return color ? color->r : 0;
}

TEST(WhatsNewOverlay, TheCarouselStepsOnEachTick) {
  Host host;
  ui::Driver d(overlay(host, {"INFO-BG2", "KODAK-THUMB", "no-such-picture"}));
  EXPECT_EQ(shownSlide(d, 3), 0);
  // Stops at 2.9 s, just short of the first tick; the next 0.1 s reaches it.
  d.advance(kTick - 0.1);
  EXPECT_EQ(shownSlide(d, 3), 0);
  d.advance(0.1);
  EXPECT_EQ(shownSlide(d, 3), 1);
  d.advance(kTick);
  EXPECT_EQ(shownSlide(d, 3), 2);
  d.advance(kTick);
  EXPECT_EQ(shownSlide(d, 3), 0);  // wraps round
}

TEST(WhatsNewOverlay, OneOrNoPictureNeverMoves) {
  EXPECT_EQ(nextWhatsNewSlide(0, 0), 0);
  EXPECT_EQ(nextWhatsNewSlide(0, 1), 0);
  // Two is the smallest count that moves, and the last index wraps to 0.
  EXPECT_EQ(nextWhatsNewSlide(1, 2), 0);
  Host host;
  {
    ui::Driver d(overlay(host, {"INFO-BG2"}));
    // Three ticks would show up as a move if the single picture were stepped.
    d.advance(kTick * 3);
    EXPECT_EQ(shownSlide(d, 1), 0);
  }
  ui::Driver d(overlay(host, {}));
  // The empty carousel keeps its 3:4 place.
  const auto carousel = d.require("whatsNew.carousel");
  ASSERT_GT(carousel->bounds().width(), 0);
  // The 60 is the carousel's own padding, 30 on each side. A view 360 wide leaves 300 for the
  // picture place, which must then be 400 high.
  EXPECT_NEAR(carousel->bounds().height() * 0.75, carousel->bounds().width() - 60, 1);
}

TEST(WhatsNewOverlay, AMissingPictureShowsThePlaceholder) {
  Host host;
  ui::Driver d(overlay(host, {"no-such-picture"}));
  const auto s = d.require("whatsNew.slide.0");
  EXPECT_GT(s->bounds().width(), 0);
  // The placeholder has to fill the same 3:4 place a picture would.
  EXPECT_NEAR(s->bounds().height() * 0.75, s->bounds().width(), 1);
}

TEST(WhatsNewOverlay, ButtonsCallTheHostAndTheBackdropSwallowsTaps) {
  Host host;
  ui::Driver d(overlay(host, {"INFO-BG2"}));
  // At x = 8 the point lies left of the card, which is inset by 34.
  d.tap(cg::Point(8, 12));  // the backdrop, outside the card
  EXPECT_TRUE(host.actions.empty());
  EXPECT_EQ(host.dismissals, 0);
  EXPECT_TRUE(d.find("whatsNew.card"));
  d.tap("whatsNew.button");
  ASSERT_EQ(host.actions.size(), 1u);
  EXPECT_EQ(host.actions[0], (WhatsNewButtonAction{FocusVideoTool{"looks", "grain"}}));
  d.tap("whatsNew.close");
  EXPECT_EQ(host.dismissals, 1);
}

TEST(WhatsNewOverlay, DarkAppearanceTurnsTheTextWhite) {
  Host host;
  {
    ui::Driver d(overlay(host, {"INFO-BG2"}));
    // A red component of 0 means black ink, and 1 below means white.
    EXPECT_EQ(titleInk(d), 0);
  }
  auto dark = overlay(host, {"INFO-BG2"});
  // Set before the driver hosts the controller, so the overlay is dark from the start.
  dark->overrideUserInterfaceStyle = ui::UserInterfaceStyle::dark;
  ui::Driver d(dark);
  EXPECT_EQ(titleInk(d), 1);
}

// The card's texts, its button and its close read in light and in dark, over a slide and over the
// placeholder of a missing one; the slides are the release's photos.
TEST(WhatsNewOverlay, TheCardReadsInLightAndDark) {
  test::loadBundleOnce();
  Host host;
  ui::Driver d(overlay(host, {"INFO-BG2", "no-such-picture"}));
  test::expectReadableInBoth(d, "whats-new", {}, {"whatsNew.slide.0"});
  d.advance(kTick);
  // The second walk is about the placeholder, so the test stops here if the tick did not bring up
  // slide 1.
  ASSERT_EQ(shownSlide(d, 2), 1);
  test::expectReadableInBoth(d, "whats-new-placeholder");
}

}  // namespace
}  // namespace mirvok
