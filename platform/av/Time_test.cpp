/*
 * Checks rational time arithmetic with values placed close to where behaviour changes: rounding
 * halves, 64-bit overflow, half-open range ends. Equality compares by value, so 20/600 equals 1/30
 * and a test that cares about the timescale has to read it separately. The clock test installs a
 * manual clock and so does not depend on real time.
 */
#include "platform/av/Time.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"

namespace av {
namespace {

TEST(Time, SecondsRoundToTheTimescale) {
  // At 600 ticks a second 0.00083 s is 0.498 ticks and rounds to 0, while 0.00084 s is 0.504 and
  // rounds to 1; 2.5 at timescale 1 shows a half going up to 3.
  struct Case {
    double seconds;
    int32_t timescale;
    int64_t value;
  } cases[] = {{1.0, 600, 600}, {0.5, 600, 300}, {1.0 / 3, 600, 200}, {0.00083, 600, 0},
               {0.00084, 600, 1}, {-0.5, 600, -300}, {2.25, 1, 2}, {2.5, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const Time t = Time::withSeconds(c.seconds, c.timescale);
    EXPECT_EQ(t.value(), c.value);
    EXPECT_EQ(t.timescale(), c.timescale);
  }
  EXPECT_FALSE(Time::withSeconds(NAN, 600).isValid());
  EXPECT_TRUE(Time::withSeconds(INFINITY, 600).isPositiveInfinity());
}

TEST(Time, AddsAcrossTimescales) {
  EXPECT_EQ(Time(1, 30) + Time(1, 600), Time(21, 600));
  // 150 is the least common multiple of 30 and 25.
  EXPECT_EQ((Time(1, 30) + Time(1, 25)).timescale(), 150);
  EXPECT_EQ(Time(1, 2) - Time(1, 3), Time(1, 6));
  EXPECT_DOUBLE_EQ((Time(3, 600) + Time(1, 1)).seconds(), 1.005);
  EXPECT_TRUE((Time(1, 1) + Time::positiveInfinity()).isPositiveInfinity());
  EXPECT_FALSE((Time(1, 1) + Time::invalid()).isValid());
  EXPECT_FALSE((Time::positiveInfinity() + Time::negativeInfinity()).isValid());
}

TEST(Time, SumsPastSixtyFourBitsAreInfinite) {
  // In the case across timescales, kMax / 2 seconds is first clamped to kMax ticks at 600, and
  // adding the other kMax then overflows into an infinity. The two checks after the loop land on
  // or just inside the limits, where results stay numeric.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const struct {
    const char* name;
    Time result;
    bool positive;
  } cases[] = {
      {"sum above", Time(20000000, 90000) + Time(kMax, 90000), true},
      {"sum below", Time(-1, 1) + Time(kMin, 1), false},
      {"difference above", Time(1, 1) - Time(kMin, 1), true},
      {"difference below", Time(-2, 1) - Time(kMax, 1), false},
      {"across timescales", Time(kMax, 600) + Time(kMax / 2, 1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.positive ? c.result.isPositiveInfinity() : c.result.isNegativeInfinity());
  }
  EXPECT_EQ(Time(kMax, 1) - Time(1, 1), Time(kMax - 1, 1));
  EXPECT_EQ(Time(kMin + 1, 1) - Time(1, 1), Time(kMin, 1));
}

TEST(Time, ComparesKindsAsTheyOrder) {
  EXPECT_LT(Time::negativeInfinity(), Time(-5, 1));
  EXPECT_LT(Time(1, 3), Time(334, 1000));
  EXPECT_EQ(Time(20, 600), Time(1, 30));
  EXPECT_LT(Time(1000000, 1), Time::positiveInfinity());
  EXPECT_LT(Time::positiveInfinity(), Time::indefinite());
  EXPECT_TRUE(std::isnan(Time::indefinite().seconds()));
}

TEST(Time, NTSCFramesAt600StayIncreasingAndNearTheirTime) {
  Time previous = Time::invalid();
  for (int64_t k = 0; k < 3000; ++k) {
    // One frame is 20.02 ticks, so the 0.02 left over adds up to an extra tick about once in 50
    // frames. The 1e-12 below allows for error in the double arithmetic.
    const Time exact(k * 1001, 30000);
    const Time at600 = exact.convertScale(kCompositionTimescale);
    EXPECT_LE(std::abs(at600.seconds() - exact.seconds()), 0.5 / 600 + 1e-12);
    if (previous.isValid()) {
      const int64_t step = at600.value() - previous.value();
      EXPECT_TRUE(step == 20 || step == 21) << k;
    }
    previous = at600;
  }
}

TEST(TimeRange, IntersectsAndContains) {
  const TimeRange a{Time(0, 600), Time(600, 600)};
  const TimeRange b{Time(300, 600), Time(600, 600)};
  EXPECT_EQ(a.intersection(b), (TimeRange{Time(300, 600), Time(300, 600)}));
  EXPECT_TRUE(a.intersection({Time(5, 1), Time(1, 1)}).isEmpty());
  EXPECT_TRUE(a.containsTime(Time(0, 1)));
  // One second is the end of the range, which is excluded.
  EXPECT_FALSE(a.containsTime(Time(1, 1)));
  EXPECT_EQ(clampTime(Time(-1, 1), Time::zero(), Time(2, 1)), Time::zero());
  EXPECT_EQ(clampTime(Time(9, 1), Time::zero(), Time(2, 1)), Time(2, 1));
}

TEST(Time, HostClockReadsTheInstalledClock) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  const Time before = hostTimeNow();
  clock->advance(1.5);
  EXPECT_NEAR((hostTimeNow() - before).seconds(), 1.5, 1e-9);
}

}  // namespace
}  // namespace av
