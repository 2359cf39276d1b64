/*
 * Exercises presentation, containment, sheets, navigation and segues in a 390 by 844 window whose
 * time moves only when a test advances a manual clock. Controllers append their appearance
 * callbacks to one shared log, and the tests compare that log with an exact sequence, so an extra,
 * missing or reordered callback fails. An animated transition is checked in two steps: the
 * callbacks made at once, then the rest after the clock has moved. Most tests clear the log just
 * before the action they examine, since setting up the window already writes to it.
 */
#include "platform/uikit/ViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

// Entries have the form "B.viewWillAppear". The log is global, so it outlives a test and has to be
// cleared between them.
std::vector<std::string> gLog;

// Controller that records its appearance callbacks under its own name. The name has to be set
// before the view loads, because viewDidLoad already uses it; make only sets the name and leaves
// the view unloaded, so the load shows up in the log where the view is first needed.
class Logged : public ViewController {
 public:
  static std::shared_ptr<Logged> make(std::string name) {
    auto vc = std::shared_ptr<Logged>(new Logged());
    vc->name = std::move(name);
    return vc;
  }
  std::string name;
  // Runs inside viewDidDisappear, after the entry is logged, so a test can start another dismissal
  // from within the callback.
  std::function<void()> didDisappear;

 protected:
  void viewDidLoad() override { gLog.push_back(name + ".viewDidLoad"); }
  void viewWillAppear(bool) override { gLog.push_back(name + ".viewWillAppear"); }
  void viewDidAppear(bool) override { gLog.push_back(name + ".viewDidAppear"); }
  void viewWillDisappear(bool) override { gLog.push_back(name + ".viewWillDisappear"); }
  void viewDidDisappear(bool) override {
    gLog.push_back(name + ".viewDidDisappear");
    if (didDisappear) didDisappear();
  }
};

// Members are built in declaration order: the manual clock exists before scoped takes it, and both
// precede the window and A. Destruction runs the other way, so the window and the fixture's
// reference to A go before the clock.
struct VCFixture : ::testing::Test {
  std::shared_ptr<fnd::ManualClock> clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped{clock};
  std::shared_ptr<Window> window = Window::make(cg::Rect(0, 0, 390, 844));
  std::shared_ptr<Logged> a = Logged::make("A");

  VCFixture() {
    gLog.clear();
    // The top inset of 47 and the bottom inset of 34 return in the expected values of the layout
    // and sheet tests.
    window->setScreenSafeAreaInsets({47, 0, 34, 0});
    window->setRootViewController(a);
    // A appears during construction, so every test starts with A on screen and A's three entries
    // in the log.
    window->makeKeyAndVisible();
  }
  // The hook is static and may hold references to a test's locals, so it is removed before the
  // next test can present anything.
  ~VCFixture() override { ViewController::installPresentationHook(nullptr); }
  // Drains the run loop, then moves time by 1, well past the 0.3 that ends a transition elsewhere
  // in these tests. The loop is not drained again after the advance, so tests with chained
  // transitions call this more than once.
  void settle() {
    fnd::RunLoop::main().runUntilIdle();
    clock->advance(1);
  }
};

TEST_F(VCFixture, RootAppears) {
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
}

// A controller laid out before it is presented lays out again in the window, where it has
// the window's safe area.
TEST_F(VCFixture, AViewLaidOutBeforeItsPresentationLaysOutAgainInTheWindow) {
  class SafeTop : public ViewController {
   public:
    std::vector<double> tops;

   protected:
    void viewDidLayoutSubviews() override { tops.push_back(view()->safeAreaInsets().top); }
  };
  auto page = std::make_shared<SafeTop>();
  page->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  // The view gets the window's size but is not in the window yet, so its first layout sees a top
  // inset of 0.
  page->view()->setFrame(window->bounds());
  page->view()->layoutIfNeeded();
  ASSERT_EQ(page->tops, std::vector<double>{0});
  a->present(page, false);
  window->layoutIfNeeded();
  // The size is the same before and after, so the second layout has to come from entering the
  // window, and it sees the inset of 47.
  EXPECT_EQ(page->tops, (std::vector<double>{0, 47}));
}

