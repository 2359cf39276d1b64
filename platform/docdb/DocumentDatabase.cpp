/*
 * Runs reads, queries, writes and listeners of a document database over an exchangeable backend.
 * References and queries carry a path and perhaps an error found while building it; their methods
 * work on the calling thread inside attempt and hand the outcome to a completion on the main
 * queue. Access rules are evaluated here unless the caller is the owner or the backend checks
 * access itself. A successful write calls changed, which queues a refresh for the listeners
 * concerned; refresh reads again, compares with the last delivery and calls the listener. The
 * mutex guards the listener list and the injected failures, and is not held while listeners run.
 */
#include "platform/docdb/DocumentDatabase.h"

#include <algorithm>
#include <atomic>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentCodec.h"
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/docdb/RetryBackoff.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"

namespace svc {

// Shared by a registration, which owns it, and the database's listener list, which holds it
// weakly. Dropping the last registration therefore ends the listening even if nobody calls remove.
struct ListenerRegistration::State {
  explicit State(Query q) : query(std::move(q)) {}
  // Weak, so a registration that is still held does not keep the database alive.
  std::weak_ptr<DocumentDatabase> db;
  Query query;
  QueryListener listener;
  std::optional<DocumentPath> document;  // a document listener's document
  std::vector<DocumentSnapshot> last;  // main queue only
  bool delivered = false;              // main queue only
  // True while a refresh is queued. Further changes then queue nothing, so a burst of writes costs
  // one read.
  std::atomic<bool> pending{false};
  // Goes from true to false once and never back; refresh checks it before reading, so a refresh
  // still queued at removal does nothing.
  std::atomic<bool> active{true};
  RetryBackoff retry;  // main queue only
};

namespace {

const fnd::Logger& dbLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentDatabase");
  return logger;
}

std::mutex sharedMutex;
std::shared_ptr<DocumentDatabase> sharedDatabase;

// Runs `body`; any failure comes back as the database's error.
template <class F>
ErrorOrNone attempt(F&& body) {
  // A DocumentDatabaseError keeps its code, any other exception becomes `internal`. bad_alloc must
  // be caught before std::exception, its base class, or its own message would be lost.
  try {
    body();
    return std::nullopt;
  } catch (const DocumentDatabaseError& e) {
    return e;
  } catch (const fnd::Error& e) {
    return DocumentDatabaseError(DocumentErrorCode::internal, e.what());
  } catch (const std::bad_alloc&) {
    return DocumentDatabaseError(DocumentErrorCode::internal, "out of memory");
  } catch (const std::exception& e) {
    return DocumentDatabaseError(DocumentErrorCode::internal, e.what());
  } catch (...) {
    return DocumentDatabaseError(DocumentErrorCode::internal, "unknown failure");
  }
}

template <class F>
void onMain(F&& f) {
  fnd::DispatchQueue::main()->async(std::forward<F>(f));
}

// Walks a dotted path one map at a time: "address.city" finds the map under "address", then "city"
// in it. Dots always split, so a key that itself holds a dot is not found. The pointer returned
// leads into `data` and lives no longer than it.
const FieldValue* lookupField(const DocumentData& data, std::string_view field) {
  const DocumentData* map = &data;
  while (true) {
    const auto dot = field.find('.');
    const auto it = map->find(std::string(field.substr(0, dot)));
    if (it == map->end()) return nullptr;
    if (dot == std::string_view::npos) return &it->second;
    map = it->second.as<FieldValue::Map>();
    // A path that goes on below a string, number or array counts as a missing field, not as an
    // error.
    if (!map) return nullptr;
    field.remove_prefix(dot + 1);
  }
}

bool matches(const DocumentData& data, const Query::Filter& filter) {
  const FieldValue* value = lookupField(data, filter.field);
  // A missing field matches no filter, whereas a field holding null can match a comparison with
  // null.
  if (!value) return false;
  switch (filter.op) {
    case Query::Operator::isEqualTo:
      // The class check keeps types apart: without it "x" would pass a filter for more than 3,
      // because strings rank above numbers. Integers and doubles share a class, so 3 equals 3.0.
      return sameTypeClass(*value, filter.value) && compareValues(*value, filter.value) == 0;
    case Query::Operator::isLessThan:
      return sameTypeClass(*value, filter.value) && compareValues(*value, filter.value) < 0;
    case Query::Operator::isGreaterThan:
      return sameTypeClass(*value, filter.value) && compareValues(*value, filter.value) > 0;
  }
  return false;
}

// The changes are meant to be applied one after another, so each index refers to the list as the
// earlier changes left it. From [A, B, C] to [B, D, C]: A is removed at 0, leaving [B, C]; B is
// unchanged; D is added at 1; C is unchanged.
std::vector<DocumentChange> diff(const std::vector<DocumentSnapshot>& before,
                                 const std::vector<DocumentSnapshot>& after) {
  std::vector<DocumentChange> changes;
  // A model of the list a listener would hold while applying the changes. Its pointers lead into
  // `before` and `after`, which outlive it.
  std::vector<const DocumentSnapshot*> working;
  for (const auto& d : before) working.push_back(&d);
  const auto indexIn = [](const std::vector<const DocumentSnapshot*>& list, const std::string& path) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->path() == path) return static_cast<std::int64_t>(i);
    return std::int64_t{-1};
  };
  // Removals come first, each at its place in the shrinking list: emptying [A, B] reports index 0
  // twice.
  for (const auto& old : before) {
    const bool kept = std::any_of(after.begin(), after.end(),
                                  [&](const auto& d) { return d.path() == old.path(); });
    if (kept) continue;
    const auto at = indexIn(working, old.path());
    changes.push_back({DocumentChangeType::removed, old, at, -1});
    working.erase(working.begin() + at);
  }
  // Before step i, the first i entries of `working` already match those of `after`, so inserting
  // at i stays within bounds.
  for (size_t i = 0; i < after.size(); ++i) {
    const auto& doc = after[i];
    const auto at = indexIn(working, doc.path());
    if (at < 0) {
      changes.push_back({DocumentChangeType::added, doc, -1, static_cast<std::int64_t>(i)});
      working.insert(working.begin() + static_cast<std::ptrdiff_t>(i), &doc);
      continue;
    }
    // Has to be compared before the erase and insert below put the new snapshot in place of the
    // old one. A document that merely shifts position yields no change of its own.
    const bool modified = !(*working[static_cast<size_t>(at)] == doc);
    working.erase(working.begin() + at);
    working.insert(working.begin() + static_cast<std::ptrdiff_t>(i), &doc);
    if (modified)
      changes.push_back({DocumentChangeType::modified, doc, at, static_cast<std::int64_t>(i)});
  }
  return changes;
}

