/*
 * Carries notices from one run of the app to the next in a JSON array of title and message
 * objects. Recording reads the whole list, appends and rewrites the file; taking reads it and then
 * deletes it. Both treat a missing or unreadable file as an empty list, so neither has a failure
 * to report to its caller.
 */
#include "home/LaunchNotices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

std::filesystem::path noticesFile() {
  return fnd::Container::applicationSupport() / "LaunchNotices.json";
}

const fnd::Logger& logger() {
  static const fnd::Logger l("com.mirvok.app", "launch");
  return l;
}

std::vector<LaunchNotice> readNotices() {
  std::vector<LaunchNotice> notices;
  std::error_code ec;
  if (!std::filesystem::exists(noticesFile(), ec)) return notices;
  try {
    const fnd::Json kept = fnd::readJSONFile(noticesFile());
    if (!kept.is_array()) throw fnd::JSONError("not a list of notices");
    // The null default makes an absent key fail the string test instead of throwing, so one
    // malformed entry is passed over and the others are kept.
    for (const auto& n : kept)
      if (n.is_object() && n.value("title", fnd::Json()).is_string() &&
          n.value("message", fnd::Json()).is_string())
        notices.push_back({n["title"].get<std::string>(), n["message"].get<std::string>()});
  } catch (const fnd::Error& e) {
    logger().error("the notices of the last run cannot be read: " + e.localizedDescription());
  }
  return notices;
}

}  // namespace

void LaunchNotices::record(const LaunchNotice& notice) {
  auto notices = readNotices();
  // Equality covers title and message together: the same title with another message is kept as a
  // second notice.
  if (std::find(notices.begin(), notices.end(), notice) != notices.end()) return;  // said once
  notices.push_back(notice);
  fnd::Json list = fnd::Json::array();
  for (const auto& n : notices) list.push_back({{"title", n.title}, {"message", n.message}});
  try {
    std::error_code ec;
    std::filesystem::create_directories(noticesFile().parent_path(), ec);
    fnd::writeJSONFile(noticesFile(), list);
  } catch (const fnd::Error& e) {
    logger().error("cannot keep a notice for the next start (" + notice.title +
                   "): " + e.localizedDescription());
  }
}

std::vector<LaunchNotice> LaunchNotices::take() {
  auto notices = readNotices();
  // The error code form does not throw, and a file that is not there is no error.
  std::error_code ec;
  std::filesystem::remove(noticesFile(), ec);
  return notices;
}

}  // namespace mirvok