TEST_F(VCFixture, FullScreenPresentAndDismissOrder) {
  gLog.clear();
  auto b = Logged::make("B");
  b->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  bool presented = false;
  a->present(b, true, [&] { presented = true; });
  // Loading the view and both "will" callbacks happen inside present, before any time passes. A
  // gets viewWillDisappear because a full-screen controller covers it.
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"}));
  EXPECT_TRUE(b->isBeingPresented());
  EXPECT_EQ(a->presentedViewController(), b);
  EXPECT_EQ(b->presentingViewController(), a.get());
  clock->advance(0.3);
  EXPECT_TRUE(presented);
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                                      "A.viewDidDisappear", "B.viewDidAppear"}));
  EXPECT_EQ(b->view()->frame(), window->bounds());
  EXPECT_EQ(window->topViewController(), b);

  gLog.clear();
  bool dismissed = false;
  b->dismiss(true, [&] { dismissed = true; });  // the presented one asks its presenter
  EXPECT_EQ(gLog, (std::vector<std::string>{"B.viewWillDisappear", "A.viewWillAppear"}));
  clock->advance(0.3);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(gLog, (std::vector<std::string>{"B.viewWillDisappear", "A.viewWillAppear",
                                            "B.viewDidDisappear", "A.viewDidAppear"}));
  EXPECT_EQ(a->presentedViewController(), nullptr);
  // The view also has to leave the hierarchy, not merely stop being reported as presented.
  EXPECT_EQ(b->view()->superview(), nullptr);
}

// A dismissal asked for while the sheet still slides in (an export that ends at once): the sheet
// has disappeared only once it is off screen and no longer presented, so its presenter, dismissed
// then, goes too.
TEST_F(VCFixture, ADismissalDuringThePresentationWaitsForIt) {
  auto b = Logged::make("B");
  b->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  a->present(b, false);
  settle();
  gLog.clear();
  auto sheet = Logged::make("S");
  b->present(sheet, true);
  // Stops partway through the slide-in, which other tests finish with 0.3.
  clock->advance(0.1);
  // B's dismiss acts on what B presents, if anything. Were the sheet still registered as presented
  // when this runs, the call would go to the sheet and B would stay up.
  sheet->didDisappear = [&] { b->dismiss(true); };
  bool dismissed = false;
  sheet->dismiss(true, [&] { dismissed = true; });
  // The flag is set at once, although the dismissal itself still has to wait for the presentation.
  EXPECT_TRUE(sheet->isBeingDismissed());
  for (int i = 0; i < 20; ++i) settle();
  EXPECT_TRUE(dismissed);
  // S has no viewDidAppear, as it was dismissed before its presentation finished. B and A log
  // nothing while S comes and goes, because a sheet leaves its presenter in place.
  EXPECT_EQ(gLog, (std::vector<std::string>{"S.viewDidLoad", "S.viewWillAppear",
                                            "S.viewWillDisappear", "S.viewDidDisappear",
                                            "B.viewWillDisappear", "A.viewWillAppear",
                                            "B.viewDidDisappear", "A.viewDidAppear"}));
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(window->topViewController(), a);
}

// Presentations asked for while the one shown is being dismissed (an alert after a picker's
// Add) wait and are shown in turn once it is gone, the next after the one before it goes, each
// with its completion; the dismissal's own completion comes first.
TEST_F(VCFixture, APresentationAskedForDuringADismissalIsShownOnceItEnds) {
  auto picker = Logged::make("P");
  a->present(picker, false);
  settle();
  std::vector<std::string> order;
  picker->dismiss(true, [&] { order.push_back("picker gone"); });
  // A page asked for then is refused, as a page redrawn while it closes must stay closed.
  a->present(Logged::make("Page"), false);
  auto first =
      AlertController::make(std::string("First"), std::nullopt, AlertController::Style::alert);
  auto second =
      AlertController::make(std::string("Second"), std::nullopt, AlertController::Style::alert);
  a->present(first, true, [&] { order.push_back("first shown"); });
  a->present(second, false, [&] { order.push_back("second shown"); });
  // The picker stays the presented controller until its dismissal ends, so neither alert has
  // replaced it yet.
  EXPECT_EQ(a->presentedViewController(), picker);
  settle();
  settle();
  EXPECT_EQ(a->presentedViewController(), first);
  EXPECT_EQ(window->topViewController(), first);
  // The second alert is still waiting here: a queued presentation starts only after the one before
  // it has gone.
  EXPECT_EQ(order, (std::vector<std::string>{"picker gone", "first shown"}));
  first->dismiss(true);
  settle();
  settle();
  EXPECT_EQ(a->presentedViewController(), second);
  EXPECT_EQ(order, (std::vector<std::string>{"picker gone", "first shown", "second shown"}));
  // With nothing being dismissed, a second presentation is refused as before.
  auto refused = Logged::make("R");
  a->present(refused, false);
  settle();
  // Refused means dropped, not queued: waiting applies only while a dismissal is running.
  EXPECT_EQ(a->presentedViewController(), second);
}