// A checked path of the wanted kind, or a placeholder of that kind and the refusal.
std::pair<DocumentPath, ErrorOrNone> parsePath(std::string_view path, bool document) {
  DocumentPath parsed;
  auto error = attempt([&] {
    parsed = DocumentPath::parse(path);
    if (parsed.isDocument() != document)
      throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                  "\"" + std::string(path) + "\" is not a " +
                                      (document ? "document" : "collection") + " path");
  });
  // Also replaces a path that parsed well but was of the other kind, so a reference gets a path of
  // the kind it expects even when it carries an error.
  if (error) parsed = DocumentPath::parse(document ? "invalid/invalid" : "invalid");
  return {std::move(parsed), std::move(error)};
}

// The document whose existence makes `uid` an admin; none for no uid or one that is no id.
std::optional<std::string> adminEntry(const std::optional<std::string>& uid) {
  // The uid becomes a path segment, so it must pass checkDocumentID first; one that fails has no
  // entry and is treated as no admin.
  if (!uid) return std::nullopt;
  try {
    checkDocumentID(*uid);
  } catch (const DocumentDatabaseError&) {
    return std::nullopt;
  }
  return "admins/" + *uid;
}

}  // namespace

// --- Snapshots and references ---

const FieldValue* DocumentSnapshot::get(std::string_view field) const {
  // Null both for a document that does not exist and for one without the field.
  return data_ ? lookupField(*data_, field) : nullptr;
}

ListenerRegistration::~ListenerRegistration() { remove(); }

void ListenerRegistration::remove() {
  // exchange lets one call through, so calling remove and then destroying the registration does
  // the work once.
  if (!state_->active.exchange(false)) return;
  if (auto db = state_->db.lock()) db->forget(state_.get());
}

// Works on a copy, so a query can serve as the base of several others. Filters add up: run keeps a
// document only when it meets every one of them.
Query Query::whereField(std::string field, Operator op, FieldValue value) const {
  Query q = *this;
  q.filters_.push_back({std::move(field), op, std::move(value)});
  return q;
}

