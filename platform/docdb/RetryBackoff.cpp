/*
 * Decides whether a failed read is worth repeating and queues the repeat on the main queue with a
 * growing wait.
 */
#include "platform/docdb/RetryBackoff.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"

namespace svc {
namespace {

// Failures a later try may not meet.
bool isTransient(DocumentErrorCode code) {
  return code == DocumentErrorCode::unavailable || code == DocumentErrorCode::resourceExhausted;
}

}  // namespace

bool RetryBackoff::retryAfter(const DocumentDatabaseError& error, const std::string& what,
                              std::weak_ptr<void> owner, std::function<void()> retry) {
  if (!isTransient(error.errorCode())) return false;
  if (queued_) return true;
  // Failures in a row wait 0.25, 0.5, 1, 2, 4 and then 8 s each time.
  delay_ = delay_ > 0 ? std::min(delay_ * 2, kLastRetry) : kFirstRetry;
  queued_ = true;
  static const fnd::Logger log("com.mirvok", "DocumentDatabase");
  log.info(what + " retries in " + std::to_string(delay_) + " s: " + error.what());
  fnd::DispatchQueue::main()->asyncAfter(
      delay_, [this, owner = std::move(owner), retry = std::move(retry)] {
        // The owner holds this object, so no member is touched until the lock succeeds.
        const auto alive = owner.lock();
        if (!alive) return;
        // Cleared first, so a failure inside retry() can queue the next wait.
        queued_ = false;
        retry();
      });
  return true;
}

}  // namespace svc
