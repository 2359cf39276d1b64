#pragma once

// The service's connections to PostgreSQL as its one role: at most `size`, made when first
// needed, each with the session settings the service relies on. A caller waits for one only
// until its deadline; a connection found lost is dropped and made again on a later request.

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace svc::server {

using Clock = std::chrono::steady_clock;

struct PgConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgConnection = std::unique_ptr<PGconn, PgConnDeleter>;
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// Connects as the service role with pinned session settings (each statement may take at most
// `statementTimeoutMs`); throws DocumentDatabaseError (unavailable) when it cannot.
PgConnection connectService(const std::string& uri, int statementTimeoutMs,
                            Clock::time_point deadline);

using Parameters = std::vector<std::optional<std::string>>;

// Runs one statement with text parameters (never spliced into the SQL) in autocommit; throws
// DocumentDatabaseError with the code of the server's SQLSTATE (also where the server ended the
// session), or of none (codeOfSqlState("")) when the connection was lost without a word.
PgResult runStatement(PGconn* conn, const char* sql, const Parameters& parameters);

class ConnectionPool {
 public:
  ConnectionPool(std::string uri, int size, int statementTimeoutMs);

  class Lease {
   public:
    Lease(ConnectionPool& pool, PgConnection conn) : pool_(&pool), conn_(std::move(conn)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    PGconn* get() const { return conn_.get(); }

   private:
    ConnectionPool* pool_;
    PgConnection conn_;
  };

  // A connection, or none when none came free before `deadline`.
  std::optional<Lease> acquire(Clock::time_point deadline);

 private:
  void release(PgConnection conn);

  std::string uri_;
  int size_;
  int statementTimeoutMs_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PgConnection> idle_;
  int made_ = 0;  // connections held, idle or leased, or being made
};

}  // namespace svc::server