Query Query::order(std::string field, bool descending) const {
  Query q = *this;
  q.orders_.push_back({std::move(field), descending});
  return q;
}

// Replaces an earlier limit. A negative count is accepted here and refused when the query runs.
Query Query::limit(std::int64_t count) const {
  Query q = *this;
  q.limit_ = count;
  return q;
}

// The read happens before this returns, even without a completion; only the callback is deferred.
// `result` is set as the last step, so a failure leaves it empty and the completion gets one or
// the other.
void Query::getDocuments(QueryCompletion completion) const {
  std::optional<QuerySnapshot> result;
  ErrorOrNone error = invalid_;
  if (!error) error = attempt([&] {
    QuerySnapshot snapshot;
    snapshot.documents = db_->run(*this);
    for (size_t i = 0; i < snapshot.documents.size(); ++i)
      snapshot.documentChanges.push_back(
          {DocumentChangeType::added, snapshot.documents[i], -1, static_cast<std::int64_t>(i)});
    result = std::move(snapshot);
  });
  if (completion) onMain([completion, result, error] { completion(result, error); });
}

void Query::count(CountCompletion completion) const {
  std::optional<std::int64_t> result;
  ErrorOrNone error = invalid_;
  // Runs the complete query, so filters, limit and permissions apply to the count as they do to
  // the documents.
  if (!error) error = attempt([&] { result = static_cast<std::int64_t>(db_->run(*this).size()); });
  if (completion) onMain([completion, result, error] { completion(result, error); });
}

std::shared_ptr<ListenerRegistration> Query::addSnapshotListener(QueryListener listener) const {
  return db_->listen(*this, std::move(listener));
}

std::shared_ptr<ListenerRegistration> DocumentReference::addSnapshotListener(
    DocumentListener listener) const {
  // The parent collection lets changed find this listener by collection, while path_ makes refresh
  // read the one document. An error in the reference travels along and is reported by the first
  // refresh.
  Query parent(db_, path_.parent(), invalid_);
  return db_->listen(
      parent,
      [listener = std::move(listener)](const QuerySnapshot* snapshot,
                                       const DocumentDatabaseError* error) {
        // The missing document is no error here: refresh hands over one snapshot for it, without
        // data.
        if (!snapshot || snapshot->documents.empty()) return listener(nullptr, error);
        listener(&snapshot->documents.front(), nullptr);
      },
      path_);
}

CollectionReference DocumentReference::collection(std::string_view collectionID) const {
  ErrorOrNone error = invalid_;
  DocumentPath path = path_;
  // When appending fails, the path stays that of the document; CollectionReference::document
  // allows for this.
  if (!error) error = attempt([&] { path = path_.appending(collectionID); });
  return CollectionReference(db_, std::move(path), std::move(error));
}

void DocumentReference::getDocument(DocumentCompletion completion) const {
  std::optional<DocumentSnapshot> result;
  ErrorOrNone error = invalid_;
  // An absent document yields a snapshot without data, not an error.
  if (!error) error = attempt([&] { result.emplace(path_, db_->readChecked(path_)); });
  if (completion) onMain([completion, result, error] { completion(result, error); });
}

void DocumentReference::setData(DocumentData data, bool merge, WriteCompletion completion) const {
  ErrorOrNone error = invalid_;
  if (!error) error = attempt([&] { db_->write(path_, data, merge); });
  // Announced only after a successful write and before the completion is queued, so refreshes
  // started by this write are queued ahead of the completion.
  if (!error) db_->changed(path_.string());
  if (completion) onMain([completion, error] { completion(error); });
}

void DocumentReference::createDocument(DocumentData data, WriteCompletion completion) const {
  ErrorOrNone error = invalid_;
  // The last argument makes the write fail with alreadyExists when the document is there, instead
  // of replacing it.
  if (!error) error = attempt([&] { db_->write(path_, data, false, true); });
  if (!error) db_->changed(path_.string());
  if (completion) onMain([completion, error] { completion(error); });
}

void DocumentReference::deleteDocument(WriteCompletion completion) const {
  ErrorOrNone error = invalid_;
  // No data stands for removal. Where the transaction in write handles it, removing an absent
  // document succeeds and changes nothing.
  if (!error) error = attempt([&] { db_->write(path_, std::nullopt, false); });
  if (!error) db_->changed(path_.string());
  if (completion) onMain([completion, error] { completion(error); });
}

