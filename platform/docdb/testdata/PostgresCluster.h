#pragma once

// A throwaway PostgreSQL cluster for tests: initdb and pg_ctl from `pg_config --bindir` in a
// temporary folder named after the test's pid, on a free loopback port, stopped and removed
// when the test process ends however it ends (a reaper waits for that; the server daemonizes,
// so no parent-death signal reaches it), and by the next cluster's start where even the reaper
// was killed. As root the
// server programs run as the "postgres" user (they refuse root). A cluster that cannot start
// throws, so the test that asked for it fails.

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/server/DocumentServer.h"
#include "platform/foundation/testdata/HelperProcess.h"
#include "platform/foundation/testdata/Waiting.h"

extern char** environ;

namespace svc::testing {

class PostgresCluster {
 public:
  static PostgresCluster& shared() {
    static PostgresCluster cluster(false);
    return cluster;
  }
  // A cluster that syncs what it commits to disk, as a team's server does (for benchmarks).
  static PostgresCluster& durable() {
    static PostgresCluster cluster(true);
    return cluster;
  }

  // A cluster of the caller's own, which it may stop and start (see stop()).
  static std::unique_ptr<PostgresCluster> makeOwn() {
    return std::unique_ptr<PostgresCluster>(new PostgresCluster(false));
  }

  // The document service's role, and the databases' owner (the trusted tools' role).
  static constexpr const char* kServiceRole = "mirvok_service";
  static constexpr const char* kOwnerRole = "mirvok_owner";

  struct ServedDatabase {
    std::string owner;      // the database's owner, for the tools
    std::string service;    // the document service's role
    std::string superuser;  // the cluster's superuser, who set the database up
    std::string name;       // the database's
  };
  // A new database set up for the document service under `rules`.
  ServedDatabase createServedDatabase(const AccessRules& rules) {
    makeRoles();
    const std::string name = "test" + std::to_string(++databases_);
    execute(uri("postgres"), "CREATE DATABASE " + name + " OWNER " + kOwnerRole);
    setUpDocumentServer(uri(name), rules, kServiceRole);
    const std::string service = uri(name, kServiceRole);
    return {uri(name, kOwnerRole), service, uri(name), name};
  }

  // A served database with a document service started on it in this process (on a free
  // loopback port; `options.database` is filled in).
  struct ServedService {
    ServedDatabase db;
    std::unique_ptr<DocumentServer> server;
  };
  ServedService createServedService(const AccessRules& rules, DocumentServerOptions options = {}) {
    ServedService out{createServedDatabase(rules), nullptr};
    options.database = out.db.service;
    out.server = DocumentServer::start(std::move(options));
    return out;
  }

  // A new empty database on the cluster, as a connection URI.
  std::string createDatabase() {
    const std::string name = "test" + std::to_string(++databases_);
    execute(uri("postgres"), "CREATE DATABASE " + name);
    return uri(name);
  }

  // The same server through its Unix socket, where clients have no address of their own.
  std::string socketUri(const std::string& database, const std::string& role) const {
    return "postgresql:///" + database + "?host=" + dir_ + "&port=" + std::to_string(port_) +
           "&user=" + role;
  }

