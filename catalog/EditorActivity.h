#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Lock.h"
#include "platform/uikit/GestureRecognizer.h"

namespace fnd {
class DispatchWorkItem;
}

namespace mirvok {

// Whether the user is touching an editor right now, and how many prewarms run. Background
// thumbnail renderers read it (from any thread) to hold back.
class EditorActivity {
 public:
  static constexpr const char* kDidBecomeIdleNotification = "EditorActivityDidBecomeIdle";
  static constexpr double kIdleDelay = 0.3;

  static EditorActivity& shared();

  // Main thread: busy from now on, a pending idle cancelled.
  void markBusy();
  // Main thread: idle 0.3 s from now, with the notification, unless touched again before.
  void scheduleIdle();
  void beginPriorityWork();
  // Never below 0.
  void endPriorityWork();

  bool isBusy();
  int priorityWork();
  // Nothing urgent: no prewarm is running.
  bool isPriorityWorkIdle() { return priorityWork() == 0; }

 private:
  EditorActivity() = default;

  fnd::Lock lock_;
  bool busy_ = false;
  int priorityWork_ = 0;
  std::shared_ptr<fnd::DispatchWorkItem> idleWork_;  // main thread only
};

// Watches the touches of the view it is attached to and feeds EditorActivity; it never
// recognises anything, delays no touch and recognises alongside every other recogniser.
class EditorActivityRecognizer : public ui::GestureRecognizer,
                                 public ui::GestureRecognizerDelegate {
 public:
  static std::shared_ptr<EditorActivityRecognizer> make();

  int activeTouches() const { return activeTouches_; }

  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
    return true;
  }

 protected:
  EditorActivityRecognizer() = default;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
  void reset() override;

 private:
  void touchesFinished(const ui::TouchSet& touches);
  int activeTouches_ = 0;
};

// The ids to render first: the selected one and its three neighbours on each side (following
// before preceding), then the list's first six; each id once.
std::vector<std::string> thumbnailPriorityOrder(const std::vector<std::string>& ids,
                                                const std::optional<std::string>& selected);

}  // namespace mirvok
