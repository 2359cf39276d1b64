#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/foundation/JSON.h"

namespace svc {

class DocumentDatabase;
class RealtimeDatabase;

// Keeps a value observer alive; remove() or the last owner's release stops it.
class RealtimeObserver {
 public:
  ~RealtimeObserver();
  void remove();

  struct State;
  explicit RealtimeObserver(std::shared_ptr<State> state) : state_(std::move(state)) {}
  RealtimeObserver(const RealtimeObserver&) = delete;
  RealtimeObserver& operator=(const RealtimeObserver&) = delete;

 private:
  std::shared_ptr<State> state_;
};

// One node of the realtime database's JSON tree.
class DatabaseReference {
 public:
  using ValueObserver = std::function<void(const fnd::Json* value, const DocumentDatabaseError* error)>;

  // A node under this one ("a/b" goes two levels down). Keys may not be empty or hold
  // ".", "#", "$", "[" or "]"; a bad key makes a reference whose operations report it.
  [[nodiscard]] DatabaseReference child(std::string_view path) const;
  std::string path() const;

  // Replaces the node's value; null removes it. The completion runs on the main queue.
  void setValue(fnd::Json value, std::function<void(const ErrorOrNone&)> completion = {}) const;
  // Calls `observer` on the main queue with the node's value (null when absent) now and after
  // every change, until it is removed or a read fails for good (then once with the error); a
  // busy or lost server is read again after a wait or at the next change.
  [[nodiscard]] std::shared_ptr<RealtimeObserver> observeValue(ValueObserver observer) const;

 private:
  friend class RealtimeDatabase;
  DatabaseReference(std::shared_ptr<RealtimeDatabase> db, std::vector<std::string> segments,
                    std::optional<DocumentDatabaseError> invalid)
      : db_(std::move(db)), segments_(std::move(segments)), invalid_(std::move(invalid)) {}

  std::shared_ptr<RealtimeDatabase> db_;
  std::vector<std::string> segments_;
  std::optional<DocumentDatabaseError> invalid_;
};

// The realtime database: a JSON tree kept by the document database's engine, under the same
// access rules (their "realtime" section) and the same signed-in user.
class RealtimeDatabase : public std::enable_shared_from_this<RealtimeDatabase> {
 public:
  static std::shared_ptr<RealtimeDatabase> make(std::shared_ptr<DocumentDatabase> documents);
  static std::shared_ptr<RealtimeDatabase> shared();
  static void setShared(std::shared_ptr<RealtimeDatabase> db);

  DatabaseReference reference();

  explicit RealtimeDatabase(std::shared_ptr<DocumentDatabase> documents);  // use make()

 private:
  friend class DatabaseReference;
  friend class RealtimeObserver;
  friend class DocumentDatabase;

  fnd::Json read(const std::vector<std::string>& segments);
  void write(const std::vector<std::string>& segments, const fnd::Json& value);
  void changed();
  void refresh(const std::shared_ptr<RealtimeObserver::State>& state);

  std::shared_ptr<DocumentDatabase> documents_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<RealtimeObserver::State>> observers_;
};

}  // namespace svc
