#pragma once

// The bound a test gives a wait for what must happen (work finishing, a render, a file, an
// answer): longer than any test runs, so the wait ends when its event comes, however loaded the
// machine, and a hang is ended by the test's own timeout. Checks that something does not happen
// within a period keep their short period.

namespace fnd::test {

inline constexpr double kUntilTestTimeout = 24.0 * 3600;

}  // namespace fnd::test
