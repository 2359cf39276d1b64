/*
 * Serves one JSON tree whose nodes are read, replaced and observed by key path. A
 * DatabaseReference gathers keys and a possible key error; its operations go to RealtimeDatabase,
 * which checks access and then turns to the document database's backend. A successful write calls
 * changed(), which queues a refresh() on the main queue for live observers that have none waiting,
 * and refresh() reads the node and reports it if it differs from the last report. The list of
 * observers holds weak pointers, so the handle given to the caller decides how long an observer
 * lives.
 */
#include "platform/docdb/RealtimeDatabase.h"

#include <atomic>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/RetryBackoff.h"
#include "platform/foundation/DispatchQueue.h"

namespace svc {

struct RealtimeObserver::State {
  std::weak_ptr<RealtimeDatabase> db;
  std::vector<std::string> segments;
  DatabaseReference::ValueObserver observer;
  // Empty until the first report, which differs from holding null, so an absent node is still
  // reported once.
  std::optional<fnd::Json> last;  // main queue only
  // True while a refresh is queued, so several changes before it runs cost one read.
  std::atomic<bool> pending{false};
  std::atomic<bool> active{true};
  RetryBackoff retry;  // main queue only
};

namespace {

std::mutex sharedMutex;
std::shared_ptr<RealtimeDatabase> sharedDatabase;

void checkKey(std::string_view key) {
  if (key.empty() || key.find_first_of(".#$[]") != std::string_view::npos)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "invalid realtime key \"" + std::string(key) + "\"");
}

fnd::Json parseTree(const std::optional<std::string>& text) {
  // No stored text counts as an empty tree, given as null.
  if (!text) return nullptr;
  try {
    return fnd::parseJSON(*text);
  } catch (const fnd::JSONError& e) {
    throw DocumentDatabaseError(DocumentErrorCode::dataLoss,
                                std::string("realtime tree is malformed and was kept: ") + e.what());
  }
}

// A node's path: "/" and its keys, "/" for the root.
std::string pathOf(const std::vector<std::string>& segments) {
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  return out.empty() ? "/" : out;
}

// Removes empty objects left behind by a removal, as the tree keeps no empty nodes.
void prune(fnd::Json& node) {
  if (!node.is_object()) return;
  for (auto it = node.begin(); it != node.end();) {
    // Children go first, so a chain collapses in one pass: {"a":{"b":null}} loses b, then a as an
    // empty object. Arrays are not entered.
    prune(*it);
    it = (it->is_null() || (it->is_object() && it->empty())) ? node.erase(it) : std::next(it);
  }
}

}  // namespace

RealtimeObserver::~RealtimeObserver() { remove(); }

// Only lowers the flag: refresh() checks it before reading, and the next changed() drops the entry
// from observers_.
void RealtimeObserver::remove() { state_->active = false; }

