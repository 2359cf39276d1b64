#include "platform/uikit/Timing.h"

#include <map>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchWorkItem.h"

namespace ui::timing {
namespace {
// Main thread only, like every caller. Never destroyed: a view that a static holds cancels its
// timer while the statics are destroyed.
std::map<uint64_t, std::shared_ptr<fnd::DispatchWorkItem>>& items() {
  static auto* m = new std::map<uint64_t, std::shared_ptr<fnd::DispatchWorkItem>>;
  return *m;
}
uint64_t gNext = 1;
}  // namespace

double now() { return fnd::Clock::now(); }

uint64_t after(double seconds, std::function<void()> fn) {
  const uint64_t id = gNext++;
  auto item = fnd::DispatchWorkItem::make([id, fn = std::move(fn)] {
    items().erase(id);
    fn();
  });
  items().emplace(id, item);
  fnd::DispatchQueue::main()->asyncAfter(seconds, item);
  return id;
}

void cancel(uint64_t id) {
  if (id == 0) return;
  const auto it = items().find(id);
  if (it == items().end()) return;
  it->second->cancel();
  items().erase(it);
}

}  // namespace ui::timing