DocumentReference CollectionReference::document(std::string_view documentID) const {
  ErrorOrNone error = invalid_;
  DocumentPath path = collection_;
  if (!error) error = attempt([&] { path = collection_.appending(documentID); });
  // Keeps a failed reference on a document path, which has an even number of segments. An odd
  // count is a collection and gets a placeholder ID; an even one comes from a collection reference
  // that had already failed and stays as it is.
  if (error && path.segments().size() % 2 == 1) path = collection_.appending("invalid");
  return DocumentReference(db_, std::move(path), std::move(error));
}

DocumentReference CollectionReference::document() const { return document(makeAutoID()); }

// The write has been attempted by the time the reference is returned; its failure shows only in
// the completion.
DocumentReference CollectionReference::addDocument(DocumentData data,
                                                   WriteCompletion completion) const {
  auto ref = document();
  ref.setData(std::move(data), false, std::move(completion));
  return ref;
}

// --- The database ---

bool DocumentDatabase::isServerLocation(std::string_view location) {
  // The comparison is case-sensitive, and open treats a location without one of these prefixes as
  // SQLite.
  return location.starts_with("postgresql://") || location.starts_with("postgres://") ||
         isServiceLocation(location);
}

bool DocumentDatabase::isServiceLocation(std::string_view location) {
  return location.starts_with("http://") || location.starts_with("https://");
}

// Names the server that issued a user, without the login, so the name holds no password and stays
// the same when the login changes. Locations that are no server give an empty name.
std::string DocumentDatabase::userIssuer(const std::string& location) {
  if (!isServerLocation(location)) return "";
  std::string_view named = location;
  // Trailing slashes are dropped so that one service written with and without them counts as the
  // same issuer.
  if (isServiceLocation(named))
    while (named.ends_with('/')) named.remove_suffix(1);
  const auto scheme = named.find("://") + 3;
  const auto at = named.find('@', scheme);
  const auto slash = named.find('/', scheme);
  // Only an @ before the first slash ends a login. After the scheme, name:pw@host/db becomes
  // host/db, while host/a@b is kept whole.
  if (at == std::string::npos || (slash != std::string::npos && at > slash))
    return std::string(named);
  return std::string(named.substr(0, scheme)).append(named.substr(at + 1));
}

// Pairs engine and role: SQLite takes either, PostgreSQL itself only the owner, the document
// service only callers who are not the owner. A caller who is not the owner must bring rules, so
// later code can use options_.rules without a null check.
std::shared_ptr<DocumentDatabase> DocumentDatabase::open(Options options) {
  if (!options.owner && !options.rules)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "open document database: no access rules");
  const bool server = isServerLocation(options.location);
  const bool service = isServiceLocation(options.location);
  // Apps never hold a database login; the trusted tools need the tables themselves.
  if (server && !service && !options.owner)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "open document database: apps reach the shared engine through "
                                "the document service: set MIRVOK_DOCDB to its http(s):// URL");
  if (service && options.owner)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "open document database: the owner's tools connect to "
                                "PostgreSQL itself (postgresql://…), not to the document service");
  // `service` is tested first, because `server` is true for service locations as well.
  auto backend = service  ? makeServiceDocumentBackend(options.location)
                 : server ? makePostgresDocumentBackend(options.location)
                          : makeSQLiteDocumentBackend(options.location);
  if (backend->checksAccess() && options.auth) {
    // The server issues users and checks the caller's secret on every call.
    backend->setCaller(
        [auth = std::weak_ptr<Auth>(options.auth)]() -> std::optional<DocumentBackend::Caller> {
          // Looked up on each call, so a change of user takes effect without reopening. The weak
          // pointer keeps the backend from prolonging the life of Auth.
          const auto self = auth.lock();
          const auto user = self ? self->currentUser() : std::nullopt;
          if (!user) return std::nullopt;
          return DocumentBackend::Caller{user->uid, user->secret};
        });
  }
  // Moves `options` and `backend` away, so the code below must go through db. The engine is named
  // "postgresql" for the document service too.
  auto db = std::make_shared<DocumentDatabase>(Passkey(), std::move(options), std::move(backend),
                                               server ? "postgresql" : "sqlite");
  // Can be done only now, since the callback needs a weak pointer to the finished database.
  // Holding it weakly also avoids a cycle, as the database's options hold Auth.
  if (db->backend_->checksAccess() && db->options_.auth)
    db->options_.auth->setIssuer(userIssuer(db->options_.location),
                                 [weak = std::weak_ptr<DocumentDatabase>(db)] {
                                   const auto self = weak.lock();
                                   if (!self)
                                     throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                                                 "the document server is closed");
                                   const auto issued = self->backend_->signUp();
                                   return Auth::User{issued.uid, true, issued.secret};
                                 });
  // Changes from other connections arrive on the backend's thread; listeners refresh on main.
  db->backend_->setChangeHandler([weak = std::weak_ptr<DocumentDatabase>(db)](const auto& c) {
    // The change is captured by value because the block runs after the handler has returned.
    onMain([weak, c] {
      if (auto self = weak.lock()) self->changed(c);
    });
  });
  return db;
}

