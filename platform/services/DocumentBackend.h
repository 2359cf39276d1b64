#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace svc {

// Where one engine keeps documents (as encoded text, see DocumentCodec.h) and the realtime
// tree. Access rules, queries and listeners live above it, in DocumentDatabase, so both
// engines share them. Implementations are thread-safe.
class DocumentBackend {
 public:
  virtual ~DocumentBackend() = default;

  // Writes inside one transaction see each other and commit together or not at all.
  class Transaction {
   public:
    virtual ~Transaction() = default;
    virtual std::optional<std::string> read(const std::string& path) = 0;
    virtual void write(const std::string& path, const std::string& collection,
                       const std::string& text) = 0;
    virtual void remove(const std::string& path) = 0;
  };

  virtual std::optional<std::string> read(const std::string& path) = 0;
  // The documents of one collection as (id, text), by id.
  virtual std::vector<std::pair<std::string, std::string>> readCollection(
      const std::string& collection) = 0;
  // Runs `body` in a transaction that holds `path` against concurrent writers, in this process
  // and others, and commits when it returns. A throw rolls everything back and passes on.
  virtual void transact(const std::string& path,
                        const std::function<void(Transaction&)>& body) = 0;

  // The realtime database: one JSON text, replaced as a whole under the same guarantees.
  virtual std::optional<std::string> readTree() = 0;
  virtual void updateTree(
      const std::function<std::string(const std::optional<std::string>&)>& update) = 0;

  // Called (on a thread of the backend's own) with a collection path when another connection
  // changed a document in it; "" for the realtime tree, "*" when the place is not known.
  virtual void setChangeHandler(std::function<void(const std::string& collection)> handler) {
    (void)handler;
  }
};

// The embedded engine on an SQLite file (created when missing).
std::unique_ptr<DocumentBackend> makeSQLiteDocumentBackend(const std::string& file);
// The server engine on PostgreSQL, by libpq connection string.
std::unique_ptr<DocumentBackend> makePostgresDocumentBackend(const std::string& connection);

}  // namespace svc
