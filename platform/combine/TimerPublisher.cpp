/*
 * Turns repeating timers into a publisher: each subscription schedules its own timer, and
 * cancelling the handle invalidates it.
 */
#include "platform/combine/TimerPublisher.h"

#include "platform/foundation/Timer.h"

namespace sui {

Publisher<fnd::Date> TimerPublisher::autoconnect() const {
  // Copied so that the publisher can outlive this object, often a temporary.
  double interval = interval_;
  return Publisher<fnd::Date>([interval](Publisher<fnd::Date>::Receiver r) {
    auto timer = fnd::Timer::scheduledTimer(
        interval, true, [r = std::move(r)](fnd::Timer&) { r(fnd::Date::now()); });
    return AnyCancellable([timer] { timer->invalidate(); });
  });
}

}  // namespace sui
