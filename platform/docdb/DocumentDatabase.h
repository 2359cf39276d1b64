#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/DocumentPath.h"
#include "platform/docdb/FieldValue.h"

namespace svc {

class AccessRules;
enum class AccessOperation;
class RealtimeDatabase;
class Auth;
class CollectionReference;
class DocumentBackend;
class DocumentDatabase;
class DocumentReference;

// One document as read: its id and path, and its fields when it exists.
class DocumentSnapshot {
 public:
  DocumentSnapshot(DocumentPath path, std::optional<DocumentData> data)
      : path_(std::move(path)), data_(std::move(data)) {}

  const std::string& documentID() const { return path_.lastSegment(); }
  std::string path() const { return path_.string(); }
  bool exists() const { return data_.has_value(); }
  // The fields; nothing when the document does not exist.
  const std::optional<DocumentData>& data() const { return data_; }
  // One field by name or dotted path into maps ("a.b"); nullptr when missing.
  const FieldValue* get(std::string_view field) const;

  bool operator==(const DocumentSnapshot&) const = default;

 private:
  DocumentPath path_;
  std::optional<DocumentData> data_;
};

enum class DocumentChangeType { added, modified, removed };

// How one document of a listened query changed since the listener's previous snapshot.
struct DocumentChange {
  DocumentChangeType type = DocumentChangeType::added;
  DocumentSnapshot document;
  std::int64_t oldIndex = -1;  // -1 for added
  std::int64_t newIndex = -1;  // -1 for removed
};

struct QuerySnapshot {
  std::vector<DocumentSnapshot> documents;
  std::vector<DocumentChange> documentChanges;  // since the previous snapshot; all added at first
  bool isEmpty() const { return documents.empty(); }
  size_t count() const { return documents.size(); }
};

// Keeps a snapshot listener alive: remove() or the last owner's release stops it, after which
// its callback never runs again.
class ListenerRegistration {
 public:
  ~ListenerRegistration();
  void remove();

  struct State;
  explicit ListenerRegistration(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;

 private:
  std::shared_ptr<State> state_;
};

using WriteCompletion = std::function<void(const ErrorOrNone&)>;
using DocumentCompletion =
    std::function<void(const std::optional<DocumentSnapshot>&, const ErrorOrNone&)>;
using QueryCompletion = std::function<void(const std::optional<QuerySnapshot>&, const ErrorOrNone&)>;
using CountCompletion = std::function<void(const std::optional<std::int64_t>&, const ErrorOrNone&)>;
using QueryListener = std::function<void(const QuerySnapshot*, const DocumentDatabaseError*)>;
using DocumentListener =
    std::function<void(const DocumentSnapshot*, const DocumentDatabaseError*)>;

// A filtered, ordered, limited view of one collection. Completions and listener snapshots
// run on the main queue.
class Query {
 public:
  enum class Operator { isEqualTo, isLessThan, isGreaterThan };
  struct Filter {
    std::string field;
    Operator op = Operator::isEqualTo;
    FieldValue value;
  };
  struct Order {
    std::string field;
    bool descending = false;
  };

  [[nodiscard]] Query whereField(std::string field, Operator op, FieldValue value) const;
  [[nodiscard]] Query order(std::string field, bool descending = false) const;
  [[nodiscard]] Query limit(std::int64_t count) const;

  void getDocuments(QueryCompletion completion) const;
  // The number of matching documents, counted in the engine.
  void count(CountCompletion completion) const;
  [[nodiscard]] std::shared_ptr<ListenerRegistration> addSnapshotListener(
      QueryListener listener) const;

  const std::vector<Filter>& filters() const { return filters_; }
  const std::vector<Order>& orders() const { return orders_; }
  const std::optional<std::int64_t>& limitCount() const { return limit_; }

 protected:
  friend class DocumentDatabase;
  friend class DocumentReference;
  Query(std::shared_ptr<DocumentDatabase> db, DocumentPath collection, ErrorOrNone invalid)
      : db_(std::move(db)), collection_(std::move(collection)), invalid_(std::move(invalid)) {}

  std::shared_ptr<DocumentDatabase> db_;
  DocumentPath collection_;
  ErrorOrNone invalid_;  // a refused path: every operation reports it
  std::vector<Filter> filters_;
  std::vector<Order> orders_;
  std::optional<std::int64_t> limit_;
};

class DocumentReference {
 public:
  const std::string& documentID() const { return path_.lastSegment(); }
  std::string path() const { return path_.string(); }
  // A child collection; a bad id makes a reference whose operations report the refusal.
  CollectionReference collection(std::string_view collectionID) const;

  void getDocument(DocumentCompletion completion) const;
  // Overwrites the document, or with `merge` lays the fields over what is stored.
  void setData(DocumentData data, bool merge = false, WriteCompletion completion = {}) const;
  // Writes the document only when none is stored under its id; alreadyExists otherwise, with
  // the stored one kept.
  void createDocument(DocumentData data, WriteCompletion completion = {}) const;
  void deleteDocument(WriteCompletion completion = {}) const;
  // The document now and after each change of it (its existence or its fields); a refused
  // read ends the listener with the error, as a refused query listen does.
  [[nodiscard]] std::shared_ptr<ListenerRegistration> addSnapshotListener(
      DocumentListener listener) const;

