/*
 * Touches counted by the recognizer become one busy flag and a delayed idle notification. The
 * first finger down calls markBusy(), and the last one up, or a reset with fingers still counted,
 * calls scheduleIdle(). lock_ guards busy_ and priorityWork_ for readers on other threads, while
 * idleWork_ stays outside it.
 */
#include "catalog/EditorActivity.h"

#include <algorithm>
#include <set>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchWorkItem.h"
#include "platform/foundation/NotificationCenter.h"

namespace mirvok {

EditorActivity& EditorActivity::shared() {
  // Never destroyed, so the idle work can hold a plain this.
  static EditorActivity* activity = new EditorActivity();
  return *activity;
}

void EditorActivity::markBusy() {
  if (idleWork_) idleWork_->cancel();
  idleWork_.reset();
  lock_.withLock([&] { busy_ = true; });
}

void EditorActivity::scheduleIdle() {
  if (idleWork_) idleWork_->cancel();
  idleWork_ = fnd::DispatchWorkItem::make([this] {
    // The flag is cleared and the lock released before the post, so an observer that asks isBusy()
    // gets false and does not wait on the lock.
    lock_.withLock([&] { busy_ = false; });
    idleWork_.reset();
    fnd::NotificationCenter::defaultCenter().post(kDidBecomeIdleNotification);
  });
  fnd::DispatchQueue::main()->asyncAfter(kIdleDelay, idleWork_);
}

void EditorActivity::beginPriorityWork() {
  lock_.withLock([&] { ++priorityWork_; });
}

void EditorActivity::endPriorityWork() {
  // An end without a begin stays at 0 instead of cancelling out the next begin.
  lock_.withLock([&] { priorityWork_ = std::max(0, priorityWork_ - 1); });
}

bool EditorActivity::isBusy() {
  return lock_.withLock([&] { return busy_; });
}

int EditorActivity::priorityWork() {
  return lock_.withLock([&] { return priorityWork_; });
}

std::shared_ptr<EditorActivityRecognizer> EditorActivityRecognizer::make() {
  auto recognizer = std::shared_ptr<EditorActivityRecognizer>(new EditorActivityRecognizer());
  recognizer->setCancelsTouchesInView(false);
  recognizer->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(recognizer));
  return recognizer;
}

void EditorActivityRecognizer::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (activeTouches_ == 0) EditorActivity::shared().markBusy();
  activeTouches_ += static_cast<int>(touches.size());
}

void EditorActivityRecognizer::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  touchesFinished(touches);
}

void EditorActivityRecognizer::touchesCancelled(const ui::TouchSet& touches, const ui::Event&) {
  touchesFinished(touches);
}

void EditorActivityRecognizer::touchesFinished(const ui::TouchSet& touches) {
  activeTouches_ -= static_cast<int>(touches.size());
  if (activeTouches_ > 0) return;
  // Cleared before the state changes, so a reset that follows finds no touch and does not start
  // the delay again.
  activeTouches_ = 0;
  EditorActivity::shared().scheduleIdle();
  setState(State::failed);
}

void EditorActivityRecognizer::reset() {
  ui::GestureRecognizer::reset();
  // Touches that were never reported as ended would otherwise leave the flag busy.
  if (activeTouches_ > 0) {
    activeTouches_ = 0;
    EditorActivity::shared().scheduleIdle();
  }
}

std::vector<std::string> thumbnailPriorityOrder(const std::vector<std::string>& ids,
                                                const std::optional<std::string>& selected) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  auto add = [&](const std::string& id) {
    if (seen.insert(id).second) out.push_back(id);
  };
  // Signed, so that i - d can go below 0 and be tested.
  const auto n = static_cast<std::ptrdiff_t>(ids.size());
  if (selected) {
    for (std::ptrdiff_t i = 0; i < n; ++i) {
      // The scan goes on after a match: an id listed twice brings the neighbours of both places.
      if (ids[i] != *selected) continue;
      add(ids[i]);
      for (std::ptrdiff_t d = 1; d <= 3; ++d) {
        if (i + d < n) add(ids[i + d]);
        if (i - d >= 0) add(ids[i - d]);
      }
    }
  }
  // For A to J with H selected, out holds H I G J F E by now, and this adds A B C D.
  for (std::ptrdiff_t i = 0; i < std::min<std::ptrdiff_t>(6, n); ++i) add(ids[i]);
  return out;
}

}  // namespace mirvok