DocumentDatabase::DocumentDatabase(Passkey, Options options,
                                   std::unique_ptr<DocumentBackend> backend, std::string engine)
    : options_(std::move(options)), backend_(std::move(backend)), engine_(std::move(engine)) {}

DocumentDatabase::~DocumentDatabase() {
  // The change handler may be running on the backend's thread; the backend stops it first.
  backend_.reset();
}

std::shared_ptr<DocumentDatabase> DocumentDatabase::shared() {
  std::lock_guard lock(sharedMutex);
  return sharedDatabase;
}

void DocumentDatabase::setShared(std::shared_ptr<DocumentDatabase> db) {
  std::lock_guard lock(sharedMutex);
  sharedDatabase = std::move(db);
}

// A bad path does not throw here; the reference carries the error, and its methods report it when
// used.
CollectionReference DocumentDatabase::collection(std::string_view path) {
  auto [parsed, error] = parsePath(path, false);
  return CollectionReference(shared_from_this(), std::move(parsed), std::move(error));
}

DocumentReference DocumentDatabase::document(std::string_view path) {
  auto [parsed, error] = parsePath(path, true);
  return DocumentReference(shared_from_this(), std::move(parsed), std::move(error));
}

// Stays in force until cleared; a second call with the same prefix replaces the code.
void DocumentDatabase::injectFailure(std::string pathPrefix, DocumentErrorCode code) {
  std::lock_guard lock(mutex_);
  failures_[std::move(pathPrefix)] = code;
}

void DocumentDatabase::clearInjectedFailures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

// The added slash limits a prefix to whole segments: "users/a" covers "users/a/notes" but not
// "users/ab".
void DocumentDatabase::checkInjected(const DocumentPath& path) {
  const std::string text = path.string();
  std::lock_guard lock(mutex_);
  for (const auto& [prefix, code] : failures_)
    if (text == prefix || text.starts_with(prefix + "/"))
      throw DocumentDatabaseError(code, "injected failure at \"" + text + "\"");
}

std::optional<std::string> DocumentDatabase::uid() const {
  if (!options_.auth) return std::nullopt;
  const auto user = options_.auth->currentUser();
  if (!user) return std::nullopt;
  return user->uid;
}

// A decoding failure is held back until the rules have decided, so a caller without permission
// gets permissionDenied and does not learn that the document is damaged.
std::optional<DocumentData> DocumentDatabase::readChecked(const DocumentPath& path) {
  checkInjected(path);
  const auto text = backend_->read(path.string());
  std::optional<DocumentData> data;
  std::optional<std::string> malformed;
  if (text) {
    try {
      data = decodeDocumentText(*text);
    } catch (const fnd::JSONError& e) {
      malformed = e.what();
    }
  }
  if (checksRules()) {
    const auto who = uid();
    AccessRules::Request request;
    request.operation = AccessOperation::get;
    request.segments = &path.segments();
    request.uid = who;
    // Passed as a function, so the admins entry is read only if the rules ask for it.
    request.isAdmin = [&] { return isAdmin(who); };
    // Null stands for a document that is absent or could not be decoded.
    request.stored = data ? &*data : nullptr;
    if (!options_.rules->allowsDocument(request))
      throw DocumentDatabaseError(DocumentErrorCode::permissionDenied,
                                  "Missing or insufficient permissions to read \"" +
                                      path.string() + "\"");
  }
  if (malformed)
    throw DocumentDatabaseError(DocumentErrorCode::dataLoss, "document \"" + path.string() +
                                                                 "\" is malformed and was kept: " +
                                                                 *malformed);
  return data;
}

bool DocumentDatabase::checksRules() const { return !options_.owner && !backend_->checksAccess(); }

