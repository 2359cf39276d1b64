#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/docdb/DocumentDatabaseError.h"

namespace svc {

class AccessRules;

// Where one engine keeps documents (as encoded text, see DocumentCodec.h) and the realtime
// tree. Queries and listeners live above it, in DocumentDatabase, so the engines share them;
// so do the access rules, unless the engine checks them itself (checksAccess()): the document
// service does for apps, which reach the shared engine only through it. Implementations are
// thread-safe.
class DocumentBackend {
 public:
  virtual ~DocumentBackend() = default;

  // Who calls, for an engine that checks access: a signed-in user's id and secret.
  struct Caller {
    std::string uid;
    std::string secret;
  };
  using CallerSource = std::function<std::optional<Caller>()>;
  enum class WriteMode { set, merge, create, remove };

  // Whether the engine checks the caller and the access rules on every call. Such an engine
  // reads only what the caller may read (permissionDenied otherwise) and takes whole writes
  // through writeChecked(), never transact() or updateTree().
  virtual bool checksAccess() const { return false; }
  virtual void setCaller(CallerSource caller) { (void)caller; }
  // A new user the engine knows from now on; only an engine that checks access issues users.
  virtual Caller signUp() { throw uncheckedEngine(); }
  // Writes `text` (or removes, for WriteMode::remove) as the caller, in one transaction: the
  // engine merges with what is stored, refuses a create over a stored document (alreadyExists)
  // and a write the rules do not allow (permissionDenied).
  virtual void writeChecked(const std::string& path, const std::string& collection,
                            const std::optional<std::string>& text, WriteMode mode) {
    (void)path, (void)collection, (void)text, (void)mode;
    throw uncheckedEngine();
  }
  // Replaces the realtime value at `segments` (null removes it), as the caller.
  virtual void writeTreeChecked(const std::vector<std::string>& segments,
                                const std::string& value) {
    (void)segments, (void)value;
    throw uncheckedEngine();
  }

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

  // The realtime database: one JSON text, replaced as a whole under the same guarantees. An
  // engine that checks access returns only the branch at `under` (with the keys above it).
  virtual std::optional<std::string> readTree(const std::vector<std::string>& under) = 0;
  virtual void updateTree(
      const std::function<std::string(const std::optional<std::string>&)>& update) = 0;

  // Called (on a thread of the backend's own) with a collection path when another connection
  // changed a document in it; "" for the realtime tree, "*" when the place is not known.
  virtual void setChangeHandler(std::function<void(const std::string& collection)> handler) {
    (void)handler;
  }

 private:
  static DocumentDatabaseError uncheckedEngine() {
    return DocumentDatabaseError(DocumentErrorCode::internal,
                                 "this engine leaves access checks to the client");
  }
};

// The embedded engine on an SQLite file (created when missing).
std::unique_ptr<DocumentBackend> makeSQLiteDocumentBackend(const std::string& file);
// The shared engine on PostgreSQL for its owner (the trusted tools), by libpq connection
// string: it reads and writes the tables directly.
std::unique_ptr<DocumentBackend> makePostgresDocumentBackend(const std::string& connection);
// An app's way to the shared engine: the document service at `url` (http:// or https://),
// which checks the caller and the rules on every call (checksAccess()). Nothing is sent until
// the first call.
std::unique_ptr<DocumentBackend> makeServiceDocumentBackend(const std::string& url);

// Makes a PostgreSQL database ready for the document service, run as a superuser; everything
// it makes belongs to the database's owner (no superuser), whose checked functions the service
// runs. `serviceRole` (an existing role, neither a superuser nor the owner) may only connect
// and execute the checked functions; no user holds a login. The role's defaults (timeouts,
// memory, temporary files) and its connection limit (the serviceConnections quota) are pinned.
// PUBLIC loses large objects, advisory locks and the views of other sessions. Run on a database
// set up for users' own logins, it drops those logins and their group and takes the old
// sign-up login's rights away; documents and users stay. Run again with changed rules, it
// replaces them; documents, users and changed quotas are kept.
void setUpDocumentServer(const std::string& superuserConnection, const AccessRules& rules,
                         const std::string& serviceRole);

}  // namespace svc
