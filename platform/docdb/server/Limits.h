#pragma once

// What one caller and one client address may ask of the service: requests per second (a token
// bucket), requests held at once (a caller's, and an address's with their bodies' bytes) and
// change streams open at once. What of an address's requests reaches the pool at once is the
// fair queue's to bound. A caller is keyed by its uid
// and secret together, so a stranger naming another's uid with a wrong secret spends only
// buckets of its own (and its address's).

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace svc::server {

struct LimitsOptions {
  double requestsPerSecond = 50;
  double burst = 100;
  double addressRequestsPerSecond = 200;
  double addressBurst = 400;
  int concurrentPerUser = 4;
  // Requests of an address held at once (in flight or waiting their turn), and their bodies.
  int heldPerAddress = 32;
  long long heldBytesPerAddress = 4ll << 20;
  int streamsPerUser = 2;
  int streamsPerAddress = 64;
};

class Limits {
 public:
  explicit Limits(LimitsOptions options) : options_(options) {}

  // What an admission holds until it is dropped: a request in flight, or an open stream.
  class Admission {
   public:
    Admission() = default;
    Admission(Limits* limits, std::string caller, std::string address, bool stream,
              long long bodyBytes)
        : limits_(limits),
          caller_(std::move(caller)),
          address_(std::move(address)),
          stream_(stream),
          bodyBytes_(bodyBytes) {}
    Admission(Admission&& other) noexcept { *this = std::move(other); }
    Admission& operator=(Admission&& other) noexcept;
    ~Admission() { release(); }

   private:
    void release();
    Limits* limits_ = nullptr;
    std::string caller_;
    std::string address_;
    bool stream_ = false;
    long long bodyBytes_ = 0;
  };

  // Admits a request with a body of `bodyBytes` (or, with `stream`, a change stream) of
  // `caller` from `address`, or says why not (the message of a resourceExhausted failure).
  struct Verdict {
    std::optional<Admission> admission;
    std::string refusal;
  };
  Verdict admit(const std::string& caller, const std::string& address, bool stream,
                long long bodyBytes = 0);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    double tokens = 0;
    Clock::time_point at;
    int inFlight = 0;
    long long bodyBytes = 0;
    int streams = 0;
    bool fresh = true;
  };
  static bool take(Entry& e, double rate, double burst, Clock::time_point now);
  void prune(Clock::time_point now);

  LimitsOptions options_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> callers_;
  std::unordered_map<std::string, Entry> addresses_;
  size_t pruneAt_ = 4096;
};

// Client connections shared between addresses (an IPv6 host's by its /64): as the total fills,
// what one more address may open shrinks, so no handful of addresses takes them all and one
// arriving later still gets some.
class ConnectionShares {
 public:
  explicit ConnectionShares(int limit) : limit_(limit) {}
  // What an address may hold while `open` connections of `limit` are open in all.
  static int share(int limit, int open) { return std::max(kLeast, (limit - open) / 4); }
  static constexpr int kLeast = 8;

  // Counts a connection of `address` opened, unless it holds its share already.
  bool open(const std::string& address);
  void close(const std::string& address);

 private:
  int limit_;
  std::mutex mutex_;
  int open_ = 0;
  std::unordered_map<std::string, int> held_;
};

}  // namespace svc::server