bool DocumentDatabase::isAdmin(const std::optional<std::string>& who) {
  // Reads the backend directly, not through readChecked, which would evaluate rules and could end
  // up here again. Existence alone counts; the contents are not decoded.
  const auto entry = adminEntry(who);
  return entry && backend_->read(*entry).has_value();
}

// Checks the data and resolves its time markers first. A backend that checks access then gets the
// write as a whole; otherwise reading, rules, merging and storing happen in one transaction. No
// data means removal.
void DocumentDatabase::write(const DocumentPath& path, const std::optional<DocumentData>& data,
                             bool merge, bool createOnly) {
  checkInjected(path);
  std::optional<DocumentData> incoming;
  if (data) {
    checkWrittenDocument(*data, merge);
    // The clock is read once per write, so the markers in one document agree.
    incoming =
        resolveServerTimestamps(*data, Timestamp::fromDate(fnd::Date(fnd::Clock::wallSeconds())));
  }
  const std::string key = path.string();
  if (backend_->checksAccess()) {
    using Mode = DocumentBackend::WriteMode;
    // The order of the tests settles overlaps: removal wins over create, and create over merge.
    const Mode mode =
        !incoming ? Mode::remove : (createOnly ? Mode::create : (merge ? Mode::merge : Mode::set));
    std::optional<std::string> text;
    // Delete markers may stay in the text of a merge, because the backend lays it over the stored
    // document; in other modes they are refused.
    if (incoming) text = encodeWrittenDocument(*incoming, mode == Mode::merge);
    return backend_->writeChecked(key, path.parent().string(), text, mode);
  }
  const auto who = uid();
  // The rules and the merge work on the text read in this transaction, and the result is written
  // in the same one.
  backend_->transact(key, [&](DocumentBackend::Transaction& tx) {
    const auto text = tx.read(key);
    // Tests the raw text, so a document that exists but cannot be decoded blocks a create as well.
    if (createOnly && text)
      throw DocumentDatabaseError(DocumentErrorCode::alreadyExists,
                                  "document \"" + key + "\" already exists");
    std::optional<DocumentData> stored;
    if (text) {
      try {
        stored = decodeDocumentText(*text);
      } catch (const fnd::JSONError& e) {
        // Only the owner may replace or remove a malformed document; it is never merged into.
        if (!options_.owner || (merge && incoming))
          throw DocumentDatabaseError(DocumentErrorCode::dataLoss,
                                      "document \"" + key + "\" is malformed and was kept: " +
                                          e.what());
      }
    }
    std::optional<DocumentData> next;
    // Merging into an absent document starts from an empty one. Without merge, the stored fields
    // are dropped.
    if (incoming)
      next = merge ? mergeDocuments(stored.value_or(DocumentData{}), *incoming) : *incoming;
    if (checksRules()) {
      AccessRules::Request request;
      // Depends on what is there, not on which method was called: setData is judged as a create
      // when nothing is stored and as an update otherwise.
      request.operation = !next ? AccessOperation::remove
                                : (stored ? AccessOperation::update : AccessOperation::create);
      request.segments = &path.segments();
      request.uid = who;
      // Reads the admins entry through the transaction, unlike isAdmin, so the decision rests on
      // the same transaction as the write.
      request.isAdmin = [&] {
        const auto entry = adminEntry(who);
        return entry && tx.read(*entry).has_value();
      };
      request.stored = stored ? &*stored : nullptr;
      // The rules see the document as it would be after the merge, not just the fields sent.
      request.written = next ? &*next : nullptr;
      if (!options_.rules->allowsDocument(request))
        throw DocumentDatabaseError(DocumentErrorCode::permissionDenied,
                                    "Missing or insufficient permissions to write \"" + key + "\"");
    }
    // Checked again because merging can outgrow the limit: 700 KiB stored and 700 KiB of other
    // fields each pass alone but not together. Delete markers are gone by now, so none are
    // allowed.
    if (next)
      tx.write(key, path.parent().string(), encodeWrittenDocument(*next));
    else if (text)
      tx.remove(key);
  });
}

