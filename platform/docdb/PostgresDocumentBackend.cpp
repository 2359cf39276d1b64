#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/ChangeNotices.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentCodec.h"
#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/ServerSql.h"
#include "platform/docdb/SqlState.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"

namespace svc {
namespace {

struct ConnectionDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;
using Result = std::unique_ptr<PGresult, ResultDeleter>;

constexpr const char* kChannel = "mirvok_documents";
// Taken while the tables are made, so two first connections do not race. The set-up takes the
// advisory-lock functions away from PUBLIC, so no app can hold it.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7262100)";

// What every connection relies on, sent with the connection itself: a role's own defaults
// (which any login may change for itself) come before these and cannot change them.
constexpr const char* kSessionOptions =
    "-c statement_timeout=30s -c lock_timeout=15s -c idle_session_timeout=0"
    " -c idle_in_transaction_session_timeout=0 -c default_transaction_read_only=off"
    " -c default_transaction_isolation=read\\ committed -c search_path=pg_catalog"
    " -c plpgsql.extra_errors=none -c plpgsql.extra_warnings=none -c local_preload_libraries=";

const fnd::Logger& pgLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentDatabase");
  return logger;
}

// Connects with the session settings the client relies on (see kSessionOptions).
Connection connect(const std::string& uri) {
  const char* keys[] = {"dbname", "options", "client_encoding", nullptr};
  const char* values[] = {uri.c_str(), kSessionOptions, "UTF8", nullptr};
  Connection conn(PQconnectdbParams(keys, values, 1));
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    // libpq's message names the host and the reason, never the password.
    const std::string reason = conn ? PQerrorMessage(conn.get()) : "out of memory";
    throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                "document server: cannot connect: " + reason);
  }
  PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

DocumentErrorCode codeOf(const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return codeOfSqlState(state ? state : "");
}

using Params = std::vector<std::optional<std::string>>;

// Runs one statement with text parameters (never spliced into the SQL); `reset` reconnects a
// lost connection before the error is thrown.
Result run(PGconn* conn, const char* sql, const Params& params, bool reset = true) {
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0));
  const auto status = PQresultStatus(r.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
  const bool lost = PQstatus(conn) != CONNECTION_OK;
  const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string reason = primary ? primary : PQerrorMessage(conn);
  if (lost && reset) PQreset(conn);
  throw DocumentDatabaseError(lost ? DocumentErrorCode::unavailable : codeOf(r.get()),
                              std::string("document server: ") + reason);
}

void runScript(PGconn* conn, const std::string& sql) {
  Result r(PQexec(conn, sql.c_str()));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)
    throw DocumentDatabaseError(DocumentErrorCode::internal,
                                std::string("document server set-up: ") + PQerrorMessage(conn));
}