TEST_F(VCFixture, SheetKeepsThePresenterAndUsesItsDetent) {
  gLog.clear();
  auto sheet = Logged::make("S");
  // The sheet controller can be configured before presenting; it is created for the style the
  // controller will use.
  sheet->sheetPresentationController()->detents = {Detent::height("custom", 508)};
  a->present(sheet, false);
  settle();
  // A has no entries, since it stays visible behind the sheet.
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"S.viewDidLoad", "S.viewWillAppear", "S.viewDidAppear"}));
  // The detent height excludes the bottom safe area, which is added on: 508 + 34 = 542 high,
  // starting at 844 - 542 = 302.
  EXPECT_EQ(sheet->view()->frame(), cg::Rect(0, 844 - 508 - 34, 390, 508 + 34));
  // Presenting again while presenting does nothing.
  auto other = Logged::make("O");
  a->present(other, false);
  settle();
  EXPECT_EQ(a->presentedViewController(), sheet);
  // A tap on the dimming view dismisses, unless the sheet is modal in presentation.
  sheet->isModalInPresentation = true;
  // The point at y = 100 lies above the sheet's top edge at 302, so the tap lands on the dimmed
  // area.
  window->handleTouch(0, Touch::Phase::began, {200, 100}, 10);
  window->handleTouch(0, Touch::Phase::ended, {200, 100}, 10.05);
  settle();
  EXPECT_EQ(a->presentedViewController(), sheet);
  sheet->isModalInPresentation = false;
  struct Delegate : AdaptivePresentationControllerDelegate {
    int dismissed = 0;
    void presentationControllerDidDismiss(PresentationController&) override { ++dismissed; }
  };
  auto delegate = std::make_shared<Delegate>();
  sheet->presentationController()->delegate = delegate;
  window->handleTouch(0, Touch::Phase::began, {200, 100}, 20);
  window->handleTouch(0, Touch::Phase::ended, {200, 100}, 20.05);
  settle();
  EXPECT_EQ(a->presentedViewController(), nullptr);
  // The delegate hears of a dismissal by the user exactly once.
  EXPECT_EQ(delegate->dismissed, 1);
}

TEST_F(VCFixture, EscapeDismissesTheTopSheetOrCancelsTheTopAlert) {
  EXPECT_FALSE(window->handleEscape());  // nothing presented
  auto sheet = Logged::make("S");
  a->present(sheet, false);
  settle();
  auto over = Logged::make("T");
  sheet->present(over, false);
  settle();
  // The top sheet goes first, then the one under it; one modal in presentation stays.
  EXPECT_TRUE(window->handleEscape());
  settle();
  EXPECT_EQ(window->topViewController(), sheet);
  sheet->isModalInPresentation = true;
  // The result tells whether Escape did anything, so a sheet that refuses yields false and stays
  // on top.
  EXPECT_FALSE(window->handleEscape());
  settle();
  EXPECT_EQ(window->topViewController(), sheet);
  sheet->isModalInPresentation = false;
  EXPECT_TRUE(window->handleEscape());
  settle();
  EXPECT_EQ(window->topViewController(), a);

  // A full-screen controller stays; an alert of several actions goes by its cancel action only.
  auto cover = Logged::make("C");
  cover->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  a->present(cover, false);
  settle();
  EXPECT_FALSE(window->handleEscape());
  auto alert = AlertController::make("Title", std::nullopt, AlertController::Style::alert);
  std::vector<std::string> chosen;
  alert->addAction(AlertAction::make("OK", AlertAction::Style::defaultStyle,
                                     [&](AlertAction&) { chosen.push_back("OK"); }));
  alert->addAction(AlertAction::make("Delete", AlertAction::Style::destructive,
                                     [&](AlertAction&) { chosen.push_back("Delete"); }));
  cover->present(alert, false);
  settle();
  // Neither action has the cancel style, so Escape has nothing to choose and the alert stays.
  EXPECT_FALSE(window->handleEscape());
  EXPECT_EQ(window->topViewController(), alert);
  // The alert has to be gone before cover can present the next one, as a second presentation is
  // refused while one is shown.
  alert->dismiss(false);
  settle();
  alert = AlertController::make("Title", std::nullopt, AlertController::Style::alert);
  alert->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel,
                                     [&](AlertAction&) { chosen.push_back("Cancel"); }));
  cover->present(alert, false);
  settle();
  EXPECT_TRUE(window->handleEscape());
  settle();
  // Holding only "Cancel" also shows that the earlier Escape ran neither OK nor Delete.
  EXPECT_EQ(chosen, std::vector<std::string>{"Cancel"});
  EXPECT_EQ(window->topViewController(), cover);
}

