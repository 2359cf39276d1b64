#pragma once

#include <functional>
#include <memory>

namespace sui {

enum class TaskPriority { userInitiated, utility, background };

// The handle of a view's task: cancelled when its id changes or the view disappears. Work
// continues through `sleep`, whose continuation runs on the main loop after the delay on
// fnd::Clock unless the task was cancelled meanwhile.
class Task {
 public:
  Task() : state_(std::make_shared<State>()) {}
  bool isCancelled() const { return state_->cancelled; }
  void cancel() const { state_->cancelled = true; }
  void sleep(double seconds, std::function<void()> then) const;

 private:
  struct State {
    bool cancelled = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace sui
