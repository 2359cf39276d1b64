/*
 * Stores documents and the realtime tree in one SQLite file and reports commits to change
 * handlers. A backend does its reads and writes on one connection, with mutex_ held for a whole
 * read or transaction; methods ending in Locked expect it to be held already. After a commit,
 * tellOthers() calls the handlers of this process's other backends on the file, while a watcher
 * thread polls the file for commits from elsewhere. Failed statements end in fail(), which throws,
 * and a throw inside a transaction rolls it back.
 */
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentDatabaseError.h"

namespace svc {
namespace {

struct DatabaseDeleter {
  // Unlike sqlite3_close, this form accepts a connection that still has unfinalized statements.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

constexpr int kBusyTimeoutMs = 30000;
constexpr int kWatchIntervalMs = 100;

class SQLiteDocumentBackend;

// The open backends of this process by file, so a write through one tells the others.
struct OpenFiles {
  std::mutex mutex;
  // Keyed by the path text as passed in. Several backends may share a key, hence the multimap.
  std::multimap<std::string, SQLiteDocumentBackend*> byFile;
};
// Never destroyed: backends held by other statics close after it at exit.
OpenFiles& openFiles() {
  static OpenFiles* files = new OpenFiles();
  return *files;
}

class SQLiteDocumentBackend final : public DocumentBackend {
 public:
  explicit SQLiteDocumentBackend(const std::string& file) : file_(file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                       SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite can hand back a handle even when the open fails; owning it first lets fail() read its
    // message and gets it closed.
    db_.reset(raw);
    if (rc != SQLITE_OK) fail("open");
    // Comes before the table setup, so that too waits for another process's lock.
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS documents (path TEXT PRIMARY KEY, collection TEXT NOT NULL, "
         "data TEXT NOT NULL)");
    exec("CREATE INDEX IF NOT EXISTS documents_collection ON documents (collection)");
    exec("CREATE TABLE IF NOT EXISTS realtime (name TEXT PRIMARY KEY, tree TEXT NOT NULL)");
    // Registered last: a constructor that throws runs no destructor, so an earlier entry would be
    // left dangling.
    std::lock_guard lock(openFiles().mutex);
    openFiles().byFile.emplace(file_, this);
  }

  ~SQLiteDocumentBackend() override {
    // The thread uses this object, so it is joined before anything else goes. It sees the flag
    // after its current sleep or handler call, so a handler must not destroy its own backend.
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    // tellOthers() calls through these pointers under the same lock, so none is used after its
    // backend has left the list.
    std::lock_guard lock(openFiles().mutex);
    auto [first, last] = openFiles().byFile.equal_range(file_);
    for (auto it = first; it != last; ++it)
      if (it->second == this) {
        openFiles().byFile.erase(it);
        break;
      }
  }

  // The handler can be called on two kinds of thread: another backend's writing thread, through
  // handler_, and the watcher thread, through its own copy.
  void setChangeHandler(std::function<void(const std::string&)> handler) override {
    {
      std::lock_guard lock(openFiles().mutex);
      handler_ = handler;
    }
    if (handler && !watcher_.joinable()) startWatcher(std::move(handler));
  }

  std::optional<std::string> read(const std::string& path) override {
    std::lock_guard lock(mutex_);
    return readLocked(path);
  }

  std::vector<std::pair<std::string, std::string>> readCollection(
      const std::string& collection) override {
    std::lock_guard lock(mutex_);
    auto s = prepare("SELECT path, data FROM documents WHERE collection = ?1 ORDER BY path");
    bind(s, 1, collection);
    std::vector<std::pair<std::string, std::string>> out;
    // Skips the collection and its slash: for "users" the prefix is 6, so "users/ann" gives "ann".
    const size_t prefix = collection.size() + 1;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
      out.emplace_back(column(s, 0).substr(prefix), column(s, 1));
    // A failure midway drops the rows read so far: the caller gets the whole collection or an
    // exception.
    if (rc != SQLITE_DONE) fail("read collection " + collection);
    return out;
  }