TEST_F(VCFixture, DetentsResolveAgainstTheContext) {
  SheetPresentationController sheet(*a);
  const DetentResolutionContext c{753, {}};
  EXPECT_EQ(sheet.resolvedHeight(c), 753);  // no detents: large
  sheet.detents = {Detent::medium(), Detent::large()};
  // With nothing selected, medium wins at half the maximum: 753 / 2 = 376.5.
  EXPECT_EQ(sheet.resolvedHeight(c), 376.5);  // the smallest first
  sheet.selectedDetentIdentifier = "com.apple.UIKit.large";
  EXPECT_EQ(sheet.resolvedHeight(c), 753);
  // The selected identifier still names the large detent, which is no longer in the list, so
  // resolution falls back to the one there is: 753 - 160 = 593.
  sheet.detents = {Detent::custom("capped", [](const DetentResolutionContext& ctx) {
    return std::optional<double>(ctx.maximumDetentValue - 160);
  })};
  EXPECT_EQ(sheet.resolvedHeight(c), 593);
}

TEST_F(VCFixture, PresentationHookRunsFirst) {
  std::vector<std::string> seen;
  ViewController::installPresentationHook(
      [&](ViewController& presented, ViewController& presenting) {
        // The casts hold because both controllers in this test are Logged.
        seen.push_back(static_cast<Logged&>(presented).name + " over " +
                       static_cast<Logged&>(presenting).name);
        presented.setAdditionalSafeAreaInsets({0, 0, 0, 0});
      });
  a->present(Logged::make("B"), false);
  EXPECT_EQ(seen, (std::vector<std::string>{"B over A"}));
}

TEST_F(VCFixture, ChildrenGetForwardedAppearance) {
  auto parent = Logged::make("P");
  auto child = Logged::make("C");
  parent->addChild(child);
  // Loads both views before the log is cleared, so no viewDidLoad entries appear in the sequence
  // below.
  parent->view()->addSubview(child->view());
  child->didMoveToParent(parent.get());
  gLog.clear();
  parent->modalPresentationStyle = ModalPresentationStyle::overFullScreen;
  a->present(parent, true);
  clock->advance(0.3);
  // In each phase the parent is called before its child. A is absent because overFullScreen leaves
  // the presenter in place.
  EXPECT_EQ(gLog, (std::vector<std::string>{"P.viewWillAppear", "C.viewWillAppear",
                                            "P.viewDidAppear", "C.viewDidAppear"}));
  // A child view added later to a shown parent appears at once.
  auto late = Logged::make("L");
  parent->addChild(late);
  gLog.clear();
  parent->view()->addSubview(late->view());
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"L.viewDidLoad", "L.viewWillAppear", "L.viewDidAppear"}));
  // The presenting child's root is the presenter.
  auto over = Logged::make("X");
  child->present(over, false);
  settle();
  // A contained child does not become the presenter itself: the request moves up to the parent
  // that holds it.
  EXPECT_EQ(over->presentingViewController(), parent.get());
}

TEST_F(VCFixture, NavigationPushAndPop) {
  auto root = Logged::make("R");
  auto nav = NavigationController::make(root);
  window->setRootViewController(nav);
  // Replacing the root has just logged entries for A and R, which are dropped here.
  gLog.clear();
  auto next = Logged::make("N");
  nav->pushViewController(next, true);
  EXPECT_EQ(next->navigationController(), nav.get());
  clock->advance(0.3);
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"N.viewDidLoad", "R.viewWillDisappear", "N.viewWillAppear",
                                      "R.viewDidDisappear", "N.viewDidAppear"}));
  EXPECT_EQ(nav->topViewController(), next);
  EXPECT_EQ(root->view()->superview(), nullptr);
  gLog.clear();
  EXPECT_EQ(nav->popViewController(false), next);
  // Without animation all four callbacks have run by the time the pop returns.
  EXPECT_EQ(gLog, (std::vector<std::string>{"N.viewWillDisappear", "R.viewWillAppear",
                                            "N.viewDidDisappear", "R.viewDidAppear"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // The last controller on the stack cannot be popped, so the call returns null.
  EXPECT_EQ(nav->popViewController(false), nullptr);
}

TEST_F(VCFixture, StoryboardsAndSegues) {
  Storyboard::registerScene("Main", "ShareEditVC", [] { return Logged::make("Share"); });
  auto vc = Storyboard::instantiate("Main", "ShareEditVC");
  // The factory sets no identifier, so instantiate has to fill it in from the registered scene.
  EXPECT_EQ(vc->storyboardIdentifier, "ShareEditVC");
  EXPECT_THROW(Storyboard::instantiate("Main", "Nope"), fnd::Error);
  a->registerSegue("toShare", ViewController::SegueKind::present,
                   [] { return Logged::make("Share"); });
  a->performSegue("toShare");
  // Holds without moving the clock, as the presented controller is recorded as soon as the segue
  // is performed.
  EXPECT_NE(a->presentedViewController(), nullptr);
  EXPECT_THROW(a->performSegue("missing"), fnd::Error);
}

}  // namespace
}  // namespace ui
