// The team server's database, as scripts/team-server makes and starts it: reachable through its
// socket only by the roles it lists, as the system user who runs the script.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/testdata/HelperProcess.h"
#include "platform/foundation/testdata/LoopbackSocket.h"
#include "platform/foundation/testdata/Waiting.h"

namespace {

const std::string kScript = std::string(MIRVOK_SOURCE_DIR) + "/scripts/team-server";

// `command` run by bash with the script's steps defined (sourced, it runs none), and `args` as
// its $1….
std::vector<std::string> withScript(const std::string& command,
                                    const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"bash", "-c", "source \"$0\" && " + command, kScript};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Runs `command` as withScript() gives it; its exit status.
int runWithScript(const std::string& command, const std::vector<std::string>& args,
                  const std::string& log) {
  auto argv = withScript(command, args);
  argv.insert(argv.begin(), {"timeout", std::to_string(int(fnd::test::kWaitBound))});
  const pid_t pid = fnd::test::startHelper(argv, log);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Connects with `conninfo`; "" when let in, else libpq's reason.
std::string refusal(const std::string& conninfo) {
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
      PQconnectdb((conninfo + " connect_timeout=10").c_str()), &PQfinish);
  if (PQstatus(conn.get()) == CONNECTION_OK) return "";
  const char* why = PQerrorMessage(conn.get());
  return why && *why ? why : "refused";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TeamServer, LetsInOnlyItsRolesThroughItsSocket) {
  // A cluster of a run killed with its reaper is stopped and removed.
  const auto stop = [](const std::string& folder) {
    return withScript("pg \"$bin/pg_ctl\" -D \"$1/data\" -m immediate -w stop", {folder});
  };
  fnd::test::sweepLeftovers("team", [&](const std::string& folder) {
    const pid_t pid = fnd::test::startHelper(stop(folder), "/dev/null");
    if (pid > 0) waitpid(pid, nullptr, 0);
  });
  const std::string dir = fnd::test::makeOwnedFolder("team");
  auto reaper = fnd::test::startReaper(stop(dir), dir);
  ASSERT_GT(reaper.pid, 0);
  const std::string log = dir + "/set-up.log";
  const auto listener = fnd::test::listenOnLoopback();
  const std::string port = std::to_string(listener.port);
  close(listener.fd);

  // Set up as the script does, the server listening on TCP as well, so that pg_hba.conf is
  // what refuses it there.
  ASSERT_EQ(runWithScript("start_cluster \"$1\" -p \"$2\" -c listen_addresses=127.0.0.1",
                          {dir, port}, log),
            0)
      << readFile(log) << readFile(dir + "/postgres.log");
  std::istringstream hba(readFile(dir + "/data/pg_hba.conf"));
  int rules = 0;
  for (std::string line; std::getline(hba, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    if (fields.empty()) continue;
    ++rules;
    EXPECT_EQ(fields.front(), "local") << line;
    for (const auto& f : fields) EXPECT_NE(f, "trust") << line;
  }
  EXPECT_GT(rules, 0);

  const std::string socket = "host=" + dir + " port=" + port;
  for (const char* sql :
       {"CREATE ROLE mirvok_owner LOGIN", "CREATE ROLE mirvok_service LOGIN",
        "CREATE ROLE mirvok_other LOGIN", "CREATE DATABASE mirvok OWNER mirvok_owner"}) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> superuser(
        PQconnectdb((socket + " user=postgres dbname=postgres").c_str()), &PQfinish);
    ASSERT_EQ(PQstatus(superuser.get()), CONNECTION_OK) << PQerrorMessage(superuser.get());
    std::unique_ptr<PGresult, decltype(&PQclear)> done(PQexec(superuser.get(), sql), &PQclear);
    ASSERT_EQ(PQresultStatus(done.get()), PGRES_COMMAND_OK)
        << sql << PQerrorMessage(superuser.get());
  }

  struct Case {
    const char* how;
    std::string conninfo;
    bool admitted;
  };
  const std::string tcp = "host=127.0.0.1 port=" + port;
  const Case cases[] = {
      {"the owner on the socket", socket + " user=mirvok_owner dbname=mirvok", true},
      {"the service role on the socket", socket + " user=mirvok_service dbname=mirvok", true},
      {"a role not listed, on the socket", socket + " user=mirvok_other dbname=mirvok", false},
      {"the service role in another database", socket + " user=mirvok_service dbname=postgres",
       false},
      {"the superuser over TCP", tcp + " user=postgres dbname=postgres", false},
      {"the owner over TCP", tcp + " user=mirvok_owner dbname=mirvok", false},
      {"the service role over TCP", tcp + " user=mirvok_service dbname=mirvok", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string why = refusal(c.conninfo);
    if (c.admitted) {
      EXPECT_EQ(why, "");
    } else {
      // Refused by the rules, not for want of a server or a password.
      EXPECT_NE(why.find("no pg_hba.conf entry"), std::string::npos) << why;
    }
  }
  fnd::test::stopReaper(reaper);
}

}  // namespace
