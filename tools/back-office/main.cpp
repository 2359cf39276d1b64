// mirvok-back-office: what the back office writes outside the app, into the configured
// databases as their owner.
//
//   mirvok-back-office admin [UID]          makes UID (default: this machine's signed-in user)
//                                           an administrator, who may open the dashboards
//   mirvok-back-office revenue DAY TOTAL    sets revenue_by_day/DAY/total (DAY as yyyy-MM-dd)

#include <cstdio>
#include <exception>
#include <optional>
#include <regex>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Auth.h"
#include "platform/services/Backend.h"
#include "platform/services/DocumentDatabase.h"
#include "platform/services/RealtimeDatabase.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mirvok-back-office admin [UID]\n"
               "       mirvok-back-office revenue yyyy-MM-dd TOTAL\n");
  return 2;
}

int finish(const svc::ErrorOrNone& error, const std::string& done) {
  if (error) {
    std::fprintf(stderr, "mirvok-back-office: %s\n", error->localizedDescription().c_str());
    return 1;
  }
  std::printf("mirvok-back-office: %s\n", done.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  try {
    const auto location = svc::Backend::documentDatabaseLocation(
        svc::Backend::readConfiguration(fnd::Bundle::main()));
    auto owner = svc::DocumentDatabase::open({location, nullptr, nullptr, true});
    svc::ErrorOrNone error;
    if (command == "admin" && argc <= 3) {
      std::optional<std::string> uid;
      if (argc == 3) uid = argv[2];
      else if (const auto user = svc::Auth::make(svc::Auth::defaultStateFile())->currentUser())
        uid = user->uid;
      if (!uid || uid->empty()) {
        std::fprintf(stderr, "mirvok-back-office: no user has signed in here yet; start mirvok once\n");
        return 1;
      }
      owner->collection("admins").document(*uid).setData({{"admin", true}}, false,
                                                         [&](const auto& e) { error = e; });
      fnd::RunLoop::main().runUntilIdle();
      return finish(error, *uid + " is an administrator");
    }
    if (command == "revenue" && argc == 4) {
      const std::string day = argv[2];
      const auto total = fnd::parseDouble(argv[3]);
      if (!std::regex_match(day, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}")) || !total)
        return usage();
      const auto realtime = svc::RealtimeDatabase::make(owner);
      realtime->reference().child("revenue_by_day").child(day).child("total").setValue(
          *total, [&](const auto& e) { error = e; });
      fnd::RunLoop::main().runUntilIdle();
      return finish(error, "revenue of " + day + " set");
    }
    return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-back-office: %s\n", e.what());
    return 1;
  }
}