// Reads the complete collection, then filters, sorts and cuts in memory, in that order. The cost
// follows the size of the collection, not the limit.
std::vector<DocumentSnapshot> DocumentDatabase::run(const Query& query) {
  const auto& collection = query.collection_;
  checkInjected(collection);
  if (checksRules()) {
    const auto who = uid();
    AccessRules::Request request;
    // Listing is judged once for the collection; single documents are not put to the rules, so no
    // stored data is given.
    request.operation = AccessOperation::list;
    request.segments = &collection.segments();
    request.uid = who;
    request.isAdmin = [&] { return isAdmin(who); };
    if (!options_.rules->allowsDocument(request))
      throw DocumentDatabaseError(DocumentErrorCode::permissionDenied,
                                  "Missing or insufficient permissions to list \"" +
                                      collection.string() + "\"");
  }
  if (query.limit_ && *query.limit_ < 0)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument, "negative query limit");

  std::vector<DocumentSnapshot> docs;
  for (auto& [id, text] : backend_->readCollection(collection.string())) {
    DocumentData data;
    // One damaged document is logged and left out, so it does not make the whole query fail.
    try {
      data = decodeDocumentText(text);
    } catch (const fnd::JSONError& e) {
      dbLog().error("query of \"" + collection.string() + "\" skips malformed document \"" + id +
                    "\": " + e.what());
      continue;
    }
    if (std::all_of(query.filters_.begin(), query.filters_.end(),
                    [&](const auto& f) { return matches(data, f); }))
      docs.emplace_back(collection.appending(id), std::move(data));
  }

  // Without an explicit order, an inequality filter orders by its field, as the server does.
  auto orders = query.orders_;
  if (orders.empty())
    for (const auto& f : query.filters_)
      if (f.op != Query::Operator::isEqualTo) {
        // The first inequality decides, in ascending order. Filters for equality alone leave
        // `orders` empty, and the documents are then sorted by ID.
        orders.push_back({f.field, false});
        break;
      }
  // Ordering by a field leaves out documents without it.
  for (const auto& o : orders)
    std::erase_if(docs, [&](const DocumentSnapshot& d) { return !d.get(o.field); });
  // Ties on the fields are broken by document ID in the direction of the last order: with a
  // descending score, b comes before a when their scores are equal.
  const bool lastDescending = !orders.empty() && orders.back().descending;
  std::stable_sort(docs.begin(), docs.end(), [&](const auto& a, const auto& b) {
    for (const auto& o : orders) {
      // Both pointers are non-null because documents lacking an ordering field were removed above;
      // one holding null stays and sorts by the null rank.
      const int c = compareValues(*a.get(o.field), *b.get(o.field));
      if (c != 0) return o.descending ? c > 0 : c < 0;
    }
    return lastDescending ? a.documentID() > b.documentID() : a.documentID() < b.documentID();
  });
  // Cut after sorting, so the first documents in order remain. A limit of 0 gives an empty result,
  // and the cast relies on negative limits having been refused.
  if (query.limit_ && docs.size() > static_cast<size_t>(*query.limit_))
    docs.erase(docs.begin() + static_cast<std::ptrdiff_t>(*query.limit_), docs.end());
  return docs;
}

// Returns before the listener is first called; that happens in a refresh on the main queue. The
// caller must keep the registration, since it alone owns the state.
std::shared_ptr<ListenerRegistration> DocumentDatabase::listen(
    const Query& query, QueryListener listener, std::optional<DocumentPath> document) {
  auto state = std::make_shared<ListenerRegistration::State>(query);
  state->document = std::move(document);
  state->db = weak_from_this();
  state->listener = std::move(listener);
  // Set before the state enters the list, so a change arriving before the first refresh does not
  // queue a second one.
  state->pending = true;
  {
    std::lock_guard lock(mutex_);
    // An invalid query is left out of the list, but the refresh below still runs and delivers its
    // error.
    if (!query.invalid_) listeners_.push_back(state);
  }
  // The state is held weakly, so dropping the registration cancels the first refresh; the database
  // is held strongly until that refresh is over.
  onMain([weak = std::weak_ptr(state), this_ = shared_from_this()] {
    if (auto s = weak.lock()) this_->refresh(s);
  });
  return std::make_shared<ListenerRegistration>(state);
}

void DocumentDatabase::forget(const ListenerRegistration::State* state) {
  std::lock_guard lock(mutex_);
  // Sweeps out entries whose registration is gone along with the one asked for.
  std::erase_if(listeners_, [&](const auto& weak) {
    auto s = weak.lock();
    return !s || s.get() == state;
  });
}

bool DocumentDatabase::allowsRealtime(AccessOperation operation,
                                      const std::vector<std::string>& segments) {
  // Only the owner passes without rules; unlike in checksRules, a backend that checks access
  // itself makes no difference here.
  if (options_.owner) return true;
  const auto who = uid();
  AccessRules::Request request;
  request.operation = operation;
  request.segments = &segments;
  request.uid = who;
  request.isAdmin = [&] { return isAdmin(who); };
  return options_.rules->allowsRealtime(request);
}

