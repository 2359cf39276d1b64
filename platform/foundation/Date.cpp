#include "platform/foundation/Date.h"

#include <chrono>

namespace fnd {

// The one place that reads the system's wall clock.
Date Date::now() {
  using namespace std::chrono;
  const auto since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
  return fromTimeIntervalSince1970(since1970);
}

}  // namespace fnd
