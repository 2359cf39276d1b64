#pragma once

#include "platform/combine/Publisher.h"
#include "platform/foundation/Date.h"

namespace sui {

// Timer.publish(every:on: .main, in: .common): a repeating main-loop timer per subscription,
// started by autoconnect(), emitting the date of each fire; fires follow fnd::Clock.
class TimerPublisher {
 public:
  explicit TimerPublisher(double interval) : interval_(interval) {}
  Publisher<fnd::Date> autoconnect() const;

 private:
  double interval_;
};

struct Timer {
  static TimerPublisher publish(double every) { return TimerPublisher(every); }
};

}  // namespace sui
