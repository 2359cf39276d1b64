/*
 * Checks the dashboard figures against small in-memory documents, with no database involved. The
 * doc() helper wraps field data in a snapshot, which goes straight to the function under test.
 * Time zones are passed explicitly, so results do not depend on the machine's zone. Console output
 * is checked with a LogCapture created just before the call of interest, after the table cases
 * have run.
 */
#include "backoffice/BackOfficeFigures.h"

#include <gtest/gtest.h>

#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

// The "exports/" path serves the user and NPS documents too, because the functions under test read
// only fields. The id matters just in the grouping test, which reads it back to identify logs.
svc::DocumentSnapshot doc(const std::string& id, svc::DocumentData data) {
  return svc::DocumentSnapshot(svc::DocumentPath::parse("exports/" + id), std::move(data));
}

// 27 December 2026, 23:30 UTC.
constexpr double kLateOn27th = 1798414200;

// Covers the rounding tie (1234.5 goes down to the even 1,234), the sign after the dollar, and the
// values that give no text: a numeric string, an object and null.
TEST(Dashboard, RevenueTexts) {
  const struct {
    fnd::Json value;
    std::optional<std::string> text;
  } cases[] = {{0, "$0"},           {-50, "$-50"},          {99, "$99"},
               {99.0, "$99"},       {1234.6, "$1,235"},     {1234.5, "$1,234"},
               {1500, "$1,500"},    {"12", std::nullopt},   {fnd::Json::object(), std::nullopt},
               {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(revenueText(c.value), c.text);
  }
}

// The instants lie around midnight UTC, so shifting the zone by a few hours changes the date.
TEST(Dashboard, TheDayKeyIsTheLocalDate) {
  const fnd::Date late = fnd::Date::fromTimeIntervalSince1970(kLateOn27th);
  EXPECT_EQ(revenueDayKey(late, fnd::TimeZone::utc()), "2026-12-27");
  // Just after midnight in Stockholm, still the 27th in UTC.
  EXPECT_EQ(revenueDayKey(late + 1800, fnd::TimeZone::secondsFromGMT(3600)), "2026-12-28");
  // The instant is 00:00 UTC on the 28th, which is 19:00 on the 27th five hours further west.
  EXPECT_EQ(revenueDayKey(late + 1800, fnd::TimeZone::secondsFromGMT(-5 * 3600)), "2026-12-27");
}

// The logs are deliberately out of time order, and "e" returns to the day of "a" after other days
// have been opened. Its integer timestamp also checks that created_at need not be a double.
TEST(ExportsDetail, LogsAreGroupedByTheirLocalDayWhateverTheirOrder) {
  const std::vector<svc::DocumentSnapshot> logs = {
      doc("a", {{"created_at", kLateOn27th + 3600}}),   // 28th 00:30 UTC
      doc("b", {{"created_at", kLateOn27th}}),          // 27th 23:30 UTC
      doc("c", {{"created_at", "yesterday"}}),          // not listed
      doc("d", {{"created_at", kLateOn27th - 86400}}),  // 26th
      doc("e", {{"created_at", int64_t(kLateOn27th) + 1800}}),  // 28th 00:00 UTC, an integer
  };
  // Joins the one-letter ids so that a group's members and their order are compared as one string.
  const auto ids = [](const std::vector<svc::DocumentSnapshot>& group) {
    std::string out;
    for (const auto& d : group) out += d.documentID();
    return out;
  };
  const ExportDays utc = groupExportsByDay(logs, fnd::TimeZone::utc());
  EXPECT_EQ(utc.sections, (std::vector<std::string>{"Dec 28, 2026", "Dec 27, 2026", "Dec 26, 2026"}));
  // Stops the test here on a wrong count, since the lines below index the groups.
  ASSERT_EQ(utc.groups.size(), 3u);
  EXPECT_EQ(ids(utc.groups[0]), "ae");  // "e" joins its own day, not the last section
  EXPECT_EQ(ids(utc.groups[1]), "b");
  EXPECT_EQ(ids(utc.groups[2]), "d");

  // Five hours west, "a" falls at 19:30, "b" at 18:30 and "e" at 19:00, all on the 27th, so three
  // UTC days become two and the three logs keep their input order.
  const ExportDays newYork = groupExportsByDay(logs, fnd::TimeZone::secondsFromGMT(-5 * 3600));
  EXPECT_EQ(newYork.sections, (std::vector<std::string>{"Dec 27, 2026", "Dec 26, 2026"}));
  EXPECT_EQ(ids(newYork.groups[0]), "abe");
}

// Zero grain and non-numeric grain both leave the suffix out, and a numeric export_state gives an
// empty headline instead of "3".
TEST(ExportsDetail, RowTexts) {
  EXPECT_EQ(exportSubHeadline(doc("a", {{"filter", "SUNNY"}, {"grainAmount", 0.2}})), "SUNNY, grain");
  EXPECT_EQ(exportSubHeadline(doc("a", {{"filter", "SUNNY"}, {"grainAmount", 0}})), "SUNNY");
  EXPECT_EQ(exportSubHeadline(doc("a", {{"grainAmount", "lots"}})), "");
  EXPECT_EQ(exportHeadline(doc("a", {{"export_state", "home"}})), "home");
  EXPECT_EQ(exportHeadline(doc("a", {{"export_state", 3}})), "");
}

// Percentages apply to grain and smear only: 0.42 becomes 42.0%, while a blur of 2.5 is just
// rounded to 3.0. A motion radius of 0.4 rounds to 0 and leaves no line.
TEST(ExportsDetail, FullEditMessage) {
  const struct {
    const char* name;
    svc::DocumentData data;
    std::string message;
  } cases[] = {
      {"grain rounds half away after scaling", {{"grainAmount", 0.125}}, "grainAmount: 13.0%\n"},
      {"grain too small to show", {{"grainAmount", 0.003}}, ""},
      {"half grain", {{"grainAmount", 0.5f}}, "grainAmount: 50.0%\n"},
      {"smear as a percentage", {{"smearIntensity", 0.42}}, "smearIntensity: 42.0%\n"},
      {"blur and motion unscaled", {{"filmBlur", 2.5}, {"motionRadius", 0.4}}, "filmBlur: 3.0\n"},
      {"a numeric look", {{"filter", 12}}, "filter: 12\n"},
      {"not numbers", {{"grainAmount", "x"}, {"filmBlur", "y"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fullEditMessage(doc("a", c.data)), c.message);
  }
  fnd::LogCapture log;
  fullEditMessage(doc("a", {{"filter", "SUNNY"}, {"tint", 0.1}, {"created_at", 1.0}}));
  // Two lines for three fields: "filter" goes into the message, while "tint" and "created_at" each
  // print one.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Dont show", "Dont show"}));
}

// An empty document shows the fallbacks, including those that are not zero. The second document
// shows that present fields replace them, and that an integer setting stored as a double does not.
TEST(ExportsDetail, TheLoggedEditTakesTheTableDefaults) {
  const LoggedEdit missing = loggedEdit(doc("a", {}));
  EXPECT_EQ(missing.params.selectedFilter, "NO FILTER");
  EXPECT_EQ(missing.params.filterIntensity, 1.0f);
  EXPECT_EQ(missing.params.texturePaperIntensity, 1.0f);
  EXPECT_EQ(missing.params.colorToneIntensity, 1.0f);
  EXPECT_EQ(missing.params.whiteBalance, 6500.0f);
  EXPECT_EQ(missing.params.videoChromaticID, 1);
  const LoggedEdit logged = loggedEdit(doc("a", {{"filter", "SUNNY"},
                                                 {"grainAmount", 0.5},
                                                 {"grainSize", int64_t{3}},
                                                 {"chromaticID", 2.0},  // not an integer: default
                                                 {"textOverlay", "hello"}}));
  EXPECT_EQ(logged.params.selectedFilter, "SUNNY");
  EXPECT_EQ(logged.params.grainAmount, 0.5f);
  EXPECT_EQ(logged.params.grainSize, 3);
  EXPECT_EQ(logged.params.videoChromaticID, 1);
  EXPECT_EQ(logged.textOverlay, "hello");
}

// Each user targets one rule: "1.10" against "1.9" for text order, "soon" for a mistyped counter,
// and a numeric version for the "Unknown" group.
TEST(Funnel, VersionsSortAsTextAndPercentagesAreWhole) {
  const auto user = [](svc::DocumentData data) {
    return AppVersionUsers::from(doc("u", std::move(data)));
  };
  const std::vector<AppVersionUsers> users = {
      user({{"app_version", "1.10"}, {"first_open", 1.0}, {"pic_added", 2.0}}),
      user({{"app_version", "1.9"}, {"first_open", 1.0}, {"pic_added", 2.0}}),
      user({{"app_version", "1.9"}, {"first_open", 1.0}, {"pic_added", 2.0}, {"export", 3.0}}),
      user({{"app_version", "1.9"}, {"first_open", 1.0}, {"save_mirvok", "soon"}}),
      user({{"app_version", 2}, {"export", 3.0}}),  // not text: "Unknown"
      user({{"app_version", "2.0"}, {"first_open", 1.0}, {"save_mirvok", 4.0}}),
  };
  const auto summaries = makeSummaries(users);
  std::vector<std::string> versions;
  for (const auto& s : summaries) versions.push_back(s.appVersion);
  EXPECT_EQ(versions, (std::vector<std::string>{"Unknown", "2.0", "1.9", "1.10"}));
  // Version 1.9 has three users: all opened the app, two added pictures, one exported, and the
  // save field holding "soon" counts as none.
  EXPECT_EQ(summaries[2], (AppVersionSummary{"1.9", 3, 2, 0, 1}));

  const FunnelRow row = funnelRow(summaries[2]);
  EXPECT_EQ(row.firstOpen, "First open: 3");
  EXPECT_EQ(row.picAdded, "Added pic: 2 (66%)");
  EXPECT_EQ(row.saveEdit, "Saved edit: 0 (0%)");
  EXPECT_EQ(row.exportedPic, "Exported pic: 1 (33%)");
  // The "Unknown" user exported without a first open, so the count stays 1 while its share is 0%
  // instead of a division by zero.
  EXPECT_EQ(funnelRow(summaries[0]).exportedPic, "Exported pic: 1 (0%)");  // no first open

  EXPECT_EQ(wholePercent(29, 100), 29);
  EXPECT_EQ(wholePercent(3, 2), 150);
  // Counts are written without a thousands separator, unlike the revenue text.
  EXPECT_EQ(funnelRow(AppVersionSummary{"3", 1234, 1234, 0, 0}).firstOpen, "First open: 1234");
}

// The cases cover the group borders: 9 is a promoter, 7 and 8 are passive, 6 is a detractor. For
// {10, 11, -1} the shares are 66 and 33, which gives 33.
TEST(Nps, Scores) {
  // 29 promoters and 71 detractors of 100: whole shares 29 and 71.
  const auto hundred = [](int promoters, int detractors) {
    std::vector<int64_t> scores(static_cast<size_t>(promoters), 9);
    scores.insert(scores.end(), static_cast<size_t>(detractors), 0);
    return scores;
  };
  const struct {
    std::vector<int64_t> scores;
    int64_t nps;
  } cases[] = {{{10, 9, 8, 6}, 25}, {{9, 7, 8}, 33}, {{0, 3, 6}, -100}, {{10, 11, -1}, 33},
               {hundred(29, 71), -42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scores.size());
    EXPECT_EQ(npsScore(c.scores), c.nps);
  }
  // Created after the table loop, so it holds the four lines of the next call alone.
  fnd::LogCapture log;
  npsScore({10, 9, 8, 6});
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Promoters: 2.0 (50%)", "Neutral: 1.0 (25%)",
                                                   "Detractors: 1.0 (25%)", "NPS: 25"}));
}

