#pragma once

// What the back-office dashboards show, as plain functions of the documents they read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Model/PresetParams.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/TimeZone.h"

namespace mirvok {

// Dashboard: the realtime node of a day's revenue is revenue_by_day/<yyyy-MM-dd>/total.
std::string revenueDayKey(fnd::Date date, fnd::TimeZone zone = fnd::TimeZone::current());
// "$" and the whole dollars in United States grouping; nothing when the value is not a number.
std::optional<std::string> revenueText(const fnd::Json& value);

// Exports detail: the logs grouped by the United States medium date of their local day, days in
// the order their first log comes; every group holds exactly its day's logs, in order.
struct ExportDays {
  std::vector<std::string> sections;
  std::vector<std::vector<svc::DocumentSnapshot>> groups;
};
ExportDays groupExportsByDay(const std::vector<svc::DocumentSnapshot>& logs,
                             fnd::TimeZone zone = fnd::TimeZone::current());
std::string exportHeadline(const svc::DocumentSnapshot& log);     // "export_state"
std::string exportSubHeadline(const svc::DocumentSnapshot& log);  // look, ", grain"
// The "Full edit" alert's message: grain and smear as percentages, film blur and motion radius,
// each rounded half away from zero and shown when above 0.
std::string fullEditMessage(const svc::DocumentSnapshot& log);
// The logged edit as the look preview renders it; missing or mistyped fields take the defaults.
struct LoggedEdit {
  PresetParams params;
  std::string textOverlay;
};
LoggedEdit loggedEdit(const svc::DocumentSnapshot& log);

// Funnel: one user as read from "users", and the totals of one application version.
struct AppVersionUsers {
  std::string appVersion = "Unknown";
  double firstOpen = 0, addedPic = 0, exportTime = 0;
  std::string fireUserId = "Unknown";
  double saveMirvok = 0;
  static AppVersionUsers from(const svc::DocumentSnapshot& user);
};
struct AppVersionSummary {
  std::string appVersion;
  int64_t totalFirstOpen = 0, totalPicsAdded = 0, totalSavedEdit = 0, totalExports = 0;
  friend bool operator==(const AppVersionSummary&, const AppVersionSummary&) = default;
};
// Versions in descending text order.
std::vector<AppVersionSummary> makeSummaries(const std::vector<AppVersionUsers>& users);
// (100 · part) / whole, cut toward zero; 0 when whole is below 1.
int64_t wholePercent(int64_t part, int64_t whole);
struct FunnelRow {
  std::string appVersion, firstOpen, picAdded, saveEdit, exportedPic;
};
FunnelRow funnelRow(const AppVersionSummary& summary);

// NPS answers: promoters' whole share minus detractors' whole share.
int64_t npsScore(const std::vector<int64_t>& scores);
struct MonthlyNps {
  std::string month;  // "MMMM yyyy"
  std::string npsScore;
  int64_t count = 0;
  friend bool operator==(const MonthlyNps&, const MonthlyNps&) = default;
};
// Months newest first; answers without a numeric "created_at" or an integer "score" are skipped.
std::vector<MonthlyNps> monthlySummaries(const std::vector<svc::DocumentSnapshot>& answers,
                                         fnd::TimeZone zone = fnd::TimeZone::current());

}  // namespace mirvok
