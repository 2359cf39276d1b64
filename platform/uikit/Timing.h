#pragma once

#include <cstdint>
#include <functional>

namespace ui {

// The kit's view of the main loop's clock: animations, gesture timeouts and the test driver go
// through here, so a manual clock in tests drives all of them.
namespace timing {
// Seconds on the main loop's clock.
double now();
// Runs `fn` on the main loop after `seconds`; the id cancels it.
uint64_t after(double seconds, std::function<void()> fn);
void cancel(uint64_t id);
}  // namespace timing

}  // namespace ui
