/*
 * Turns database documents into the texts and totals that the back-office dashboards display.
 * Field reads mostly go through number() and text(), which answer nothing for a missing or
 * mistyped field, so each caller decides whether to skip the document or use a default. Funnel
 * data flows from AppVersionUsers::from through makeSummaries to funnelRow, and NPS answers flow
 * through monthlySummaries into npsScore. No state is kept between calls; apart from their
 * results, some functions also print to the console. Days and months depend on the time zone
 * passed in.
 */
#include "backoffice/BackOfficeFigures.h"

#include <algorithm>
#include <cmath>

#include "analytics/AnalyticsConsole.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/NumberText.h"

namespace mirvok {
namespace {

// The United States medium date style.
constexpr const char* kMediumDateFormat = "MMM d, y";
// monthlySummaries both writes and parses this format, so it has to keep the year: without it,
// January 2026 and January 2027 would merge into one group.
constexpr const char* kMonthFormat = "MMMM yyyy";

// Accepts a double or an integer, because the same field can arrive as either: 3 and 3.0 both give
// 3.0. Text and booleans give nothing rather than being converted.
std::optional<double> number(const svc::FieldValue* value) {
  if (!value) return std::nullopt;
  if (const auto* d = value->as<double>()) return *d;
  if (const auto* i = value->as<std::int64_t>()) return static_cast<double>(*i);
  return std::nullopt;
}

// Does no conversion: a numeric 12 gives nothing here, while described() would write it as "12".
std::optional<std::string> text(const svc::FieldValue* value) {
  if (!value) return std::nullopt;
  if (const auto* s = value->as<std::string>()) return *s;
  return std::nullopt;
}

// A value as string interpolation writes it.
std::string described(const svc::FieldValue& value) {
  if (const auto* s = value.as<std::string>()) return *s;
  if (const auto* d = value.as<double>()) return fnd::description(*d);
  if (const auto* i = value.as<std::int64_t>()) return std::to_string(*i);
  if (const auto* b = value.as<bool>()) return *b ? "true" : "false";
  return "nil";
}

fnd::Date instant(double secondsSince1970) {
  return fnd::Date::fromTimeIntervalSince1970(secondsSince1970);
}

}  // namespace

// The zone decides the day: 23:30 UTC on 27 December is already the 28th one hour further east.
std::string revenueDayKey(fnd::Date date, fnd::TimeZone zone) {
  return fnd::DateFormatter("yyyy-MM-dd", zone).string(date);
}

// Rounding is left to the formatter, which sends ties to the even neighbour: 1234.5 becomes
// "$1,234" and 1234.6 becomes "$1,235". The sign follows the dollar, as in "$-50". A number held
// as JSON text, such as "12", gives nothing.
std::optional<std::string> revenueText(const fnd::Json& value) {
  if (!value.is_number()) return std::nullopt;
  fnd::NumberFormatter formatter;
  formatter.maximumFractionDigits = 0;
  formatter.groupingSeparator = ",";
  formatter.localeIdentifier = "en_US";
  return "$" + formatter.string(value.get<double>()).value_or("0");
}

// Logs without a numeric "created_at" are left out, since they belong to no day. The input need
// not be sorted.
ExportDays groupExportsByDay(const std::vector<svc::DocumentSnapshot>& logs, fnd::TimeZone zone) {
  const fnd::DateFormatter formatter(kMediumDateFormat, zone);
  ExportDays days;
  // Maps a day's text to its index in both sections and groups, which grow together and so stay
  // parallel.
  std::map<std::string, size_t> sectionOfDay;
  for (const auto& log : logs) {
    const auto created = number(log.get("created_at"));
    if (!created) continue;
    const std::string day = formatter.string(instant(*created));
    // The candidate index is the size before the push below, so it is the slot a new day is about
    // to fill. For a day already known, emplace changes nothing and the iterator gives the earlier
    // index, so a late log still joins its own day.
    const auto [it, isNew] = sectionOfDay.emplace(day, days.sections.size());
    if (isNew) {
      days.sections.push_back(day);
      days.groups.emplace_back();
    }
    days.groups[it->second].push_back(log);
  }
  return days;
}

std::string exportHeadline(const svc::DocumentSnapshot& log) {
  return text(log.get("export_state")).value_or("");
}

std::string exportSubHeadline(const svc::DocumentSnapshot& log) {
  std::string line = text(log.get("filter")).value_or("");
  // A grain of zero counts as none, whether it is stored as 0 or 0.0.
  if (const auto grain = number(log.get("grainAmount")); grain && *grain != 0) line += ", grain";
  return line;
}

// Lines come in the order in which the document's data iterates, not in a fixed order. A snapshot
// without data gives an empty message.
std::string fullEditMessage(const svc::DocumentSnapshot& log) {
  std::string message;
  if (!log.data()) return message;
  for (const auto& [key, value] : *log.data()) {
    if (key == "filter") {
      message += "filter: " + described(value) + "\n";
    } else if (key == "grainAmount" || key == "smearIntensity") {
      if (const auto n = number(&value)) {
        // Scaling comes before rounding, so 0.125 becomes 12.5 and then 13, while 0.003 becomes
        // 0.3, rounds to 0 and is dropped. Negative amounts are dropped by the same test.
        const double percent = std::round(*n * 100);
        if (percent > 0) message += key + ": " + fnd::description(percent) + "%\n";
      }
    } else if (key == "filmBlur" || key == "motionRadius") {
      if (const auto n = number(&value)) {
        const double rounded = std::round(*n);
        if (rounded > 0) message += key + ": " + fnd::description(rounded) + "\n";
      }
    } else {
      // Every other field prints one console line and adds nothing to the message.
      fnd::print(console::kDontShow);
    }
  }
  return message;
}

// Starts from a default PresetParams and then sets each listed member from its field or from the
// fallback given here, so these fallbacks win over the struct's own defaults.
LoggedEdit loggedEdit(const svc::DocumentSnapshot& log) {
  LoggedEdit edit;
  PresetParams& p = edit.params;
  // Goes through number(), so an integer field is accepted too; the value is narrowed to float.
  const auto real = [&](const char* key, float PresetParams::*member, float fallback) {
    p.*member = static_cast<float>(number(log.get(key)).value_or(fallback));
  };
  // Stricter than the reader above: only a stored integer counts, so a chromaticID of 2.0 gives
  // the fallback 1.
  const auto integer = [&](const char* key, int64_t PresetParams::*member, int64_t fallback) {
    const svc::FieldValue* value = log.get(key);
    const auto* i = value ? value->as<std::int64_t>() : nullptr;
    p.*member = i ? *i : fallback;
  };
  p.selectedFilter = text(log.get("filter")).value_or("NO FILTER");
  real("filterIntensity", &PresetParams::filterIntensity, 1);
  real("brightness", &PresetParams::brightness, 0);
  real("contrast", &PresetParams::contrast, 1);
  real("cromatic", &PresetParams::cromatic, 0);
  integer("chromaticID", &PresetParams::videoChromaticID, 1);
  real("filmBlur", &PresetParams::filmBlur, 0);
  real("vignette", &PresetParams::vignette, 0);
  real("focus", &PresetParams::focus, 0);
  real("grainAmount", &PresetParams::grainAmount, 0);
  integer("grainColor", &PresetParams::grainColor, 0);
  integer("grainSize", &PresetParams::grainSize, 1);
  real("highlight", &PresetParams::highlight, 1);
  real("loRes", &PresetParams::loRes, 0);
  real("motionAngle", &PresetParams::motionAngle, 0);
  real("motionRadius", &PresetParams::motionRadius, 0);
  real("saturation", &PresetParams::saturation, 1);
  real("shadow", &PresetParams::shadow, 0);
  real("sharpen", &PresetParams::sharpen, 0);
  real("skinTone", &PresetParams::skinTone, 0);
  real("smearIntensity", &PresetParams::smearIntensity, 0);
  real("smearRadius", &PresetParams::smearRadius, 10);
  real("halationAmount", &PresetParams::halationAmount, 0);
  real("halationSpread", &PresetParams::halationSpread, 25);
  real("shoulder", &PresetParams::shoulder, 0);
  real("tint", &PresetParams::tint, 0);
  real("vibrance", &PresetParams::vibrance, 0);
  real("whiteBalance", &PresetParams::whiteBalance, 6500);
  integer("texturePaperID", &PresetParams::texturePaperID, 0);
  integer("textureLightID", &PresetParams::textureLightID, 0);
  integer("textureDigitalID", &PresetParams::textureDigitalID, 0);
  real("texturePaperIntensity", &PresetParams::texturePaperIntensity, 1);
  real("textureLightIntensity", &PresetParams::textureLightIntensity, 1);
  real("textureDigitalIntensity", &PresetParams::textureDigitalIntensity, 1);
  integer("colorToneID", &PresetParams::colorToneID, 0);
  real("colorToneIntensity", &PresetParams::colorToneIntensity, 1);
  edit.textOverlay = text(log.get("textOverlay")).value_or("");
  return edit;
}

// Missing or mistyped counters become 0, which makeSummaries takes as "did not happen". Users
// without a text version share the "Unknown" group.
AppVersionUsers AppVersionUsers::from(const svc::DocumentSnapshot& user) {
  AppVersionUsers u;
  u.appVersion = text(user.get("app_version")).value_or("Unknown");
  u.firstOpen = number(user.get("first_open")).value_or(0);
  u.addedPic = number(user.get("pic_added")).value_or(0);
  u.exportTime = number(user.get("export")).value_or(0);
  u.fireUserId = text(user.get("fire_userid")).value_or("Unknown");
  u.saveMirvok = number(user.get("save_mirvok")).value_or(0);
  return u;
}

// Counts users, not events: a user with pic_added 2.0 adds one to totalPicsAdded, as does a user
// with 50.
std::vector<AppVersionSummary> makeSummaries(const std::vector<AppVersionUsers>& users) {
  std::map<std::string, AppVersionSummary> byVersion;
  for (const auto& u : users) {
    AppVersionSummary& s = byVersion[u.appVersion];
    s.appVersion = u.appVersion;
    if (u.firstOpen != 0) ++s.totalFirstOpen;
    if (u.addedPic != 0) ++s.totalPicsAdded;
    if (u.saveMirvok != 0) ++s.totalSavedEdit;
    if (u.exportTime != 0) ++s.totalExports;
  }
  std::vector<AppVersionSummary> out;
  // The map is sorted ascending by text, so walking it backwards gives the descending order. Text
  // order compares character by character: "1.9" comes before "1.10", and "Unknown" comes before
  // versions that start with a digit.
  for (auto it = byVersion.rbegin(); it != byVersion.rend(); ++it) out.push_back(it->second);
  return out;
}

// Multiplying before dividing keeps the sum in integers: 29 of 100 gives 2900 / 100 = 29, whereas
// 0.29 * 100 in floating point falls just short of 29 and would be cut to 28. The result may
// exceed 100: 3 of 2 gives 150.
int64_t wholePercent(int64_t part, int64_t whole) {
  return whole < 1 ? 0 : (100 * part) / whole;
}

// Every step is a share of first opens, not of the step before it. With 3 first opens, 2 added
// pictures read "2 (66%)"; with no first opens, each share reads 0%.
FunnelRow funnelRow(const AppVersionSummary& s) {
  const int64_t f = s.totalFirstOpen;
  const auto step = [f](const char* label, int64_t total) {
    return label + std::to_string(total) + " (" + std::to_string(wholePercent(total, f)) + "%)";
  };
  return {s.appVersion, "First open: " + std::to_string(f),
          step("Added pic: ", s.totalPicsAdded), step("Saved edit: ", s.totalSavedEdit),
          step("Exported pic: ", s.totalExports)};
}

// Scores of 9 and up are promoters, those below 7 detractors, and the rest passives; values
// outside 0 to 10 are not rejected, so 11 is a promoter and -1 a detractor. An empty list scores
// 0. Each call prints four console lines.
int64_t npsScore(const std::vector<int64_t>& scores) {
  const auto n = static_cast<int64_t>(scores.size());
  const auto promoters = std::count_if(scores.begin(), scores.end(), [](int64_t s) { return s >= 9; });
  const auto detractors = std::count_if(scores.begin(), scores.end(), [](int64_t s) { return s < 7; });
  const int64_t passives = n - promoters - detractors;
  const auto line = [n](const char* label, int64_t count) {
    fnd::print(label + fnd::description(static_cast<double>(count)) + " (" +
               std::to_string(wholePercent(count, n)) + "%)");
  };
  line(console::kPromoters, promoters);
  line(console::kNeutral, passives);
  line(console::kDetractors, detractors);
  // Each share is cut to a whole number before the subtraction, which can differ from one division
  // at the end: 1 promoter and 2 detractors among 6 give 16 - 33 = -17, not -16.
  const int64_t score = wholePercent(promoters, n) - wholePercent(detractors, n);
  fnd::print(console::kNps + std::to_string(score));
  return score;
}

std::vector<MonthlyNps> monthlySummaries(const std::vector<svc::DocumentSnapshot>& answers,
                                         fnd::TimeZone zone) {
  const fnd::DateFormatter formatter(kMonthFormat, zone);
  std::vector<std::string> months;  // in the order first met
  std::map<std::string, std::vector<int64_t>> scores;
  for (const auto& answer : answers) {
    const auto created = number(answer.get("created_at"));
    const svc::FieldValue* score = answer.get("score");
    std::optional<int64_t> whole;
    if (score) {
      // A double is taken as well when it is a whole number: 9.0 counts as 9, while 8.5 is
      // skipped. The finite and size checks come before the cast, which is undefined for values an
      // int64_t cannot hold.
      if (const auto* i = score->as<std::int64_t>()) whole = *i;
      else if (const auto* d = score->as<double>(); d && std::isfinite(*d) && std::trunc(*d) == *d &&
                                                   std::abs(*d) < 1e15)
        whole = static_cast<int64_t>(*d);
    }
    if (!created || !whole) continue;
    const std::string month = formatter.string(instant(*created));
    auto& list = scores[month];
    // An empty list means a new month, because each list gets its score right after it is created.
    // Pushing the score first would leave months empty.
    if (list.empty()) months.push_back(month);
    list.push_back(*whole);
  }
  // Compares parsed dates, since as text "December 2026" would sort before "January 2026"
  // regardless of time.
  std::stable_sort(months.begin(), months.end(), [&](const std::string& a, const std::string& b) {
    const auto da = formatter.date(a), db = formatter.date(b);
    return da && db && *da > *db;
  });
  std::vector<MonthlyNps> out;
  for (const auto& month : months) {
    const auto& list = scores[month];
    // npsScore prints its breakdown here for each month, newest first.
    out.push_back({month, std::to_string(npsScore(list)), static_cast<int64_t>(list.size())});
  }
  return out;
}

}  // namespace mirvok