// December 2026 is met after January 2026 and sorts before it alphabetically, so neither input
// order nor plain text order would give the expected list.
TEST(Nps, MonthsNewestFirstByDate) {
  const auto answer = [](double created, svc::FieldValue score) {
    return doc("n", {{"created_at", created}, {"score", score}});
  };
  constexpr double kDec2026 = 1798414200, kJan2026 = 1768000000, kJan2027 = 1800000000;
  // January 2026 keeps 10 and 9.0, giving 100 from two answers, because 8.5 is not whole.
  // December's 10, 9, 8 and 6 give 50 - 25 = 25. The last document has no numeric date and is
  // skipped.
  const std::vector<svc::DocumentSnapshot> answers = {
      answer(kJan2026, 10),  answer(kDec2026, 10), answer(kDec2026, 9),  answer(kDec2026, 8),
      answer(kDec2026, 6),   answer(kJan2027, 2),  answer(kJan2026, 9.0), answer(kJan2026, 8.5),
      doc("n", {{"created_at", "x"}, {"score", 9}})};
  const auto months = monthlySummaries(answers, fnd::TimeZone::utc());
  EXPECT_EQ(months, (std::vector<MonthlyNps>{{"January 2027", "-100", 1},
                                             {"December 2026", "25", 4},
                                             {"January 2026", "100", 2}}));
}

}  // namespace
}  // namespace mirvok
