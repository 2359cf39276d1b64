/*
 * Tests alerts, the share dialog, the pasteboard, the application's life cycle and haptics on a
 * clock moved by hand where time matters. The alert and dialog tests share a fixture: they present
 * on root, settle, act, and settle again before looking at the outcome. The other tests use
 * objects shared by the whole process, so they reset or fill them before checking.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

// Members are built in this order and destroyed in reverse: scoped needs clock, and window and
// root go while the manual clock is still in place.
struct AlertFixture : ::testing::Test {
  std::shared_ptr<fnd::ManualClock> clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped{clock};
  std::shared_ptr<Window> window = Window::make(cg::Rect(0, 0, 390, 844));
  std::shared_ptr<ViewController> root = ViewController::make();
  AlertFixture() { window->setRootViewController(root); }
  // Runs what is queued, then moves the clock on by a second so that timed work such as an
  // animated dismissal can finish.
  void settle() {
    fnd::RunLoop::main().runUntilIdle();
    clock->advance(1);
  }
};

TEST_F(AlertFixture, ChoosingDismissesThenRunsTheHandler) {
  std::vector<std::string> log;
  auto alert =
      AlertController::make("Delete?", "This cannot be undone.", AlertController::Style::alert);
  alert->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel,
                                     [&](AlertAction&) { log.push_back("cancel"); }));
  // The handler looks at root when it runs, so the log tells whether the dismissal came first.
  auto del = AlertAction::make("Delete", AlertAction::Style::destructive, [&](AlertAction& a) {
    log.push_back(a.title() +
                  (root->presentedViewController() ? " while shown" : " after dismissal"));
  });
  alert->addAction(del);
  alert->addTextField([](TextField& f) { f.placeholder = "Name"; });
  root->present(alert, true);
  settle();
  EXPECT_EQ(window->topViewController(), alert);
  // The first text field takes the keyboard.
  window->handleText("Ab");
  EXPECT_EQ(alert->textFields()[0]->text(), "Ab");
  del->isEnabled = false;
  // A refused choice doesn't use up the only one: the same index is accepted below once the action
  // is enabled again.
  EXPECT_FALSE(alert->choose(1));
  del->isEnabled = true;
  // Tapping the button runs the real path.
  ASSERT_TRUE(alert->choose(1));
  EXPECT_FALSE(alert->choose(0));  // only one choice
  // The choice is made, but the handler waits for the dismissal, which settle() completes.
  EXPECT_TRUE(log.empty());
  settle();
  EXPECT_EQ(log, (std::vector<std::string>{"Delete after dismissal"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(AlertFixture, ButtonTapChoosesTheAction) {
  int chosen = 0;
  auto alert = AlertController::make("Saved", std::nullopt, AlertController::Style::alert);
  alert->addAction(
      AlertAction::make("OK", AlertAction::Style::defaultStyle, [&](AlertAction&) { ++chosen; }));
  root->present(alert, false);
  settle();
  // The button needs its frame before a point inside it can be worked out.
  window->layoutIfNeeded();
  std::shared_ptr<View> ok;
  // The first subview of the alert's view is the card, which holds the buttons; a button's
  // identifier is its action's title.
  for (auto& v : alert->view()->subviews().front()->subviews())
    if (v->accessibilityIdentifier() == "OK") ok = v;
  ASSERT_TRUE(ok);
  // A null target converts to window coordinates, which is what the window's touch handling works
  // in.
  const cg::Point p = ok->convert(cg::Point{ok->bounds().midX(), ok->bounds().midY()}, nullptr);
  // A press of 0.05 seconds at one point, which reaches the action through the button and not by
  // calling choose().
  window->handleTouch(0, Touch::Phase::began, p, 5);
  window->handleTouch(0, Touch::Phase::ended, p, 5.05);
  settle();
  EXPECT_EQ(chosen, 1);
}

TEST_F(AlertFixture, DesktopDialogsReport) {
  auto share = ActivityViewController::make({"https://example.com/e/1"});
  std::optional<std::string> type;
  bool completed = false;
  share->completionWithItemsHandler = [&](std::optional<std::string> t, bool c) {
    type = t, completed = c;
  };
  root->present(share, true);
  settle();
  // Takes the place of the user finishing the dialog: the type and result go to the completion
  // handler, and the controller is dismissed.
  share->finish("com.apple.UIKit.activity.CopyToPasteboard", true);
  settle();
  EXPECT_EQ(type, "com.apple.UIKit.activity.CopyToPasteboard");
  EXPECT_TRUE(completed);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(PasteboardTest, ItemsExpire) {
  auto clock = fnd::ManualClock::make(1000);
  fnd::ScopedClock scoped(clock);
  Pasteboard& p = Pasteboard::general();
  // One item in two representations, expiring at 1060 on a clock that starts at 1000. string()
  // picks the plain text one.
  p.setItems({{{"com.mirvok.edit", "{}"}, {Pasteboard::plainTextType, "edit"}}}, {1060, true});
  EXPECT_EQ(p.string(), "edit");
  const int64_t count = p.changeCount();
  // The text is still there at 1059 and gone at 1060, so the expiry time itself already counts as
  // expired.
  clock->advance(59);
  EXPECT_TRUE(p.hasStrings());
  clock->advance(1);
  EXPECT_FALSE(p.hasStrings());
  EXPECT_TRUE(p.items().empty());
  // Expiry counts as a change of the contents, though nobody wrote to the pasteboard.
  EXPECT_GT(p.changeCount(), count);
}

TEST(ApplicationTest, OpenURLBadgeAndBackgroundTasks) {
  Application& app = Application::shared();
  // The application object is shared, so its state is cleared here and again after the scene
  // checks.
  app.reset();
  bool ok = false;
  app.open("https://example.com/help", [&](bool r) { ok = r; });
  // Checked straight after the call, so open() has to run its completion before it returns.
  EXPECT_TRUE(ok);
  app.open("not a url", [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  // The refused string leaves no entry.
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.com/help"}));
  int expired = 0;
  const int64_t task = app.beginBackgroundTask("migration", [&] { ++expired; });
  EXPECT_NE(task, Application::invalidBackgroundTask);
  // Expiring runs the handler once; the task is then ended explicitly, and after that none is
  // counted as running.
  app.expireBackgroundTasks();
  EXPECT_EQ(expired, 1);
  app.endBackgroundTask(task);
  EXPECT_EQ(app.runningBackgroundTasks(), 0u);

  // Logs the callbacks in the order they come, and later serves as the delegate of both scenes.
  struct Scenes : SceneDelegate {
    std::vector<std::string> log;
    void willConnect(Scene&, const SceneConnectionOptions& o) override {
      log.push_back("connect " + std::to_string(o.urlContexts.size()));
    }
    void sceneDidBecomeActive(Scene&) override { log.push_back("active"); }
    void sceneWillResignActive(Scene&) override { log.push_back("resign"); }
    void sceneDidEnterBackground(Scene&) override { log.push_back("background"); }
    void sceneWillEnterForeground(Scene&) override { log.push_back("foreground"); }
  };
  auto scenes = std::make_shared<Scenes>();
  // Launching logs "connect 1", for the one URL passed, and "active". Going to the background adds
  // "resign" and "background", and coming back adds "foreground" and "active".
  app.launch(nullptr, scenes, Window::make(cg::Rect(0, 0, 10, 10)), {{"mirvok://edit"}, {}});
  app.enterBackground();
  app.becomeActive();
  EXPECT_EQ(scenes->log, (std::vector<std::string>{"connect 1", "active", "resign", "background",
                                                   "foreground", "active"}));
  EXPECT_TRUE(app.keyWindow());
  // A second scene connects into the running app and becomes active at once.
  auto second = std::make_shared<Scene>();
  second->delegate = scenes;
  second->window = Window::make(cg::Rect(0, 0, 10, 10));
  // The null entry is skipped, so windows() has 2 elements, the scene's main window first.
  second->otherWindows = {Window::make(cg::Rect(0, 0, 5, 5)), nullptr};
  app.connect(second);
  EXPECT_EQ(scenes->log.back(), "active");
  EXPECT_EQ(app.connectedScenes().size(), 2u);
  EXPECT_EQ(second->windows().size(), 2u);
  EXPECT_EQ(second->windows()[0], second->window);
  app.reset();

  // This log is shared too, so earlier entries are dropped before the two generators run.
  haptics::log().clear();
  ImpactFeedbackGenerator(ImpactFeedbackGenerator::Style::medium).impactOccurred();
  SelectionFeedbackGenerator().selectionChanged();
  EXPECT_EQ(haptics::log(), (std::vector<std::string>{"impact medium 1", "selection"}));
}

}  // namespace
}  // namespace ui
