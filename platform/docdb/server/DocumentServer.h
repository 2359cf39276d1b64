#pragma once

// The document service: the apps' only way to the shared PostgreSQL engine (ServiceProtocol.h
// says what they send). It holds a bounded pool of connections as the one service role, passes
// each caller's uid and secret to the database's checked functions, which check them and the
// rules, and bounds every request (size, members, nesting, rate, concurrency, a deadline)
// before any database call. It keeps no state of its own but its limiters, so several can
// serve one database.

#include <memory>
#include <string>
#include <vector>

namespace svc {

struct DocumentServerOptions {
  // The service role's libpq connection string (a database set up by setUpDocumentServer()).
  std::string database;
  std::string address = "127.0.0.1";  // where to listen
  int port = 0;                       // 0: any free port (see DocumentServer::port())
  int poolSize = 16;                  // database connections held at most
  // Peers whose X-Forwarded-For names the client's address (a reverse proxy in front).
  std::vector<std::string> trustedProxies;

  // What one caller (a user, or an address for requests without one) may ask.
  double requestsPerSecond = 50;  // a token bucket refilled at this rate …
  double burst = 100;             // … holding at most this many requests
  double addressRequestsPerSecond = 200;
  double addressBurst = 400;
  int concurrentPerUser = 4;  // requests in flight at once
  // An address's requests at the pool at once; more wait their turn (0: a quarter of the pool,
  // at least 1) …
  int concurrentPerAddress = 0;
  // … and of callers whose last request was quick, with a small body (0: the pool, at least 1)
  int quickPerAddress = 0;
  // An address's requests held at once, in flight or waiting (0: twice the pool), and their
  // bodies' bytes; past them a request is refused.
  int heldPerAddress = 0;
  long long heldBytesPerAddress = 4ll << 20;
  int waitMs = 2000;       // the longest a request waits for its turn at the pool
  int streamsPerUser = 2;  // change streams open at once
  int streamsPerAddress = 64;
  // Change streams in all (three quarters of the connections leave room for requests); past it
  // the oldest stream of the address holding most makes room.
  int streamLimit = 3072;
  int deadlineMs = 5000;  // a request's deadline: for its body, its wait and its statement
  // Client connections at once, change streams included, shared between addresses: one may
  // open more only while it holds less than max(8, a quarter of those free). An app holds two
  // (its stream and a kept connection): 1,000 apps from 50 addresses fit with room to spare.
  int connectionLimit = 4096;
  int idleSeconds = 30;    // a client that sends nothing this long is dropped
  int headerSeconds = 10;  // a new connection's first request line and headers, at most
  int eventThreads = 4;    // threads serving the connections (the pool's have their own)
};

class DocumentServer {
 public:
  // Listens at once; throws DocumentDatabaseError (unavailable) when it cannot connect to the
  // database or take the port.
  static std::unique_ptr<DocumentServer> start(DocumentServerOptions options);
  virtual ~DocumentServer() = default;
  virtual int port() const = 0;
  // The base URL apps are given ("http://127.0.0.1:<port>").
  virtual std::string url() const = 0;
  // The most requests of `address` (an IPv6 host's by its /64) at the pool at once, while the
  // service knows the address.
  virtual int mostInFlight(const std::string& address) = 0;
};

}  // namespace svc
