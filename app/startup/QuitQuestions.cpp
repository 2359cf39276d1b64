#include "app/startup/QuitQuestions.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "editor/photo/EditVC.h"
#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoSaveCoordinator.h"
#include "editor/video/VideoSaveHostingController.h"
#include "export/SaveVC.h"
#include "home/HomeVC.h"
#include "home/LaunchNotices.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

using Reply = std::function<void(bool)>;

// The key window's controllers, from its root up the presentations, navigation stacks entered.
std::vector<std::shared_ptr<ui::ViewController>> shownControllers() {
  std::vector<std::shared_ptr<ui::ViewController>> shown;
  const auto window = ui::Application::shared().keyWindow();
  for (auto vc = window ? window->rootViewController() : nullptr; vc;
       vc = vc->presentedViewController()) {
    shown.push_back(vc);
    if (auto* nav = dynamic_cast<ui::NavigationController*>(vc.get()))
      for (const auto& child : nav->viewControllers()) shown.push_back(child);
  }
  return shown;
}

template <class T>
std::shared_ptr<T> shown(const std::vector<std::shared_ptr<ui::ViewController>>& controllers) {
  for (auto it = controllers.rbegin(); it != controllers.rend(); ++it)
    if (auto hit = std::dynamic_pointer_cast<T>(*it)) return hit;
  return nullptr;
}

// How long the app waits for a stopped export to end before it ends anyway.
constexpr double kExportStopSeconds = 5;

// A running export: `stop` stops it and calls its argument once it has ended.
struct RunningExport {
  std::function<void(std::function<void()> ended)> stop;
};

std::optional<RunningExport> runningExport(
    const std::vector<std::shared_ptr<ui::ViewController>>& controllers) {
  if (const auto sheet = shown<VideoSaveHostingController>(controllers);
      sheet && sheet->coordinator()->hasRunningExport())
    return RunningExport{[coordinator = sheet->coordinator()](std::function<void()> ended) {
      // The coordinator lives until its export has ended.
      coordinator->cancelExport([coordinator, ended] { ended(); });
    }};
  if (const auto sheet = shown<SaveVC>(controllers); sheet && sheet->isExporting())
    return RunningExport{[](std::function<void()> ended) { ended(); }};
  if (const auto home = shown<HomeVC>(controllers); home && home->isExporting)
    return RunningExport{[home](std::function<void()> ended) {
      home->cancelExport();
      ended();
    }};
  return std::nullopt;
}

// The open editor's edit kept as its Save keeps it; `done` after.
void saveOpenEdit(const std::vector<std::shared_ptr<ui::ViewController>>& controllers,
                  std::function<void()> done) {
  if (const auto video = shown<VideoEditHostVC>(controllers)) video->saveWithoutAsking();
  if (const auto photo = shown<EditVC>(controllers)) return photo->saveWithoutAsking(done);
  done();
}

// Stops the export, noting it for the next start; `then` once it has ended, or after
// kExportStopSeconds.
void stopExport(const RunningExport& running, std::function<void()> then) {
  LaunchNotices::record({LaunchNotices::kExportStoppedTitle, LaunchNotices::kExportStoppedMessage});
  auto once = std::make_shared<std::function<void()>>(std::move(then));
  const auto fire = [once] {
    if (auto f = std::exchange(*once, {})) f();
  };
  fnd::DispatchQueue::main()->asyncAfter(kExportStopSeconds, fire);
  running.stop(fire);
}

// "Keep …" keeps the app and its work; "Stop and quit" runs `quit`.
std::shared_ptr<ui::AlertController> stopQuestion(const std::string& title,
                                                  const std::string& message,
                                                  const std::string& keep, Reply reply,
                                                  std::function<void()> quit) {
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::alert);
  auto keeping = ui::AlertAction::make(keep, ui::AlertAction::Style::cancel,
                                       [reply](ui::AlertAction&) { reply(false); });
  alert->addAction(keeping);
  alert->addAction(ui::AlertAction::make("Stop and quit", ui::AlertAction::Style::destructive,
                                         [quit](ui::AlertAction&) { quit(); }));
  // Return, like Escape, keeps the work going.
  applyAppTint(*alert, keeping);
  return alert;
}

void answer(bool canAsk, Reply reply) {
  const auto controllers = shownControllers();
  if (controllers.empty()) return reply(true);
  const auto running = runningExport(controllers);
  const auto home = shown<HomeVC>(controllers);
  // What was done is kept; the import's unfinished items are noted as the app ends.
  const auto keepAndQuit = [reply] { saveOpenEdit(shownControllers(), [reply] { reply(true); }); };
  if (!canAsk) return running ? stopExport(*running, keepAndQuit) : keepAndQuit();
  const auto top = topPresentedViewController(controllers.front());
  // A question that cannot be shown keeps the app open.
  const auto ask = [&top, reply](const std::shared_ptr<ui::AlertController>& question) {
    top->present(question, true);
    if (!question->presentingViewController()) reply(false);
  };
  if (running) {
    ask(stopQuestion("Stop exporting?",
                     "Your export isn't finished. If mirvok closes now, the export stops and "
                     "nothing more is saved to your library.",
                     "Keep exporting", reply,
                     [running = *running, keepAndQuit] { stopExport(running, keepAndQuit); }));
    return;
  }
  if (home && home->isImporting) {
    ask(stopQuestion("Stop importing?",
                     "Your import isn't finished. If mirvok closes now, what is imported stays "
                     "in the gallery, and the next start lists what wasn't.",
                     "Keep importing", reply, [reply] { reply(true); }));
    return;
  }
  if (const auto video = shown<VideoEditHostVC>(controllers))
    return ask(video->makeCloseAlert(reply));
  if (const auto photo = shown<EditVC>(controllers)) return ask(photo->makeCloseAlert(reply));
  reply(true);
}

}  // namespace

void installQuitQuestions() { AppDelegate::terminationAnswer() = answer; }

}  // namespace mirvok