 private:
  friend class CollectionReference;
  friend class DocumentDatabase;
  DocumentReference(std::shared_ptr<DocumentDatabase> db, DocumentPath path, ErrorOrNone invalid)
      : db_(std::move(db)), path_(std::move(path)), invalid_(std::move(invalid)) {}

  std::shared_ptr<DocumentDatabase> db_;
  DocumentPath path_;
  ErrorOrNone invalid_;
};

class CollectionReference : public Query {
 public:
  const std::string& collectionID() const { return collection_.lastSegment(); }
  std::string path() const { return collection_.string(); }
  // A document by id; a bad id makes a reference whose operations report the refusal.
  DocumentReference document(std::string_view documentID) const;
  // A document with a new random id.
  DocumentReference document() const;
  // Writes `data` under a new id and returns its reference.
  DocumentReference addDocument(DocumentData data, WriteCompletion completion = {}) const;

 private:
  friend class DocumentDatabase;
  friend class DocumentReference;
  using Query::Query;
};

// The cloud document database: one API over the embedded SQLite engine and the PostgreSQL
// engine. Access rules are checked for every read, write and listener: here, under the API, on
// the embedded engine; for apps of the shared engine by PostgreSQL's checked functions, which
// they reach through the document service (see setUpDocumentServer()).
class DocumentDatabase : public std::enable_shared_from_this<DocumentDatabase> {
 public:
  struct Options {
    // The path of an SQLite file; for an app, the document service's "http(s)://…" URL; for
    // the owner, a "postgresql://…" or "postgres://…" connection URI of the shared engine.
    std::string location;
    std::shared_ptr<Auth> auth;                // whose uid the rules see
    std::shared_ptr<const AccessRules> rules;  // required unless `owner`
    // The catalog's owner (seeding tools): rules do not apply.
    bool owner = false;
  };

  // Throws DocumentDatabaseError (unavailable) when the engine cannot be opened.
  static std::shared_ptr<DocumentDatabase> open(Options options);
  // The database the backend bootstrap opened; nullptr before it ran.
  static std::shared_ptr<DocumentDatabase> shared();
  static void setShared(std::shared_ptr<DocumentDatabase> db);
  // Whether `location` names the shared engine: PostgreSQL or the document service before it.
  static bool isServerLocation(std::string_view location);
  // Whether `location` names the document service (http:// or https://).
  static bool isServiceLocation(std::string_view location);
  // Who issues the users of `location` (Auth::setIssuer): the server without the connection's
  // user and password, or the service's URL; "" for the embedded engine, whose users are made
  // on the machine.
  static std::string userIssuer(const std::string& location);

  ~DocumentDatabase();

  // A collection by slash-separated path; a bad path makes a reference that reports it.
  CollectionReference collection(std::string_view path);
  DocumentReference document(std::string_view path);

  // Operations under `pathPrefix` (a collection or document path) fail with `code` until
  // clearInjectedFailures().
  void injectFailure(std::string pathPrefix, DocumentErrorCode code);
  void clearInjectedFailures();

  // "sqlite" or "postgresql".
  const std::string& engineName() const { return engine_; }

  struct Passkey {
   private:
    Passkey() = default;
    friend class DocumentDatabase;
  };
  DocumentDatabase(Passkey, Options options, std::unique_ptr<DocumentBackend> backend,
                   std::string engine);

 private:
  friend class Query;
  friend class DocumentReference;
  friend class CollectionReference;
  friend class ListenerRegistration;
  friend class RealtimeDatabase;

  std::optional<DocumentData> readChecked(const DocumentPath& path);
  void write(const DocumentPath& path, const std::optional<DocumentData>& data, bool merge,
             bool createOnly = false);
  std::vector<DocumentSnapshot> run(const Query& query);
  void checkInjected(const DocumentPath& path);
  std::optional<std::string> uid() const;
  // Whether the access rules are checked here: not for the owner, nor where the engine does.
  bool checksRules() const;
  bool isAdmin(const std::optional<std::string>& uid);
  // Refreshes the listeners `place` concerns: a document, a collection, "" (the realtime
  // tree) or "*" (anything).
  void changed(const std::string& place);
  void refresh(const std::shared_ptr<ListenerRegistration::State>& state);
  // With `document`, the listener reads that one document of the query's collection.
  std::shared_ptr<ListenerRegistration> listen(const Query& query, QueryListener listener,
                                               std::optional<DocumentPath> document = {});
  void forget(const ListenerRegistration::State* state);
  bool allowsRealtime(AccessOperation operation, const std::vector<std::string>& segments);

  Options options_;
  std::unique_ptr<DocumentBackend> backend_;
  std::string engine_;
  std::mutex mutex_;
  std::map<std::string, DocumentErrorCode> failures_;
  std::vector<std::weak_ptr<ListenerRegistration::State>> listeners_;
  std::weak_ptr<RealtimeDatabase> realtime_;
};

}  // namespace svc