  // Runs one command as the cluster's superuser; throws when it fails.
  static void execute(const std::string& database, const std::string& sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(database.c_str()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
      throw std::runtime_error(std::string("test cluster: ") + PQerrorMessage(conn.get()));
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
      throw std::runtime_error(std::string("test cluster: ") + PQerrorMessage(conn.get()));
  }

  std::string uri(const std::string& database, const std::string& role = "postgres") const {
    return "postgresql://" + role + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
  }

  ~PostgresCluster() {
    fnd::test::stopReaper(reaper_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // The folder the cluster lives in (its data in data/, its socket).
  const std::string& folder() const { return dir_; }

  // For a cluster of one's own: stops the server as pg_ctl's `mode` does ("fast" ends every
  // session, "immediate" as a crash, recovered at the next start). Throws when it fails.
  void stop(const std::string& mode) {
    if (run(stopCommand(data_, mode), dir_ + "/commands.log") != 0)
      throw std::runtime_error("test cluster: pg_ctl stop failed:\n" + readLog());
  }
  // Starts the server again on its port; `recovering`: as a standby that takes no connection
  // ("cannot connect now") until promote().
  void startAgain(bool recovering = false) {
    if (recovering && run({"touch", data_ + "/standby.signal"}) != 0)
      throw std::runtime_error("test cluster: cannot mark the cluster a standby");
    if (!start(recovering ? " -c hot_standby=off" : ""))
      throw std::runtime_error("test cluster: pg_ctl start failed:\n" + readLog());
  }
  void promote() {
    if (run({bin_ + "/pg_ctl", "-D", data_, "-w", "-t", waitSeconds(), "promote"}) != 0)
      throw std::runtime_error("test cluster: pg_ctl promote failed:\n" + readLog());
  }

 private:
  explicit PostgresCluster(bool durable) : durable_(durable) {
    bin_ = bindir();
    asPostgres_ = geteuid() == 0;
    // Clusters whose test was killed with its reaper.
    fnd::test::sweepLeftovers("pg", [this](const std::string& folder) {
      run(stopCommand(folder + "/data"), "/dev/null");
    });
    dir_ = fnd::test::makeOwnedFolder("pg");
    // A cluster that cannot start leaves no folder behind.
    try {
      create();
    } catch (...) {
      fnd::test::stopReaper(reaper_);
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      throw;
    }
  }

  // pg_ctl's stop (immediate unless told) of the cluster in `data`, as the user the server runs
  // as.
  std::vector<std::string> stopCommand(const std::string& data,
                                       const std::string& mode = "immediate") const {
    std::vector<std::string> argv = {bin_ + "/pg_ctl", "-D", data, "-m", mode, "-w", "-t",
                                     waitSeconds(),    "stop"};
    if (asPostgres_) argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    return argv;
  }

  void create() {
    data_ = dir_ + "/data";
    reaper_ = fnd::test::startReaper(stopCommand(data_), dir_);
    if (reaper_.pid < 0) throw std::runtime_error("test cluster: cannot start its reaper");
    if (asPostgres_) {
      const passwd* pw = getpwnam("postgres");
      if (!pw) throw std::runtime_error("test cluster: running as root and no user \"postgres\"");
      if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("test cluster: cannot hand " + dir_ + " to postgres");
    }
    if (run({bin_ + "/initdb", "-D", data_, "-A", "trust", "-U", "postgres", "-E", "UTF8",
             "--locale=C", "--no-sync", "--no-instructions"}) != 0)
      throw std::runtime_error("test cluster: initdb failed:\n" + readLog());
    // The tests' roles are trusted.
    std::ofstream(data_ + "/pg_hba.conf")
        << "local all all trust\nhost all all 127.0.0.1/32 trust\n";
    // The port is free when picked, but another process may bind it before the server does:
    // then the server is started again on another.
    for (int attempt = 1;; ++attempt) {
      port_ = freePort();
      if (start()) break;
      const std::string log = readLog();
      if (attempt == kStartAttempts || log.find("could not bind") == std::string::npos)
        throw std::runtime_error("test cluster: pg_ctl start failed:\n" + log);
      std::filesystem::remove(dir_ + "/log");
    }
  }

  static constexpr int kStartAttempts = 5;

  // pg_ctl waits for the server as long as the test may run.
  static std::string waitSeconds() { return std::to_string(int(fnd::test::kWaitBound)); }

  // `options`: more of the server's settings, as " -c name=value".
  bool start(const std::string& options = "") const {
    return run({bin_ + "/pg_ctl", "-D", data_, "-l", dir_ + "/log", "-w", "-t", waitSeconds(), "-o",
                "-p " + std::to_string(port_) + " -k " + dir_ +
                    " -c listen_addresses=127.0.0.1 -c fsync=" + (durable_ ? "on" : "off") +
                    " -c max_connections=100"
                    " -c shared_buffers=16MB" + options,
                "start"}) == 0;
  }

  static std::string bindir() {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen("pg_config --bindir", "r"), &pclose);
    if (!pipe) throw std::runtime_error("test cluster: pg_config not found");
    char line[4096] = {};
    if (!fgets(line, sizeof line, pipe.get()))
      throw std::runtime_error("test cluster: pg_config printed no bindir");
    std::string out = line;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  static int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      if (fd >= 0) close(fd);
      throw std::runtime_error("test cluster: no free port");
    }
    close(fd);
    return ntohs(addr.sin_port);
  }

  // Runs a program (as postgres when we are root) with its output in the log; its exit status.
  int run(std::vector<std::string> argv) const {
    if (asPostgres_) argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    return run(argv, dir_ + "/commands.log");
  }
  // Runs a program as it is given, its output appended to `out`.
  int run(std::vector<std::string> argv, const std::string& out) const {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string readLog() const {
    std::ostringstream text;
    for (const char* name : {"/commands.log", "/log"}) {
      std::ifstream in(dir_ + name);
      text << in.rdbuf();
    }
    return text.str();
  }

  void makeRoles() {
    if (rolesMade_) return;
    execute(uri("postgres"), std::string("CREATE ROLE ") + kServiceRole + " LOGIN");
    execute(uri("postgres"), std::string("CREATE ROLE ") + kOwnerRole + " LOGIN");
    rolesMade_ = true;
  }

  std::string bin_;
  std::string dir_;
  std::string data_;
  bool durable_ = false;
  bool asPostgres_ = false;
  fnd::test::Reaper reaper_;
  bool rolesMade_ = false;
  int port_ = 0;
  int databases_ = 0;
};

// One connection for a test's own statements, as any role of the cluster.
class SqlConnection {
 public:
  explicit SqlConnection(const std::string& uri) : conn_(PQconnectdb(uri.c_str()), &PQfinish) {}
  bool connected() const { return PQstatus(conn_.get()) == CONNECTION_OK; }

  // "ok", or the SQLSTATE the statement failed with.
  std::string run(const std::string& sql, const std::vector<std::string>& params = {}) {
    const auto r = exec(sql, params);
    const auto status = PQresultStatus(r.get());
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return "ok";
    const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    return state ? state : std::string("no state: ") + PQerrorMessage(conn_.get());
  }
  // The first value the statement returns; "" when it fails.
  std::string value(const std::string& sql, const std::vector<std::string>& params = {}) {
    const auto r = exec(sql, params);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) == 0) return "";
    return PQgetvalue(r.get(), 0, 0);
  }

 private:
  std::unique_ptr<PGresult, decltype(&PQclear)> exec(const std::string& sql,
                                                     const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    return {PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                         values.data(), nullptr, nullptr, 0),
            &PQclear};
  }
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
};

}  // namespace svc::testing
