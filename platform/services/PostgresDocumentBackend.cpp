#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Logger.h"
#include "platform/services/DocumentBackend.h"
#include "platform/services/DocumentDatabaseError.h"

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
// Taken while the tables are made, so two first connections do not race.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7262100)";
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7262100)";

const fnd::Logger& pgLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentDatabase");
  return logger;
}

std::string collectionOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Connection connect(const std::string& uri) {
  Connection conn(PQconnectdb(uri.c_str()));
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    // libpq's message names the host and the reason, never the password.
    const std::string reason = conn ? PQerrorMessage(conn.get()) : "out of memory";
    throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                "document server: cannot connect: " + reason);
  }
  PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

class PostgresDocumentBackend final : public DocumentBackend {
 public:
  explicit PostgresDocumentBackend(const std::string& uri) : uri_(uri), conn_(connect(uri)) {
    exec(kSchemaLock, {});
    try {
      exec("CREATE TABLE IF NOT EXISTS documents (path text PRIMARY KEY, collection text NOT NULL, "
           "data jsonb NOT NULL)", {});
      exec("CREATE INDEX IF NOT EXISTS documents_collection ON documents (collection)", {});
      exec("CREATE TABLE IF NOT EXISTS realtime (name text PRIMARY KEY, tree jsonb NOT NULL)", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), kSchemaUnlock));
      throw;
    }
    exec(kSchemaUnlock, {});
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
    std::lock_guard lock(mutex_);
    const auto r = exec("SELECT path, data::text FROM documents WHERE collection = $1 ORDER BY path",
                        {collection});
    std::vector<std::pair<std::string, std::string>> out;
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
      // Writers of one path, in any process, take their turns.
      exec("SELECT pg_advisory_xact_lock(hashtext($1))", {path});
      Tx tx(*this);
      body(tx);
      exec("COMMIT", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  std::optional<std::string> readTree() override {
    std::lock_guard lock(mutex_);
    return readTreeLocked();
  }

  void updateTree(
      const std::function<std::string(const std::optional<std::string>&)>& update) override {
    std::lock_guard lock(mutex_);
    exec("BEGIN", {});
    try {
      exec("SELECT pg_advisory_xact_lock(hashtext('realtime'))", {});
      const std::string text = update(readTreeLocked());
      exec("INSERT INTO realtime (name, tree) VALUES ('root', $1::jsonb) "
           "ON CONFLICT (name) DO UPDATE SET tree = excluded.tree", {text});
      exec("SELECT pg_notify($1, '')", {kChannel});
      exec("COMMIT", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  void setChangeHandler(std::function<void(const std::string&)> handler) override {
    if (listener_.joinable() || !handler) return;
    auto conn = connect(uri_);
    Result r(PQexec(conn.get(), (std::string("LISTEN ") + kChannel).c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                  std::string("document server: listen: ") +
                                      PQerrorMessage(conn.get()));
    listener_ = std::thread([this, conn = std::move(conn), handler = std::move(handler)] {
      while (!stop_) {
        pollfd fd{PQsocket(conn.get()), POLLIN, 0};
        if (poll(&fd, 1, 100) < 0) continue;
        if (!PQconsumeInput(conn.get())) {
          pgLog().error(std::string("change notices stopped: ") + PQerrorMessage(conn.get()));
          return;
        }
        while (PGnotify* n = PQnotifies(conn.get())) {
          const std::string collection = n->extra;
          PQfreemem(n);
          handler(collection);
        }
      }
    });
  }

 private:
  class Tx final : public Transaction {
   public:
    explicit Tx(PostgresDocumentBackend& owner) : owner_(owner) {}
    std::optional<std::string> read(const std::string& path) override {
      return owner_.readLocked(path);
    }
    void write(const std::string& path, const std::string& collection,
               const std::string& text) override {
      owner_.exec("INSERT INTO documents (path, collection, data) VALUES ($1, $2, $3::jsonb) "
                  "ON CONFLICT (path) DO UPDATE SET data = excluded.data",
                  {path, collection, text});
      owner_.exec("SELECT pg_notify($1, $2)", {kChannel, collection});
    }
    void remove(const std::string& path) override {
      owner_.exec("DELETE FROM documents WHERE path = $1", {path});
      owner_.exec("SELECT pg_notify($1, $2)", {kChannel, collectionOf(path)});
    }

   private:
    PostgresDocumentBackend& owner_;
  };

  std::optional<std::string> readLocked(const std::string& path) {
    const auto r = exec("SELECT data::text FROM documents WHERE path = $1", {path});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
  }

  std::optional<std::string> readTreeLocked() {
    const auto r = exec("SELECT tree::text FROM realtime WHERE name = 'root'", {});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
  }

  // Runs one statement with text parameters (never spliced into the SQL).
  Result exec(const char* sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    Result r(PQexecParams(conn_.get(), sql, static_cast<int>(values.size()), nullptr,
                          values.data(), nullptr, nullptr, 0));
    const auto status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    const bool lost = PQstatus(conn_.get()) != CONNECTION_OK;
    const std::string reason = PQerrorMessage(conn_.get());
    if (lost) PQreset(conn_.get());
    throw DocumentDatabaseError(lost ? DocumentErrorCode::unavailable : DocumentErrorCode::internal,
                                std::string("document server: ") + reason);
  }

  std::string uri_;
  std::mutex mutex_;
  Connection conn_;
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace

std::unique_ptr<DocumentBackend> makePostgresDocumentBackend(const std::string& connection) {
  return std::make_unique<PostgresDocumentBackend>(connection);
}

}  // namespace svc
