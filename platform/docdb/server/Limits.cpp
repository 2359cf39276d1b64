/*
 * Decides whether a request, stream or connection may start, and keeps count of what is open.
 * admit() checks the open counts and then the token buckets of the address and the caller, and
 * hands out an Admission that gives its counts back when dropped. That object points to its
 * Limits, which must therefore outlive it. ConnectionShares counts connections separately, and its
 * callers pair each successful open() with one close().
 */
#include "platform/docdb/server/Limits.h"

#include <algorithm>
#include <utility>

namespace svc::server {

Limits::Admission& Limits::Admission::operator=(Admission&& other) noexcept {
  if (this != &other) {
    release();
    // Clearing the source leaves one owner of the counts; otherwise both objects would give them
    // back.
    limits_ = std::exchange(other.limits_, nullptr);
    caller_ = std::move(other.caller_);
    address_ = std::move(other.address_);
    stream_ = other.stream_;
    bodyBytes_ = other.bodyBytes_;
  }
  return *this;
}

void Limits::Admission::release() {
  if (!limits_) return;
  std::lock_guard lock(limits_->mutex_);
  for (auto* map : {&limits_->callers_, &limits_->addresses_}) {
    const auto& key = map == &limits_->callers_ ? caller_ : address_;
    // An entry with something open is not pruned, so the counts taken by admit() are still here.
    // Tokens are not given back.
    if (auto it = map->find(key); it != map->end()) {
      (stream_ ? it->second.streams : it->second.inFlight)--;
      it->second.bodyBytes -= bodyBytes_;
    }
  }
  limits_ = nullptr;
}

bool Limits::take(Entry& e, double rate, double burst, Clock::time_point now) {
  if (e.fresh) {
    e.tokens = burst;
    e.at = now;
    e.fresh = false;
  }
  // At 50 a second and a burst of 100, a bucket with 10 tokens holds 35 after half a second, and
  // 34 once this request is paid for.
  e.tokens = std::min(burst, e.tokens + std::chrono::duration<double>(now - e.at).count() * rate);
  e.at = now;
  if (e.tokens < 1) return false;
  e.tokens -= 1;
  return true;
}

Limits::Verdict Limits::admit(const std::string& caller, const std::string& address, bool stream,
                              long long bodyBytes) {
  const auto now = Clock::now();
  std::lock_guard lock(mutex_);
  // Pruning comes before the two references are taken, since erasing an entry would leave its
  // reference dangling.
  if (callers_.size() + addresses_.size() > pruneAt_) prune(now);
  auto& byAddress = addresses_[address];
  auto& byCaller = callers_[caller];
  if (stream) {
    if (byCaller.streams >= options_.streamsPerUser)
      return {std::nullopt, "too many change streams open for this user (at most " +
                                std::to_string(options_.streamsPerUser) + ")"};
    if (byAddress.streams >= options_.streamsPerAddress)
      return {std::nullopt, "too many change streams open from this address (at most " +
                                std::to_string(options_.streamsPerAddress) + ")"};
  } else {
    if (byCaller.inFlight >= options_.concurrentPerUser)
      return {std::nullopt, "too many requests in flight for this user (at most " +
                                std::to_string(options_.concurrentPerUser) + ")"};
    if (byAddress.inFlight >= options_.heldPerAddress)
      return {std::nullopt, "too many requests waiting from this address (at most " +
                                std::to_string(options_.heldPerAddress) + ")"};
    // One body is let in however large (within a request's bound), so none is refused always.
    if (byAddress.inFlight > 0 && byAddress.bodyBytes + bodyBytes > options_.heldBytesPerAddress)
      return {std::nullopt, "too many bytes of requests waiting from this address (at most " +
                                std::to_string(options_.heldBytesPerAddress) + ")"};
  }
  // Buckets come after the open counts, so a request refused for those costs no token. One refused
  // by the caller's bucket has already spent a token of its address.
  if (!take(byAddress, options_.addressRequestsPerSecond, options_.addressBurst, now))
    return {std::nullopt, "too many requests from this address; try again shortly"};
  if (!take(byCaller, options_.requestsPerSecond, options_.burst, now))
    return {std::nullopt, "too many requests from this user; try again shortly"};
  if (stream) bodyBytes = 0;
  (stream ? byCaller.streams : byCaller.inFlight)++;
  (stream ? byAddress.streams : byAddress.inFlight)++;
  byCaller.bodyBytes += bodyBytes;
  byAddress.bodyBytes += bodyBytes;
  // The temporary Admission dies while mutex_ is still held; moving from it cleared its pointer,
  // so its release() returns before locking again.
  return {Admission(this, caller, address, stream, bodyBytes), {}};
}

// Forgets callers and addresses with nothing open whose buckets have filled again.
void Limits::prune(Clock::time_point now) {
  auto sweep = [&](std::unordered_map<std::string, Entry>& map, double rate, double burst) {
    for (auto it = map.begin(); it != map.end();) {
      const auto& e = it->second;
      // A full bucket equals a fresh one, so forgetting it loses nothing. An empty one at 200 a
      // second with a burst of 400 is full after 2 seconds.
      const bool full =
          e.fresh || e.tokens + std::chrono::duration<double>(now - e.at).count() * rate >= burst;
      if (e.inFlight == 0 && e.streams == 0 && full)
        it = map.erase(it);
      else
        ++it;
    }
  };
  sweep(callers_, options_.requestsPerSecond, options_.burst);
  sweep(addresses_, options_.addressRequestsPerSecond, options_.addressBurst);
  // Doubling spaces the sweeps out: 3000 entries left put the next one past 6000, and 1000 left
  // put it past 4096.
  pruneAt_ = std::max<size_t>(4096, 2 * (callers_.size() + addresses_.size()));
}

bool ConnectionShares::open(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto& held = held_[address];
  // With a limit of 400, an address may hold 100 while none are open and 50 while 200 are. The
  // share never drops below kLeast, however many are open.
  if (held >= share(limit_, open_)) {
    if (held == 0) held_.erase(address);
    return false;
  }
  ++held;
  ++open_;
  return true;
}

void ConnectionShares::close(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto it = held_.find(address);
  if (it == held_.end()) return;
  --open_;
  if (--it->second == 0) held_.erase(it);
}

}  // namespace svc::server
