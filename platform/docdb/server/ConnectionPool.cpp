#include "platform/docdb/server/ConnectionPool.h"

#include <algorithm>

#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/SqlState.h"

namespace svc::server {

PgConnection connectService(const std::string& uri, int statementTimeoutMs,
                            Clock::time_point deadline) {
  // Sent with the connection itself, after the role's defaults: each statement is bounded by
  // the request's deadline, and a session never sits in a transaction (each request is one
  // statement in autocommit).
  const std::string options =
      "-c statement_timeout=" + std::to_string(std::max(1, statementTimeoutMs)) +
      " -c lock_timeout=5s -c idle_in_transaction_session_timeout=10s -c idle_session_timeout=0"
      " -c default_transaction_read_only=off -c default_transaction_isolation=read\\ committed"
      " -c search_path=pg_catalog -c TimeZone=UTC -c work_mem=4MB"
      " -c max_parallel_workers_per_gather=0 -c jit=off -c log_parameter_max_length_on_error=0"
      " -c plpgsql.extra_errors=none -c plpgsql.extra_warnings=none";
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now());
  const std::string timeout = std::to_string(std::max<long long>(2, left.count()));
  const char* keys[] = {"dbname", "options", "client_encoding", "connect_timeout", nullptr};
  const char* values[] = {uri.c_str(), options.c_str(), "UTF8", timeout.c_str(), nullptr};
  PgConnection conn(PQconnectdbParams(keys, values, 1));
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    // libpq's message names the host and the reason, never a password.
    const std::string reason = conn ? PQerrorMessage(conn.get()) : "out of memory";
    throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                "document service: cannot reach the database: " + reason);
  }
  PQsetNoticeProcessor(
      conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

PgResult runStatement(PGconn* conn, const char* sql, const Parameters& parameters) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& p : parameters) values.push_back(p ? p->c_str() : nullptr);
  // The results are read one by one, not through PQexecParams, which answers with the last: a
  // session the server ends sends its reason (57P01 and the like) before the connection closes,
  // and libpq's own "connection lost", which has no SQLSTATE, would hide it.
  PgResult success, failure;
  if (PQsendQueryParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0)) {
    while (PgResult r{PQgetResult(conn)}) {
      const auto status = PQresultStatus(r.get());
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (!success) success = std::move(r);
      } else if (!failure || !PQresultErrorField(failure.get(), PG_DIAG_SQLSTATE)) {
        failure = std::move(r);
      }
      if (PQstatus(conn) == CONNECTION_BAD) break;
    }
  }
  if (success && !failure) return success;
  const char* state = failure ? PQresultErrorField(failure.get(), PG_DIAG_SQLSTATE) : nullptr;
  const char* primary =
      failure ? PQresultErrorField(failure.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  // A connection lost with no word from the server has no state: codeOfSqlState(""). One lost
  // for a reason the mapping does not know is worth retrying all the same.
  auto code = codeOfSqlState(state ? state : "");
  if (code == DocumentErrorCode::internal && PQstatus(conn) != CONNECTION_OK)
    code = DocumentErrorCode::unavailable;
  std::string message = primary ? primary : PQerrorMessage(conn);
  if (!state && PQstatus(conn) != CONNECTION_OK)
    message = "document service: the database connection was lost";
  if (state && std::string_view(state) == "57014") message = "the request took too long";
  throw DocumentDatabaseError(code, message);
}

ConnectionPool::ConnectionPool(std::string uri, int size, int statementTimeoutMs)
    : uri_(std::move(uri)), size_(std::max(0, size)), statementTimeoutMs_(statementTimeoutMs) {}

ConnectionPool::Lease::~Lease() {
  if (pool_ && conn_) pool_->release(std::move(conn_));
}

std::optional<ConnectionPool::Lease> ConnectionPool::acquire(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(conn));
    }
    if (made_ < size_) {
      ++made_;
      lock.unlock();
      try {
        return Lease(*this, connectService(uri_, statementTimeoutMs_, deadline));
      } catch (...) {
        lock.lock();
        --made_;
        freed_.notify_one();
        throw;
      }
    }
    if (freed_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
        made_ >= size_)
      return std::nullopt;
  }
}

void ConnectionPool::release(PgConnection conn) {
  std::lock_guard lock(mutex_);
  // A lost connection is let go; the next request that needs one makes it again.
  if (PQstatus(conn.get()) == CONNECTION_OK && PQtransactionStatus(conn.get()) == PQTRANS_IDLE)
    idle_.push_back(std::move(conn));
  else
    --made_;
  freed_.notify_one();
}

}  // namespace svc::server