DatabaseReference DatabaseReference::child(std::string_view path) const {
  auto segments = segments_;
  auto invalid = invalid_;
  size_t start = 0;
  // The test is <= so that a trailing slash yields one more, empty key and is refused: "a/" has
  // size 2, and start is 2 after its slash. The first bad key ends the walk.
  while (!invalid && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const auto key = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    try {
      checkKey(key);
      segments.emplace_back(key);
    } catch (const DocumentDatabaseError& e) {
      invalid = e;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return DatabaseReference(db_, std::move(segments), std::move(invalid));
}

std::string DatabaseReference::path() const { return pathOf(segments_); }

// Writes on the calling thread; only the completion is queued. A reference made from a bad key
// skips the write and passes its stored error on.
void DatabaseReference::setValue(fnd::Json value,
                                 std::function<void(const ErrorOrNone&)> completion) const {
  ErrorOrNone error = invalid_;
  if (!error) {
    try {
      db_->write(segments_, value);
    } catch (const DocumentDatabaseError& e) {
      error = e;
    } catch (const fnd::Error& e) {
      error = DocumentDatabaseError(DocumentErrorCode::internal, e.what());
    }
  }
  // Comes after the write has succeeded, so refreshed observers read the new tree.
  if (!error) db_->changed();
  if (completion)
    fnd::DispatchQueue::main()->async([completion = std::move(completion), error] { completion(error); });
}

std::shared_ptr<RealtimeObserver> DatabaseReference::observeValue(ValueObserver observer) const {
  auto state = std::make_shared<RealtimeObserver::State>();
  state->db = db_;
  state->segments = segments_;
  state->observer = std::move(observer);
  // Set before the state is registered: the first read is queued below, so a changed() that comes
  // earlier must not queue a second one.
  state->pending = true;
  auto invalid = invalid_;
  if (!invalid) {
    // Registered before the first read is queued, so no change after that read is missed. A bad
    // reference is not registered and just gets its error.
    std::lock_guard lock(db_->mutex_);
    db_->observers_.push_back(state);
  }
  fnd::DispatchQueue::main()->async([weak = std::weak_ptr(state), db = db_, invalid] {
    auto s = weak.lock();
    if (!s || !s->active) return;
    if (invalid) {
      s->active = false;
      s->observer(nullptr, &*invalid);
      return;
    }
    db->refresh(s);
  });
  return std::make_shared<RealtimeObserver>(state);
}

std::shared_ptr<RealtimeDatabase> RealtimeDatabase::make(std::shared_ptr<DocumentDatabase> documents) {
  // The link is made here and not in the constructor, where no shared_ptr to the new object exists
  // yet.
  auto db = std::make_shared<RealtimeDatabase>(documents);
  std::lock_guard lock(documents->mutex_);
  documents->realtime_ = db;
  return db;
}

RealtimeDatabase::RealtimeDatabase(std::shared_ptr<DocumentDatabase> documents)
    : documents_(std::move(documents)) {}

// Null until setShared() has been given a database.
std::shared_ptr<RealtimeDatabase> RealtimeDatabase::shared() {
  std::lock_guard lock(sharedMutex);
  return sharedDatabase;
}

void RealtimeDatabase::setShared(std::shared_ptr<RealtimeDatabase> db) {
  std::lock_guard lock(sharedMutex);
  sharedDatabase = std::move(db);
}

DatabaseReference RealtimeDatabase::reference() {
  return DatabaseReference(shared_from_this(), {}, std::nullopt);
}

fnd::Json RealtimeDatabase::read(const std::vector<std::string>& segments) {
  if (!documents_->allowsRealtime(AccessOperation::get, segments))
    throw DocumentDatabaseError(DocumentErrorCode::permissionDenied,
                                "Missing or insufficient permissions to read the realtime path");
  fnd::Json node = parseTree(documents_->backend_->readTree(segments));
  // The walk starts at the root although the backend was given the path. For a/b in {"a":5} it
  // reaches 5, which is no object, so the result is null and not an error.
  for (const auto& key : segments) {
    if (!node.is_object() || !node.contains(key)) return nullptr;
    // Copied out first, as the child is part of the value being overwritten.
    node = fnd::Json(node[key]);
  }
  return node;
}

void RealtimeDatabase::write(const std::vector<std::string>& segments, const fnd::Json& value) {
  if (!documents_->allowsRealtime(AccessOperation::update, segments))
    throw DocumentDatabaseError(DocumentErrorCode::permissionDenied,
                                "Missing or insufficient permissions to write the realtime path");
  // A backend that checks access itself takes the path and the value, so the merge and the pruning
  // below are skipped.
  if (documents_->backend_->checksAccess())
    return documents_->backend_->writeTreeChecked(segments, fnd::serializeJSON(value));
  documents_->backend_->updateTree([&](const std::optional<std::string>& text) {
    fnd::Json tree = parseTree(text);
    if (segments.empty()) {
      tree = value;
    } else {
      fnd::Json* node = &tree;
      for (size_t i = 0; i + 1 < segments.size(); ++i) {
        // A scalar in the way gives place to an object: writing 1 to a/b in {"a":5} gives
        // {"a":{"b":1}}.
        if (!node->is_object()) *node = fnd::Json::object();
        node = &(*node)[segments[i]];
      }
      if (!node->is_object()) *node = fnd::Json::object();
      (*node)[segments.back()] = value;
    }
    // Turns a written null into a removal, along with the parents it leaves empty.
    prune(tree);
    return fnd::serializeJSON(tree);
  });
}

void RealtimeDatabase::changed() {
  std::vector<std::shared_ptr<RealtimeObserver::State>> due;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [](const auto& w) {
      auto s = w.lock();
      return !s || !s->active;
    });
    // exchange() claims the refresh and tells whether one was queued already. The queuing itself
    // waits until the lock is released.
    for (const auto& w : observers_)
      if (auto s = w.lock(); s && !s->pending.exchange(true)) due.push_back(std::move(s));
  }
  for (auto& s : due)
    fnd::DispatchQueue::main()->async([weak = std::weak_ptr(s), self = weak_from_this()] {
      auto state = weak.lock();
      auto db = self.lock();
      if (state && db) db->refresh(state);
    });
}

void RealtimeDatabase::refresh(const std::shared_ptr<RealtimeObserver::State>& state) {
  // Cleared before the read, so a change that lands during the read queues another refresh and is
  // not lost.
  state->pending = false;
  if (!state->active) return;
  fnd::Json value;
  try {
    value = read(state->segments);
  } catch (const DocumentDatabaseError& e) {
    // The observer stays after a transient failure: a notice or the retry reads again.
    if (state->retry.retryAfter(e, "observer of \"" + pathOf(state->segments) + "\"", state,
                                [weak = std::weak_ptr(state), self = weak_from_this()] {
                                  // If a refresh is queued already, that one does the read and
                                  // this retry steps aside.
                                  auto s = weak.lock();
                                  auto db = self.lock();
                                  if (s && db && !s->pending.exchange(true)) db->refresh(s);
                                }))
      return;
    // A lasting failure ends the observer: it is told once, and the flag keeps later refreshes
    // out.
    state->active = false;
    state->observer(nullptr, &e);
    return;
  }
  state->retry.succeeded();
  // Changes elsewhere in the tree wake this observer too, so an equal value is not reported again.
  if (state->last && *state->last == value) return;
  state->last = value;
  state->observer(&value, nullptr);
}

}  // namespace svc
