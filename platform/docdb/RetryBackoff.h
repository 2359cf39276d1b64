#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/docdb/DocumentDatabaseError.h"

namespace svc {

// How a listener or an observer rides out a busy or lost server: after a transient failure it
// stays, and reads again after a wait (the first kFirstRetry, each twice the last, at most
// kLastRetry) or at the next change notice, whichever comes first. Main queue only.
class RetryBackoff {
 public:
  // After a failed read of `what`: whether the failure is transient (a busy or lost server, a
  // rate limit: unavailable, resourceExhausted), and then `retry` is queued
  // on the main queue after the next wait, unless one waits already. It runs only while `owner`
  // (which holds this) lives.
  bool retryAfter(const DocumentDatabaseError& error, const std::string& what,
                  std::weak_ptr<void> owner, std::function<void()> retry);
  // After a successful read: the next failure waits kFirstRetry again.
  void succeeded() { delay_ = 0; }

 private:
  static constexpr double kFirstRetry = 0.25;
  static constexpr double kLastRetry = 8.0;

  double delay_ = 0;  // the last wait, 0 after a success
  bool queued_ = false;
};

}  // namespace svc
