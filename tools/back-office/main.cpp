// mirvok-back-office: what the back office writes outside the app, into the configured
// databases as their owner.
//
//   mirvok-back-office admin [UID]          makes UID (default: this machine's signed-in user)
//                                           an administrator, who may open the dashboards
//   mirvok-back-office revenue DAY TOTAL    sets revenue_by_day/DAY/total (DAY as yyyy-MM-dd)
//   mirvok-back-office setup SERVICE_ROLE   makes the PostgreSQL database (MIRVOK_DOCDB, as a
//                                           superuser; the database's owner owns what it makes)
//                                           ready for the document service, which connects as
//                                           SERVICE_ROLE, under the bundle's rules

#include <cstdio>
#include <exception>
#include <optional>
#include <regex>
#include <string>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Backend.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mirvok-back-office admin [UID]\n"
               "       mirvok-back-office revenue yyyy-MM-dd TOTAL\n"
               "       mirvok-back-office setup SERVICE_ROLE\n");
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
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  if (argc < 2) return usage();
  const std::string command = argv[1];
  try {
    const auto configuration = svc::Backend::readConfiguration(fnd::Bundle::main());
    const auto location = svc::Backend::documentDatabaseLocation(configuration);
    if (command == "setup" && argc == 3) {
      if (!svc::DocumentDatabase::isServerLocation(location) ||
          svc::DocumentDatabase::isServiceLocation(location)) {
        std::fprintf(stderr, "mirvok-back-office: setup needs MIRVOK_DOCDB=postgresql://… "
                             "(the database, as a superuser)\n");
        return 1;
      }
      const auto rules = fnd::Bundle::main().path(configuration.accessRules, "");
      if (!rules) throw std::runtime_error("no access rules in the bundle");
      svc::setUpDocumentServer(location, svc::AccessRules::load(*rules), argv[2]);
      return finish(std::nullopt, std::string("the document service connects as ") + argv[2] +
                                      "; no user holds a login");
    }
    auto owner = svc::DocumentDatabase::open({location, nullptr, nullptr, true});
    svc::ErrorOrNone error;
    if (command == "admin" && argc <= 3) {
      std::optional<std::string> uid;
      if (argc == 3)
        uid = argv[2];
      else {
        // The user the app signed in with: on this database, or through a document service
        // (whose users are the database's).
        auto auth = svc::Auth::make(svc::Auth::defaultStateFile());
        const auto kept = auth->keptUser();
        if (kept && (kept->second == svc::DocumentDatabase::userIssuer(location) ||
                     (svc::DocumentDatabase::isServerLocation(location) &&
                      svc::DocumentDatabase::isServiceLocation(kept->second)))) {
          uid = kept->first.uid;
          if (kept->second != svc::DocumentDatabase::userIssuer(location))
            std::printf("mirvok-back-office: the app's user, signed up at %s\n",
                        kept->second.c_str());
        }
      }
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
