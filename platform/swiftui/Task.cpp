/*
 * Queues the continuation together with the shared flag, so cancelling during the delay still
 * stops it.
 */
#include "platform/swiftui/Task.h"

#include "platform/foundation/DispatchQueue.h"

namespace sui {

void Task::sleep(double seconds, std::function<void()> then) const {
  fnd::DispatchQueue::main()->asyncAfter(seconds, [state = state_, then = std::move(then)] {
    if (!state->cancelled) then();
  });
}

}  // namespace sui