  void transact(const std::string& path, const std::function<void(Transaction&)>& body) override {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock up front, so other processes wait instead of failing.
    exec("BEGIN IMMEDIATE");
    try {
      Tx tx(*this);
      // The body must work through tx. This backend's public reads and writes would lock mutex_
      // again, and it is not recursive.
      body(tx);
      exec("COMMIT");
    } catch (...) {
      // The result is ignored, so the error that led here is the one rethrown.
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    // Told after the commit, so a reader woken by it finds the new data. The collection is the
    // path up to its last slash: "users/ann" gives "users".
    tellOthers(path.substr(0, path.rfind('/')));
  }

  std::optional<std::string> readTree(const std::vector<std::string>&) override {
    std::lock_guard lock(mutex_);
    return readTreeLocked();
  }

  void updateTree(
      const std::function<std::string(const std::optional<std::string>&)>& update) override {
    std::lock_guard lock(mutex_);
    exec("BEGIN IMMEDIATE");
    try {
      // The old tree is read under the write lock, so no other writer can come between it and the
      // new one. If update throws, the stored text stays.
      const std::string text = update(readTreeLocked());
      auto s = prepare("INSERT INTO realtime (name, tree) VALUES ('root', ?1) "
                       "ON CONFLICT(name) DO UPDATE SET tree = excluded.tree");
      bind(s, 1, text);
      step(s, "write realtime tree");
      exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    tellOthers("");
  }

 private:
  // Runs with the mutex held, inside transact().
  class Tx final : public Transaction {
   public:
    explicit Tx(SQLiteDocumentBackend& owner) : owner_(owner) {}
    std::optional<std::string> read(const std::string& path) override {
      return owner_.readLocked(path);
    }
    void write(const std::string& path, const std::string& collection,
               const std::string& text) override {
      owner_.writeLocked(path, collection, text);
    }
    void remove(const std::string& path) override { owner_.removeLocked(path); }

   private:
    // A Tx lives on the stack of one transact() call, so the body must not keep it.
    SQLiteDocumentBackend& owner_;
  };

  std::optional<std::string> readLocked(const std::string& path) {
    auto s = prepare("SELECT data FROM documents WHERE path = ?1");
    bind(s, 1, path);
    // The path is the primary key, so one step finds the row or ends the search. An absent
    // document is nullopt, not an error.
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) return column(s, 0);
    if (rc != SQLITE_DONE) fail("read " + path);
    return std::nullopt;
  }
  std::optional<std::string> readTreeLocked() {
    auto s = prepare("SELECT tree FROM realtime WHERE name = 'root'");
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) return column(s, 0);
    if (rc != SQLITE_DONE) fail("read realtime tree");
    return std::nullopt;
  }
  void writeLocked(const std::string& path, const std::string& collection,
                   const std::string& text) {
    // An existing document gets only new data; its collection stays as first written.
    auto s = prepare("INSERT INTO documents (path, collection, data) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(path) DO UPDATE SET data = excluded.data");
    bind(s, 1, path);
    bind(s, 2, collection);
    bind(s, 3, text);
    step(s, "write " + path);
  }
  void removeLocked(const std::string& path) {
    // Deleting an absent path changes no row and still ends in SQLITE_DONE, so it is no error.
    auto s = prepare("DELETE FROM documents WHERE path = ?1");
    bind(s, 1, path);
    step(s, "delete " + path);
  }

  // Commits of other processes show as a new data version on a connection of our own; which
  // documents changed is not known, so every listener looks again ("*").
  void startWatcher(std::function<void(const std::string&)> handler) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(raw);
      return;  // no notices from other processes; this process's own still arrive
    }
    // Separate from db_ because data_version does not change for a connection's own commits.
    // Commits made through db_ therefore show here as well.
    Database watch(raw);
    sqlite3_busy_timeout(watch.get(), kBusyTimeoutMs);
    // The first version is read before the open returns, so a commit made right after it is
    // seen as a change however late the watcher's first look comes.
    std::optional<std::int64_t> seen = dataVersion(watch.get());
    watcher_ = std::thread([this, seen, watch = std::move(watch),
                            handler = std::move(handler)]() mutable {
      while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWatchIntervalMs));
        const std::optional<std::int64_t> version = dataVersion(watch.get());
        // A failed look keeps the old version: 3, a failure, then 5 still counts as a change.
        if (!version) continue;
        if (seen && *seen != *version) handler("*");
        seen = version;
      }
    });
  }
  static std::optional<std::int64_t> dataVersion(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    std::optional<std::int64_t> version;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      version = sqlite3_column_int64(s, 0);
    // Also reached after a failed prepare, when s is null and this does nothing.
    sqlite3_finalize(s);
    return version;
  }

  // Other connections of this process to the file learn of a committed change at once.
  void tellOthers(const std::string& collection) {
    // Handlers run with this lock and the writer's mutex_ held, so they must not open or close a
    // backend, set a handler or use the writing backend.
    std::lock_guard lock(openFiles().mutex);
    auto [first, last] = openFiles().byFile.equal_range(file_);
    for (auto it = first; it != last; ++it)
      if (it->second != this && it->second->handler_) it->second->handler_(collection);
  }

  // Reads the connection's latest error, so it must be called before another SQLite call on db_
  // replaces it.
  [[noreturn]] void fail(const std::string& what) {
    const int code = db_ ? sqlite3_errcode(db_.get()) : SQLITE_CANTOPEN;
    const std::string reason = db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
    // Lock, open and disk errors become unavailable, which RetryBackoff tries again; the rest
    // become internal, which ends a realtime observer.
    const auto kind = (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CANTOPEN ||
                       code == SQLITE_IOERR || code == SQLITE_FULL)
                          ? DocumentErrorCode::unavailable
                          : DocumentErrorCode::internal;
    throw DocumentDatabaseError(kind, "document store \"" + file_ + "\": " + what + ": " + reason);
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  Statement prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) fail(sql);
    return Statement(raw);
  }
  void bind(Statement& s, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not live until the
    // step.
    if (sqlite3_bind_text(s.get(), index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      fail("bind");
  }
  void step(Statement& s, const std::string& what) {
    // For statements without results: a returned row counts as a failure too.
    if (sqlite3_step(s.get()) != SQLITE_DONE) fail(what);
  }
  static std::string column(Statement& s, int index) {
    // The text is fetched before its length, so the byte count is that of the UTF-8 form. Passing
    // the length keeps embedded zero bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), index));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s.get(), index)))
                : std::string();
  }

  std::string file_;
  std::mutex mutex_;
  Database db_;
  std::function<void(const std::string&)> handler_;  // guarded by openFiles().mutex
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace

// Throws DocumentDatabaseError if the file cannot be opened or its tables cannot be set up.
std::unique_ptr<DocumentBackend> makeSQLiteDocumentBackend(const std::string& file) {
  return std::make_unique<SQLiteDocumentBackend>(file);
}

}  // namespace svc