// Collects the listeners concerned under the lock and queues their refreshes after it is released.
void DocumentDatabase::changed(const std::string& place) {
  std::vector<std::shared_ptr<ListenerRegistration::State>> due;
  std::shared_ptr<RealtimeDatabase> realtime;
  // "*": something changed, where is not known. A document's path (an even count of segments)
  // concerns its collection's queries and its own listeners only.
  const bool everything = place == "*";
  // A document's path has an odd number of slashes: "rooms/r1/messages/m1" has three, so its
  // collection is "rooms/r1/messages", and listeners of "rooms" are not concerned.
  const bool document = std::count(place.begin(), place.end(), '/') % 2 == 1;
  const std::string collection = document ? place.substr(0, place.rfind('/')) : place;
  const auto concerns = [&](const ListenerRegistration::State& s) {
    if (everything) return true;
    if (s.query.collection_.string() != collection) return false;
    // A change to a collection as a whole reaches its queries and the listeners of its single
    // documents; a change to one document skips listeners of its siblings.
    return !document || !s.document || s.document->string() == place;
  };
  {
    std::lock_guard lock(mutex_);
    if (place.empty() || everything) realtime = realtime_.lock();
    std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : listeners_) {
      auto s = weak.lock();
      // The exchange has to stay last: setting `pending` on a listener that then gets no refresh
      // would shut it out of later notices.
      if (s && s->active && concerns(*s) && !s->pending.exchange(true))
        due.push_back(std::move(s));
    }
  }
  // Called with the lock released, so code reached from here can take the mutex itself.
  if (realtime) realtime->changed();
  // Weak pointers let a listener or the database go away while the refresh is waiting.
  for (auto& s : due)
    onMain([weak = std::weak_ptr(s), self = weak_from_this()] {
      auto state = weak.lock();
      auto db = self.lock();
      if (state && db) db->refresh(state);
    });
}

// Reads anew, then delivers the result, keeps the listener for a retry, or ends it with an error.
// It touches `last` and `delivered` without a lock, so it must run on the main queue.
void DocumentDatabase::refresh(const std::shared_ptr<ListenerRegistration::State>& state) {
  // Cleared before the read: a change that arrives during it can then queue another refresh
  // instead of being lost.
  state->pending = false;
  if (!state->active) return;
  if (state->query.invalid_) {
    // Switched off first, so the error is delivered once.
    state->active = false;
    state->listener(nullptr, &*state->query.invalid_);
    return;
  }
  std::vector<DocumentSnapshot> docs;
  if (auto error = attempt([&] {
        // A document listener gets exactly one snapshot, also when the document does not exist, so
        // its disappearance shows as a modification.
        if (state->document) docs = {DocumentSnapshot(*state->document, readChecked(*state->document))};
        else docs = run(state->query);
      })) {
    // The listener stays after a transient failure: a notice or the retry reads again.
    if (state->retry.retryAfter(
            *error, "listener of \"" + state->query.collection_.string() + "\"", state,
            [weak = std::weak_ptr(state), self = weak_from_this()] {
              auto s = weak.lock();
              auto db = self.lock();
              // Does nothing if a change notice has already queued a refresh, which will read the
              // same data.
              if (s && db && !s->pending.exchange(true)) db->refresh(s);
            }))
      return;
    // A refused or failed listen ends the listener, as the server does.
    state->active = false;
    // Takes the listener off the list before its last call, so later changes pass it by.
    forget(state.get());
    state->listener(nullptr, &*error);
    return;
  }
  state->retry.succeeded();
  QuerySnapshot snapshot;
  // Compared with the last delivery, not the last read, so changes missed during failures show up
  // together in the next snapshot.
  snapshot.documentChanges = diff(state->last, docs);
  // The first result is delivered even when the query finds nothing; `delivered` tells that case
  // from a later read without changes, which stays silent.
  if (state->delivered && snapshot.documentChanges.empty()) return;
  state->delivered = true;
  // Copied before the move below empties `docs`, and stored before the listener runs, so the next
  // comparison starts from this result.
  state->last = docs;
  snapshot.documents = std::move(docs);
  state->listener(&snapshot, nullptr);
}

}  // namespace svc