// Runs `body` in one transaction that holds the schema lock.
template <class F>
void underSchemaLock(PGconn* conn, F&& body) {
  runScript(conn, "BEGIN");
  try {
    run(conn, kSchemaLock, {});
    body();
    runScript(conn, "COMMIT");
  } catch (...) {
    PQclear(PQexec(conn, "ROLLBACK"));
    throw;
  }
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// How soon a lost listening connection is tried again.
constexpr auto kListenRetry = std::chrono::seconds(1);

// The owner's engine: the role that owns the tables reads and writes them directly. Apps reach
// a served database through the document service (makeServiceDocumentBackend).
class PostgresDocumentBackend final : public DocumentBackend {
 public:
  explicit PostgresDocumentBackend(const std::string& uri) : uri_(uri), conn_(connect(uri)) {
    underSchemaLock(conn_.get(), [&] { runScript(conn_.get(), sql::kTables); });
    const auto r = exec("SELECT to_regprocedure('mirvok.notify_change(text)') IS NOT NULL", {});
    checkedNotices_ = std::string(PQgetvalue(r.get(), 0, 0)) == "t";
  }

  ~PostgresDocumentBackend() override {
    stop_ = true;
    if (listener_.joinable()) listener_.join();
  }

  std::optional<std::string> read(const std::string& path) override {
    std::lock_guard lock(mutex_);
    return readLocked(path);
  }

  std::vector<std::pair<std::string, std::string>> readCollection(
      const std::string& collection) override {
    std::vector<std::pair<std::string, std::string>> out;
    std::lock_guard lock(mutex_);
    const auto r = exec(
        "SELECT path, data::text FROM mirvok.documents WHERE collection = $1 "
        "ORDER BY path",
        {collection});
    const size_t prefix = collection.size() + 1;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      out.emplace_back(std::string(PQgetvalue(r.get(), i, 0)).substr(prefix),
                       PQgetvalue(r.get(), i, 1));
    return out;
  }

  void transact(const std::string& path, const std::function<void(Transaction&)>& body) override {
    std::lock_guard lock(mutex_);
    exec("BEGIN", {});
    try {
      // Writers of one path take their turns: the owner's among themselves by the path's
      // advisory lock (held for paths not stored yet), everyone on its row.
      exec("SELECT pg_advisory_xact_lock(hashtext($1))", {path});
      exec("SELECT 1 FROM mirvok.documents WHERE path = $1 FOR UPDATE", {path});
      Tx tx(*this);
      body(tx);
      exec("COMMIT", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  std::optional<std::string> readTree(const std::vector<std::string>&) override {
    std::lock_guard lock(mutex_);
    return readTreeLocked();
  }

  void updateTree(
      const std::function<std::string(const std::optional<std::string>&)>& update) override {
    std::lock_guard lock(mutex_);
    exec("BEGIN", {});
    try {
      exec("SELECT pg_advisory_xact_lock(hashtext('realtime'))", {});
      exec("SELECT 1 FROM mirvok.realtime WHERE name = 'root' FOR UPDATE", {});
      const std::string text = update(readTreeLocked());
      exec(
          "INSERT INTO mirvok.realtime (name, tree) VALUES ('root', $1::jsonb) "
          "ON CONFLICT (name) DO UPDATE SET tree = excluded.tree",
          {text});
      exec("SELECT pg_notify($1, '')", {kChannel});
      exec("COMMIT", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  // Listens from the start on a connection of its own; after a lost connection it listens
  // again and hands on "*", so nothing changed meanwhile is missed.
  void setChangeHandler(std::function<void(const std::string&)> handler) override {
    if (listener_.joinable() || !handler) return;
    auto conn = listening(connect(uri_));
    listener_ = std::thread([this, conn = std::move(conn), handler = std::move(handler)]() mutable {
      listen(std::move(conn), handler);
    });
  }

 private:
  using Clock = std::chrono::steady_clock;

  class Tx final : public Transaction {
   public:
    explicit Tx(PostgresDocumentBackend& owner) : owner_(owner) {}
    std::optional<std::string> read(const std::string& path) override {
      return owner_.readLocked(path);
    }
    void write(const std::string& path, const std::string& collection,
               const std::string& text) override {
      owner_.exec(
          "INSERT INTO mirvok.documents (path, collection, data) "
          "VALUES ($1, $2, $3::jsonb) "
          "ON CONFLICT (path) DO UPDATE SET data = excluded.data, bytes = NULL",
          {path, collection, text});
      owner_.notify(path);
    }
    void remove(const std::string& path) override {
      owner_.exec("DELETE FROM mirvok.documents WHERE path = $1", {path});
      owner_.notify(path);
    }

   private:
    PostgresDocumentBackend& owner_;
  };

  // A notice of a change of the document at `path`; on a served database it names only what
  // any signed-in user may read or list.
  void notify(const std::string& path) {
    if (checkedNotices_)
      exec("SELECT mirvok.notify_change($1)", {path});
    else
      exec("SELECT pg_notify($1, $2)", {kChannel, path});
  }

  static Connection listening(Connection conn) {
    Result r(PQexec(conn.get(), (std::string("LISTEN ") + kChannel).c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw DocumentDatabaseError(
          DocumentErrorCode::unavailable,
          std::string("document server: listen: ") + PQerrorMessage(conn.get()));
    return conn;
  }

  // Gathers notices and hands them on (see ChangeNotices). A notice names a document, a
  // collection or "*".
  void listen(Connection conn, const std::function<void(const std::string&)>& handler) {
    ChangeNotices notices;
    auto tried = Clock::now();
    while (!stop_) {
      if (!conn && Clock::now() - tried >= kListenRetry) {
        tried = Clock::now();
        try {
          conn = listening(connect(uri_));
          notices.add("*");
        } catch (const DocumentDatabaseError& e) {
          pgLog().error(std::string("change notices wait: ") + e.what());
        }
      }
      const int waitMs = static_cast<int>(notices.wait(std::chrono::milliseconds(100)).count());
      if (!conn) {
        poll(nullptr, 0, waitMs);
      } else {
        pollfd fd{PQsocket(conn.get()), POLLIN, 0};
        if (poll(&fd, 1, waitMs) < 0) continue;
        if (!PQconsumeInput(conn.get())) {
          pgLog().error(std::string("change notices stopped: ") + PQerrorMessage(conn.get()));
          conn.reset();
          tried = Clock::now();
        }
        while (PGnotify* n = conn ? PQnotifies(conn.get()) : nullptr) {
          notices.add(n->extra);
          PQfreemem(n);
        }
      }
      notices.handOn(handler);
    }
  }

  static std::optional<std::string> optionalText(const Result& r) {
    if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
  }

  std::optional<std::string> readLocked(const std::string& path) {
    return optionalText(exec("SELECT data::text FROM mirvok.documents WHERE path = $1", {path}));
  }

  std::optional<std::string> readTreeLocked() {
    return optionalText(exec("SELECT tree::text FROM mirvok.realtime WHERE name = 'root'", {}));
  }

  Result exec(const char* sql, const Params& params) { return run(conn_.get(), sql, params); }

  std::string uri_;
  std::mutex mutex_;
  Connection conn_;
  bool checkedNotices_ = false;  // notices go through the served database's checks
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace

std::unique_ptr<DocumentBackend> makePostgresDocumentBackend(const std::string& connection) {
  return std::make_unique<PostgresDocumentBackend>(connection);
}

namespace {

// The quotas the set-up states in mirvok.quotas; a value changed there later is kept.
struct Quota {
  const char* name;
  long long value;
  const char* meaning;
};
constexpr Quota kQuotas[] = {
    {"signUpsPerAddressPerMinute", 10, "new users from one client address in one minute"},
    {"signUpsPerAddressPerDay", 50, "new users from one client address in one day (UTC)"},
    {"bytesWrittenPerUserPerMinute", 32ll << 20,
     "bytes of documents one user writes in one minute, rewrites included"},
    {"databaseBytes", 8ll << 30,
     "the database's size past which writes other than removals are refused"},
    {"documentsPerUserPerCollection", 10000,
     "documents one user may make in the collections of one id (the last segment of their path)"},
    {"bytesPerUserPerCollection", 64ll << 20,
     "bytes of the documents one user made in the collections of one id"},
    {"documentsPerUser", 100000, "documents one user may make in all collections"},
    {"bytesPerUser", 256ll << 20, "bytes of the documents one user made in all collections"},
    {"serviceConnections", 64,
     "connections of the document services' role at once (room for several services' pools)"},
};

// What the service role's sessions start with, whatever it asks: bounded statements, waits,
// memory and temporary files, and no parameters (a caller's secret) in the server's log.
constexpr const char* kServiceDefaults[][2] = {
    {"statement_timeout", "30s"},
    {"lock_timeout", "5s"},
    {"idle_in_transaction_session_timeout", "10s"},
    {"idle_session_timeout", "0"},
    {"work_mem", "4MB"},
    {"hash_mem_multiplier", "2"},
    {"maintenance_work_mem", "16MB"},
    {"temp_file_limit", "256MB"},
    {"max_parallel_workers_per_gather", "0"},
    {"log_parameter_max_length", "0"},
    {"log_parameter_max_length_on_error", "0"},
};

std::string quotedIdentifier(PGconn* c, const std::string& name) {
  std::unique_ptr<char, decltype(&PQfreemem)> quoted(
      PQescapeIdentifier(c, name.c_str(), name.size()), &PQfreemem);
  if (!quoted)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                std::string("document server set-up: ") + PQerrorMessage(c));
  return quoted.get();
}

std::string quotedLiteral(PGconn* c, const std::string& text) {
  std::unique_ptr<char, decltype(&PQfreemem)> quoted(PQescapeLiteral(c, text.c_str(), text.size()),
                                                     &PQfreemem);
  if (!quoted)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                std::string("document server set-up: ") + PQerrorMessage(c));
  return quoted.get();
}

[[noreturn]] void setUpRefused(const std::string& why) {
  throw DocumentDatabaseError(DocumentErrorCode::invalidArgument, "document server set-up: " + why);
}

// The roles an older set-up recorded (kind to name): the shared sign-up login and the group of
// the users' own logins.
std::map<std::string, std::string> recordedRoles(PGconn* c) {
  std::map<std::string, std::string> out;
  const auto made = run(c, "SELECT to_regclass('mirvok.roles') IS NOT NULL", {});
  if (std::string(PQgetvalue(made.get(), 0, 0)) != "t") return out;
  const auto r = run(c, "SELECT kind, name FROM mirvok.roles", {});
  for (int i = 0; i < PQntuples(r.get()); ++i)
    out[PQgetvalue(r.get(), i, 0)] = PQgetvalue(r.get(), i, 1);
  return out;
}

// Users once logged in as roles of their own, members of `group`: the logins and the group go
// (their rights in this database with them), the users and their documents stay.
void dropUserLogins(PGconn* c, const std::string& group) {
  if (PQntuples(run(c, "SELECT 1 FROM pg_roles WHERE rolname = $1", {group}).get()) == 0) return;
  const auto members =
      run(c,
          "SELECT r.rolname FROM pg_auth_members m "
          "JOIN pg_roles r ON r.oid = m.member JOIN pg_roles g ON g.oid = m.roleid "
          "WHERE g.rolname = $1 AND NOT r.rolsuper",
          {group});
  for (int i = 0; i < PQntuples(members.get()); ++i) {
    const std::string login = quotedIdentifier(c, PQgetvalue(members.get(), i, 0));
    runScript(c, "DROP OWNED BY " + login + "; DROP ROLE " + login);
  }
  const std::string quoted = quotedIdentifier(c, group);
  runScript(c, "DROP OWNED BY " + quoted + "; DROP ROLE " + quoted);
}

}  // namespace

void setUpDocumentServer(const std::string& superuserConnection, const AccessRules& rules,
                         const std::string& serviceRole) {
  auto conn = connect(superuserConnection);
  PGconn* c = conn.get();
  const auto who = run(c,
                       "SELECT r.rolsuper, o.rolname, o.rolsuper FROM pg_roles r, pg_database d "
                       "JOIN pg_roles o ON o.oid = d.datdba "
                       "WHERE r.rolname = current_user AND d.datname = current_database()",
                       {});
  if (std::string(PQgetvalue(who.get(), 0, 0)) != "t")
    setUpRefused("run it as a superuser (it takes functions away from PUBLIC)");
  const std::string ownerName = PQgetvalue(who.get(), 0, 1);
  if (std::string(PQgetvalue(who.get(), 0, 2)) == "t")
    setUpRefused("the database's owner \"" + ownerName +
                 "\" must not be a superuser (make the database with createdb -O ROLE)");
  const auto role =
      run(c,
          "SELECT rolsuper OR rolreplication OR rolbypassrls "
          "OR pg_has_role(oid, $2::regrole, 'MEMBER') FROM pg_roles WHERE rolname = $1",
          {serviceRole, ownerName});
  if (PQntuples(role.get()) == 0) setUpRefused("no role \"" + serviceRole + "\"");
  if (std::string(PQgetvalue(role.get(), 0, 0)) == "t" || serviceRole == ownerName)
    setUpRefused("the service's role \"" + serviceRole +
                 "\" must be neither a superuser nor the database's owner or a member of it");
  auto old = recordedRoles(c);
  // A sign-up login every app once held is known to every user: the service needs one of its own.
  if (old.count("signUp") && old["signUp"] == serviceRole)
    setUpRefused("\"" + serviceRole +
                 "\" was the apps' shared sign-up login; give the service a role of its own");
  const std::string service = quotedIdentifier(c, serviceRole);
  const std::string owner = quotedIdentifier(c, ownerName);
  std::string functions =
      replaced(std::string(sql::kRules) + sql::kApi, "{bytes}", std::to_string(kMaxDocumentBytes));
  functions = replaced(functions, "{depth}", std::to_string(kMaxDocumentDepth));
  functions = replaced(functions, "{settings}", sql::kSettings);
  fnd::Json quotas = fnd::Json::array();
  std::vector<std::string> quotaNames;
  for (const auto& q : kQuotas) {
    quotas.push_back({{"name", q.name}, {"value", q.value}, {"meaning", q.meaning}});
    quotaNames.push_back(q.name);
  }
  underSchemaLock(c, [&] {
    // As the superuser: what PUBLIC may no longer run, and the logins of an older set-up gone.
    runScript(c, sql::kPrivileges);
    runScript(c, "GRANT EXECUTE ON FUNCTION pg_catalog.pg_advisory_xact_lock(bigint) TO " + owner);
    if (old.count("users")) dropUserLogins(c, old["users"]);
    if (old.count("signUp") &&
        PQntuples(run(c, "SELECT 1 FROM pg_roles WHERE rolname = $1", {old["signUp"]}).get()) > 0) {
      const std::string signUp = quotedIdentifier(c, old["signUp"]);
      runScript(c, "REVOKE ALL ON ALL FUNCTIONS IN SCHEMA mirvok, mirvok_api FROM " + signUp +
                       "; REVOKE ALL ON SCHEMA mirvok, mirvok_api FROM " + signUp +
                       "; DO $$ BEGIN EXECUTE format('REVOKE ALL ON DATABASE %I FROM %I', "
                       "current_database(), " +
                       quotedLiteral(c, old["signUp"]) + "); END $$");
    }
    // The owner made the users' logins once; nothing needs that now.
    runScript(c, "ALTER ROLE " + owner + " NOCREATEROLE");
    // The service role's own defaults, which only a superuser may change.
    runScript(c, "ALTER ROLE " + service +
                     " NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS; ALTER ROLE " + service +
                     " RESET ALL");
    for (const auto& [name, value] : kServiceDefaults)
      runScript(c, "ALTER ROLE " + service + " SET " + name + " = " + quotedLiteral(c, value));
    // The rest belongs to the owner, whose checked functions run as it.
    runScript(c, "SET LOCAL ROLE " + owner);
    runScript(c, sql::kTables);
    runScript(c,
              "DROP FUNCTION IF EXISTS mirvok_api.write_document(text, text, text, jsonb, text), "
              "mirvok_api.sign_up(), mirvok_api.open_login(text, text), "
              "mirvok.make_login(text, text), mirvok.count_sign_up()");
    // A write returned nothing before it handed back its notice's place.
    runScript(c,
              "DO $$ BEGIN IF (SELECT prorettype FROM pg_proc WHERE oid = to_regprocedure("
              "'mirvok_api.write_document(text, text, text, text, text)')) = 'void'::regtype THEN "
              "DROP FUNCTION mirvok_api.write_document(text, text, text, text, text); END IF; "
              "END $$");
    runScript(c, functions);
    run(c, "DELETE FROM mirvok.rules", {});
    run(c,
        "INSERT INTO mirvok.rules (section, position, pattern, rest, operations) "
        "SELECT s.key, r.position, ARRAY(SELECT jsonb_array_elements_text(r.rule -> 'pattern')), "
        "(r.rule ->> 'rest')::boolean, r.rule -> 'operations' "
        "FROM jsonb_each($1::jsonb) s, jsonb_array_elements(s.value) WITH ORDINALITY "
        "AS r(rule, position)",
        {fnd::serializeJSON(rules.serverForm())});
    run(c,
        "INSERT INTO mirvok.quotas (name, value, meaning) "
        "SELECT q ->> 'name', (q ->> 'value')::bigint, q ->> 'meaning' "
        "FROM jsonb_array_elements($1::jsonb) q "
        "ON CONFLICT (name) DO UPDATE SET meaning = excluded.meaning",
        {fnd::serializeJSON(quotas)});
    run(c,
        "DELETE FROM mirvok.quotas WHERE name <> ALL (ARRAY(SELECT jsonb_array_elements_text("
        "$1::jsonb)))",
        {fnd::serializeJSON(fnd::Json(quotaNames))});
    run(c, "DELETE FROM mirvok.roles", {});
    run(c, "INSERT INTO mirvok.roles (kind, name) VALUES ('service', $1)", {serviceRole});
    const auto limit = run(c, "SELECT mirvok.quota('serviceConnections')", {});
    const std::string connections = std::to_string(std::stoll(PQgetvalue(limit.get(), 0, 0)));
    // Nobody owns a way to the tables but through the checked functions, which only the
    // service's role may run.
    const std::vector<std::string> grants = {
        "REVOKE ALL ON SCHEMA mirvok FROM PUBLIC, " + service,
        "REVOKE ALL ON ALL TABLES IN SCHEMA mirvok FROM PUBLIC, " + service,
        "REVOKE ALL ON ALL SEQUENCES IN SCHEMA mirvok FROM PUBLIC, " + service,
        "REVOKE ALL ON ALL FUNCTIONS IN SCHEMA mirvok, mirvok_api FROM PUBLIC, " + service,
        "REVOKE ALL ON SCHEMA mirvok_api FROM PUBLIC",
        "REVOKE CREATE ON SCHEMA public FROM PUBLIC, " + service,
        "GRANT USAGE ON SCHEMA mirvok_api TO " + service,
        "GRANT EXECUTE ON FUNCTION mirvok_api.sign_up(text), "
        "mirvok_api.check_caller(text, text), mirvok_api.get_document(text, text, text), "
        "mirvok_api.list_documents(text, text, text, text, int), "
        "mirvok_api.read_tree(text, text, text[]), "
        "mirvok_api.write_document(text, text, text, text, text), "
        "mirvok_api.write_tree(text, text, text[], jsonb) TO " +
            service,
    };
    for (const auto& grant : grants) runScript(c, grant);
    const std::string serviceLiteral = quotedLiteral(c, serviceRole);
    runScript(c,
              "DO $$ BEGIN EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', "
              "current_database()); EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', "
              "current_database(), " +
                  serviceLiteral + "); END $$");
    runScript(c, "RESET ROLE");
    runScript(c, "ALTER ROLE " + service + " CONNECTION LIMIT " + connections);
  });
}

}  // namespace svc
