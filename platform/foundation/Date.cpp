#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

namespace fnd {

// Wall time comes from the installed clock, so a manual clock drives dates too.
Date Date::now() { return Date(Clock::wallSeconds()); }

}  // namespace fnd
