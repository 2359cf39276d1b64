#include "platform/foundation/Date.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/TimeZone.h"

namespace fnd {
namespace {

const Date k20240305 = Date::fromTimeIntervalSince1970(1709647629);  // 2024-03-05 14:07:09 UTC

TEST(Date, ReferenceDateAndIntervals) {
  EXPECT_EQ(Date().timeIntervalSince1970(), 978307200.0);
  EXPECT_EQ(Date::fromTimeIntervalSince1970(978307200.0), Date(0));
  const Date d = Date(100).addingTimeInterval(0.5);
  EXPECT_EQ(d.timeIntervalSinceReferenceDate(), 100.5);
  EXPECT_EQ(d - Date(100), 0.5);
  EXPECT_EQ(d + 1.0, Date(101.5));
  EXPECT_EQ(d - 0.5, Date(100));
  EXPECT_LT(Date(1), Date(2));
  EXPECT_GT(Date::now(), k20240305);
}

TEST(Date, NowReadsTheInstalledClock) {
  auto clock = ManualClock::make(788918400.0);
  ScopedClock scoped(clock);
  EXPECT_EQ(ISO8601DateFormatter().string(Date::now()), "2026-01-01T00:00:00Z");
  clock->advance(90);
  EXPECT_EQ(Date::now(), Date(788918490.0));
}

TEST(ISO8601, FormatsInUTC) {
  EXPECT_EQ(ISO8601DateFormatter().string(k20240305), "2024-03-05T14:07:09Z");
  EXPECT_EQ(ISO8601DateFormatter(true).string(k20240305 + 0.123), "2024-03-05T14:07:09.123Z");
  EXPECT_EQ(ISO8601DateFormatter(true).string(k20240305), "2024-03-05T14:07:09.000Z");
  EXPECT_EQ(ISO8601DateFormatter().string(Date::fromTimeIntervalSince1970(-1)),
            "1969-12-31T23:59:59Z");
  EXPECT_EQ(ISO8601DateFormatter().string(Date::fromTimeIntervalSince1970(-0.25)),
            "1969-12-31T23:59:59Z");
}

TEST(ISO8601, ParsesOffsetsAndRoundTrips) {
  const ISO8601DateFormatter plain, fractional(true);
  EXPECT_EQ(plain.date("2024-03-05T14:07:09Z"), k20240305);
  EXPECT_EQ(plain.date("2023-05-01T10:20:30+02:00"), Date::fromTimeIntervalSince1970(1682929230));
  const auto withMillis = fractional.date("2023-05-01T10:20:30.123+02:00");
  ASSERT_TRUE(withMillis);
  EXPECT_NEAR(withMillis->timeIntervalSince1970(), 1682929230.123, 1e-6);
  // Each form reads only its own texts, so callers try one then the other.
  EXPECT_EQ(plain.date("2023-05-01T10:20:30.123+02:00"), std::nullopt);
  EXPECT_EQ(fractional.date("2023-05-01T10:20:30+02:00"), std::nullopt);
  for (double t : {0.0, 1709647629.0, -86400.0 * 365 * 40, 4102444799.0}) {
    const Date d = Date::fromTimeIntervalSince1970(t);
    EXPECT_EQ(plain.date(plain.string(d)), d) << t;
    EXPECT_EQ(fractional.date(fractional.string(d + 0.5)), d + 0.5) << t;
  }
}

TEST(ISO8601, RejectsMalformedText) {
  const char* bad[] = {"",
                       "2024-03-05",
                       "2024-03-05T14:07:09",
                       "2024-03-05 14:07:09Z",
                       "2024-3-05T14:07:09Z",
                       "2024-13-05T14:07:09Z",
                       "2023-02-29T14:07:09Z",
                       "2024-03-05T24:00:00Z",
                       "2024-03-05T14:60:09Z",
                       "2024-03-05T14:07:09Zx",
                       "2024-03-05T14:07:09+25:00"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ISO8601DateFormatter().date(text), std::nullopt);
  }
  EXPECT_TRUE(ISO8601DateFormatter().date("2024-02-29T00:00:00Z"));
}

TEST(DateFormatter, FixedPatternsAtUTC) {
  const struct {
    const char* format;
    double since1970;
    const char* text;
  } cases[] = {
      {"yyyy-MM-dd", 1798329600, "2026-12-27"},
      {"MMMM yyyy", 1798329600, "December 2026"},
      {"yyyy:MM:dd HH:mm:ss", 1682929230, "2023:05:01 08:20:30"},
      {"dd.MM.yyyy", 1709647629, "05.03.2024"},
      {"MMM d yyyy", 1709647629, "Mar 5 2024"},
      {"MMM d, yyyy", 1709647629, "Mar 5, 2024"},
      {"d MMM yyyy", 1735923900, "3 Jan 2025"},
      {"h:mma", 1735923900, "5:05PM"},
      {"h:mm a", 1709596800, "12:00 AM"},
      {"yy  M d", 1709647629, "24  3 5"},
      {"EEE, dd MMM yyyy HH:mm:ss Z", 1709647629, "Tue, 05 Mar 2024 14:07:09 +0000"},
      {"EEEE yyyy-MM-dd'T'HH:mm:ss.SSS", 1709647629.5, "Tuesday 2024-03-05T14:07:09.500"},
      {"'o''clock' HH", 1709647629, "o'clock 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const DateFormatter formatter(c.format, TimeZone::utc());
    const Date d = Date::fromTimeIntervalSince1970(c.since1970);
    EXPECT_EQ(formatter.string(d), c.text);
  }
}

TEST(DateFormatter, ParsesWhatItWritesAtUTC) {
  const struct {
    const char* format;
    const char* text;
    double since1970;
  } cases[] = {
      {"yyyy:MM:dd HH:mm:ss", "2023:05:01 08:20:30", 1682929230},
      {"yyyy-MM-dd", "2026-12-27", 1798329600},
      {"dd.MM.yyyy", "05.03.2024", 1709596800},
      {"MMM d yyyy h:mma", "Jan 3 2025 5:05PM", 1735923900},
      {"MMM d yyyy h:mma", "jan 3 2025 5:05pm", 1735923900},
      {"MMMM yyyy", "March 2024", 1709251200},
      {"yyyy-MM-dd HH:mm:ss Z", "2023-05-01 10:20:30 +0200", 1682929230},
      {"yyyy-MM-dd HH:mm:ss.SSS", "2024-03-05 14:07:09.250", 1709647629.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = DateFormatter(c.format, TimeZone::utc()).date(c.text);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->timeIntervalSince1970(), c.since1970);
  }
}

TEST(DateFormatter, MismatchedTextGivesNothing) {
  const DateFormatter exif("yyyy:MM:dd HH:mm:ss", TimeZone::utc());
  const char* bad[] = {"",
                       "2023-05-01 08:20:30",
                       "2023:05:01 08:20",
                       "2023:05:01 08:20:30 ",
                       "2023:02:30 08:20:30",
                       "2023:00:10 08:20:30",
                       "2023:05:01 25:20:30",
                       "0000:00:00 00:00:00",
                       "abcd:05:01 08:20:30"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(exif.date(text), std::nullopt);
  }
  EXPECT_EQ(DateFormatter("h:mma", TimeZone::utc()).date("13:05PM"), std::nullopt);
  EXPECT_EQ(DateFormatter("MMM d", TimeZone::utc()).date("Foo 3"), std::nullopt);
}

TEST(DateFormatter, UnsupportedLettersAreRefused) {
  EXPECT_THROW(DateFormatter("yyyy-QQ"), Error);
  EXPECT_THROW(DateFormatter("yyyy 'open"), Error);
  EXPECT_NO_THROW(DateFormatter("yyyy 'QQ'"));
}

TEST(DateFormatter, FixedOffsetZones) {
  const DateFormatter formatter("yyyy-MM-dd HH:mm ZZZZZ", TimeZone::secondsFromGMT(-5 * 3600));
  EXPECT_EQ(formatter.string(k20240305), "2024-03-05 09:07 -05:00");
  EXPECT_EQ(formatter.date("2024-03-05 09:07 -05:00"), k20240305 - 9);
  EXPECT_EQ(
      DateFormatter("yyyy-MM-dd HH:mm", TimeZone::secondsFromGMT(3600)).date("2024-03-05 15:07"),
      k20240305 - 9);
}

TEST(DateFormatter, LocalZoneFollowsTheSystemRules) {
  const char* saved = std::getenv("TZ");
  const std::string previous = saved ? saved : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // needs no zone database
  tzset();
  const DateFormatter formatter("yyyy-MM-dd HH:mm:ss");           // the device's zone
  EXPECT_EQ(formatter.string(k20240305), "2024-03-05 15:07:09");  // CET
  EXPECT_EQ(formatter.string(Date::fromTimeIntervalSince1970(1688212800)),
            "2023-07-01 14:00:00");  // CEST
  EXPECT_EQ(formatter.date("2024-03-05 15:07:09"), k20240305);
  EXPECT_EQ(formatter.date("2023-07-01 14:00:00"), Date::fromTimeIntervalSince1970(1688212800));
  if (saved)
    setenv("TZ", previous.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace fnd
