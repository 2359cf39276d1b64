/*
 * Drives hosting controllers through a ui::Driver that taps, types and advances time, then checks
 * what is on screen, what the bindings hold and which controller is presented. Small view structs
 * supply the trees and keep their state in the context. Two of them also leave a state handle in
 * the root node's scratch, so a test can read or set from outside the same state the view uses. A
 * log at namespace scope collects callbacks in the order they run. Checks made after an
 * interaction come after the driver has run or advanced, since taps and state changes take effect
 * through it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/swiftui/Controls.h"
#include "platform/swiftui/HostingController.h"
#include "platform/swiftui/Presentation.h"
#include "platform/swiftui/Representable.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TextField.h"

namespace sui {
namespace {

// Shared by the alert actions and Probe. It outlives a single test, so the tests that compare it
// clear it first.
std::vector<std::string> log;

struct Navigation {
  AnyView body(Context& ctx) const {
    auto path = ctx.state(std::vector<std::string>{});
    // Scratch is looked up by type, so the test has to ask for exactly this optional type to get
    // the handle back. It finds it on the graph's root because Navigation is the host's root view.
    ctx.node().scratch<std::optional<State<std::vector<std::string>>>>() = path;
    return NavigationStack(
        path.binding(),
        VStack({Text("Home"), NavigationLink("first", Text("Open")).accessibilityIdentifier("open")}),
        [](const std::string& value) {
          // The value is part of the identifiers, and each link appends "+" to it, so stacked
          // pages stay distinguishable: "first" leads to "first+", giving page-first and
          // page-first+.
          return toolbarPrincipal(
              VStack({Text("Page " + value).accessibilityIdentifier("page-" + value),
                      NavigationLink(value + "+", Text("Deeper")).accessibilityIdentifier("deeper-" + value)}),
              Text("Title " + value).accessibilityIdentifier("principal-" + value));
        });
  }
};

struct HiddenBars {
  AnyView body(Context& ctx) const {
    // Starts with one value, so a page already lies over the root without a tap.
    auto path = ctx.state(std::vector<std::string>{"page"});
    return NavigationStack(path.binding(),
                           navigationBarHidden(Text("Root").accessibilityIdentifier("root")),
                           [](const std::string&) {
                             return navigationBarHidden(Text("Page").accessibilityIdentifier("page"));
                           });
  }
};

// Records the colour scheme each evaluation of its body sees.
struct SchemeProbe {
  // Shared because the probe is copied into the host while the test goes on reading the same
  // vector.
  std::shared_ptr<std::vector<ColorScheme>> seen;
  AnyView body(Context& ctx) const {
    seen->push_back(ctx.environment().colorScheme);
    return Text("probe");
  }
};

TEST(Presentation, AHostTakesTheAppearanceItIsShownWithAndFollowsASwitch) {
  auto seen = std::make_shared<std::vector<ColorScheme>>();
  auto root = HostingController::make(Text("root"));
  ui::Driver d(root);
  d.window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  d.runUntilIdle();
  // Loaded before it is shown, as a presented sheet is.
  auto sheet = HostingController::make(SchemeProbe{seen});
  // Asking for the view loads it before the sheet has been presented, so the body has already run
  // by the time the window's dark style can reach it. The assertion below confirms that early
  // evaluation.
  sheet->view();
  ASSERT_FALSE(seen->empty());
  root->present(sheet, false);
  d.advance(1);
  // Only the last entry is compared, as the number of evaluations on the way there is not part of
  // the contract.
  EXPECT_EQ(seen->back(), ColorScheme::dark);
  d.window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light);
  d.advance(1);
  EXPECT_EQ(seen->back(), ColorScheme::light);
  // Dismissed, it keeps what it last showed.
  const size_t evaluations = seen->size();
  sheet->dismiss(false);
  d.advance(1);
  // Comparing the count is stricter than comparing the last scheme, because it also catches an
  // evaluation that happened to see the same scheme again.
  EXPECT_EQ(seen->size(), evaluations);
}

TEST(Presentation, AHiddenBarLeavesThePageItsWholeHeight) {
  auto host = HostingController::make(HiddenBars{});
  ui::Driver d(host);
  d.advance(0.5);
  auto page = d.require("page");
  // The page is pushed over a root, so a visible bar would offer a way back here.
  EXPECT_FALSE(d.find("navigationBackButton"));
  // At the top of the safe area, with no 44-point bar above it.
  const double top = d.centerOf(*page).y - page->bounds().size.height / 2;
  EXPECT_NEAR(top, d.window().safeAreaInsets().top, 0.5);
}

TEST(Presentation, NavigationPathPushedAndPoppedByTheDriver) {
  auto host = HostingController::make(Navigation{});
  ui::Driver d(host);
  d.runUntilIdle();
  ASSERT_TRUE(d.find("open"));
  d.tap("open");
  d.advance(0.5);
  ASSERT_TRUE(d.find("page-first"));
  EXPECT_TRUE(d.find("principal-first"));
  d.tap("deeper-first");
  d.advance(0.5);
  ASSERT_TRUE(d.find("page-first+"));
  // A reference to the live handle, so later calls of path() show what taps have done to the path
  // since.
  auto& path = *host->graph().root().scratch<std::optional<State<std::vector<std::string>>>>();
  EXPECT_EQ(path(), (std::vector<std::string>{"first", "first+"}));
  d.tap("navigationBackButton");
  d.advance(0.5);
  // Back takes off the last value only: the page under it is shown again and its value stays in
  // the path.
  EXPECT_FALSE(d.find("page-first+"));
  EXPECT_TRUE(d.find("page-first"));
  EXPECT_EQ(path(), (std::vector<std::string>{"first"}));
  path.set({});  // the path drives the stack too
  d.runUntilIdle();
  d.advance(0.5);
  EXPECT_FALSE(d.find("page-first"));
  EXPECT_TRUE(d.find("open"));
}

struct Sheets {
  AnyView body(Context& ctx) const {
    // Separate states let the sheet and the alert open independently of each other.
    auto showSheet = ctx.state(false);
    auto showAlert = ctx.state(false);
    AnyView v = VStack({Button("Sheet", [showSheet] { showSheet.set(true); }).accessibilityIdentifier("openSheet"),
                        Button("Alert", [showAlert] { showAlert.set(true); }).accessibilityIdentifier("openAlert")});
    // The alert wraps the view that already carries the sheet, so both modifiers act for the same
    // host.
    v = sheet(v, showSheet.binding(), [] {
      return VStack({Text("In the sheet").accessibilityIdentifier("sheetText"), DismissButton{}});
    }, SheetOptions{{ui::Detent::medium()}, false});
    return alert(v, "Delete?", showAlert.binding(),
                 {{"Delete", ButtonRole::destructive, [] { log.push_back("deleted"); }},
                  {"Keep", ButtonRole::cancel, [] { log.push_back("kept"); }}});
  }
  // A view of its own, so that `dismiss` is read from the environment of the presented content and
  // not from that of the view presenting it. The full screen cover test reuses it for the same
  // reason.
  struct DismissButton {
    AnyView body(Context& ctx) const {
      return Button("Done", ctx.environment().dismiss).accessibilityIdentifier("done");
    }
  };
};

TEST(Presentation, SheetsThroughThePresentationHookAndAlertActions) {
  log.clear();
  int hooked = 0;
  // The hook is installed for the class, not for one controller, so it counts the sheet's and the
  // alert's presentations alike.
  ui::ViewController::installPresentationHook([&](ui::ViewController&, ui::ViewController&) { ++hooked; });
  auto host = HostingController::make(Sheets{});
  ui::Driver d(host);
  d.runUntilIdle();
  d.tap("openSheet");
  d.advance(0.5);
  ASSERT_TRUE(d.find("sheetText"));
  EXPECT_EQ(hooked, 1);
  auto presented = host->presentedViewController();
  ASSERT_TRUE(presented);
  // The single medium detent passed in SheetOptions is the whole list, with no default added to
  // it.
  ASSERT_EQ(presented->sheetPresentationController()->detents.size(), 1u);
  d.tap("done");
  d.advance(0.5);
  EXPECT_FALSE(d.find("sheetText"));
  // The controller must be gone as well as the text, otherwise the next tap would find a sheet
  // still presented.
  EXPECT_FALSE(host->presentedViewController());
  d.tap("openSheet");  // the binding went back to false, so it opens again
  d.advance(0.5);
  EXPECT_TRUE(d.find("sheetText"));
  d.tap("done");
  d.advance(0.5);

  d.tap("openAlert");
  d.advance(0.5);
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->alertTitle, "Delete?");
  EXPECT_TRUE(d.chooseAlertAction("Delete"));
  d.advance(0.5);
  EXPECT_FALSE(d.alert());
  d.tap("openAlert");
  d.advance(0.5);
  EXPECT_TRUE(d.chooseAlertAction("Keep"));
  d.advance(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"deleted", "kept"}));
  // Two openings of the sheet and two of the alert; dismissals do not count.
  EXPECT_EQ(hooked, 4);
  // The hook refers to the local counter, so it is taken out before that counter goes out of
  // scope.
  ui::ViewController::installPresentationHook(nullptr);
}

TEST(Presentation, FullScreenCoverDismissedFromInside) {
  struct Cover {
    AnyView body(Context& ctx) const {
      auto shown = ctx.state(false);
      ctx.node().scratch<std::optional<State<bool>>>() = shown;
      return fullScreenCover(Button("Open", [shown] { shown.set(true); }).accessibilityIdentifier("open"),
                             shown.binding(), [] { return Sheets::DismissButton{}; });
    }
  };
  auto host = HostingController::make(Cover{});
  ui::Driver d(host);
  d.runUntilIdle();
  d.tap("open");
  d.advance(0.5);
  ASSERT_TRUE(host->presentedViewController());
  // The style is what tells a cover from a sheet here, since both are dismissed through the same
  // button.
  EXPECT_EQ(host->presentedViewController()->modalPresentationStyle,
            ui::ModalPresentationStyle::fullScreen);
  d.tap("done");
  d.advance(0.5);
  EXPECT_FALSE(host->presentedViewController());
  // Dismissing from inside has to write false through the binding, or the state would still ask
  // for the cover.
  EXPECT_FALSE(host->graph().root().scratch<std::optional<State<bool>>>()->get());
}

// Logs its life cycle calls so that the test can compare their exact order. `v_` shows which
// evaluation's instance made an update.
class Probe final : public ViewRepresentable {
 public:
  explicit Probe(int v) : v_(v) {}
  std::shared_ptr<void> makeCoordinator() const override {
    log.push_back("coordinator");
    // The content is irrelevant; being non-null lets dismantleUIView show that the coordinator was
    // handed back.
    return std::make_shared<int>(0);
  }
  std::shared_ptr<ui::View> makeUIView(RepresentableContext&) const override {
    log.push_back("make");
    return ui::View::make();
  }
  void updateUIView(ui::View&, RepresentableContext&) const override {
    log.push_back("update " + std::to_string(v_));
  }
  void dismantleUIView(ui::View&, const std::shared_ptr<void>& c) const override {
    log.push_back(c ? "dismantle with coordinator" : "dismantle");
  }
  std::optional<cg::Size> sizeThatFits(const ProposedViewSize&, ui::View&,
                                       RepresentableContext&) const override {
    // Ignores the proposal, so the frame the test expects does not depend on the stack around it.
    return cg::Size{30, 20};
  }

 private:
  int v_;
};

struct Controls {
  std::shared_ptr<Probe> probe;
  AnyView body(Context& ctx) const {
    auto value = ctx.state(1);
    auto on = ctx.state(false);
    auto name = ctx.state(std::string());
    auto focus = ctx.state(false);
    auto submitted = ctx.state(0);
    // The summary row joins the name, the switch, the focus and the submit count into one string,
    // so one label shows them together. At the start it reads " off 0", with a leading space
    // because the name is empty.
    std::vector<AnyView> rows = {
        Button("Next", [value] { value.set(value() + 1); }).accessibilityIdentifier("next"),
        Toggle(Text("Grain"), on.binding()).accessibilityIdentifier("toggle"),
        TextField("Name", name.binding(),
                  {.prompt = "Your name", .focused = focus.binding(),
                   .onSubmit = [submitted] { submitted.set(submitted() + 1); }})
            .accessibilityIdentifier("name"),
        Text(name() + (on() ? " on" : " off") + (focus() ? " focused" : "") + " " +
             std::to_string(submitted()))
            .accessibilityIdentifier("summary"),
        Button("Focus", [focus] { focus.set(true); }).accessibilityIdentifier("focus"),
    };
    // A new Probe is built at each evaluation while the value is 1 or 2, yet the row keeps its
    // place in the tree, so its view is updated and not made again. At 3 the row is left out.
    // Being last, it shifts no other row when it goes.
    if (value() < 3) rows.push_back(Representable(std::make_shared<Probe>(value())).accessibilityIdentifier("probe"));
    return VStack(std::move(rows));
  }
};

std::string labelOf(ui::Driver& d, const std::string& id) {
  auto v = d.find(id);
  while (v && !v->subviews().empty()) v = v->subviews().front();
  return v ? v->accessibilityLabel() : "<none>";
}

TEST(Presentation, ControlsAndRepresentableLifeCycle) {
  log.clear();
  auto host = HostingController::make(Controls{});
  ui::Driver d(host);
  d.runUntilIdle();
  EXPECT_EQ(host->graph().entry("probe")->frame.size, (cg::Size{30, 20}));
  d.tap("next");
  d.runUntilIdle();
  d.tap("next");  // the representable leaves
  d.runUntilIdle();
  // Value 1 gives the coordinator, the view and "update 1". The first tap gives only "update 2",
  // and the second, reaching 3, dismantles.
  EXPECT_EQ(log, (std::vector<std::string>{"coordinator", "make", "update 1", "update 2",
                                           "dismantle with coordinator"}));

  // The identifier belongs to the whole toggle, so the last subview is followed at each level
  // until the switch itself is reached, and the tap lands on its centre.
  auto sw = d.require("toggle");
  while (!std::dynamic_pointer_cast<ui::Switch>(sw)) sw = sw->subviews().back();
  d.tap(d.centerOf(*sw));
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "summary"), " on 0");

  d.tap("focus");  // FocusState makes the field first responder
  d.runUntilIdle();
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "summary"), " on focused 0");
  d.type("Ada");
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "summary"), "Ada on focused 0");
  // Return runs onSubmit, which takes the count from 0 to 1.
  d.type("\n");
  d.runUntilIdle();
  // Only the first six characters and the final count are checked, which leaves open whether the
  // field keeps its focus after submitting.
  EXPECT_EQ(labelOf(d, "summary").substr(0, 6), "Ada on");
  EXPECT_EQ(labelOf(d, "summary").back(), '1');
}

}  // namespace
}  // namespace sui
