#include "platform/docdb/server/DocumentServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/docdb/DocumentCodec.h"
#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/ServiceProtocol.h"
#include "platform/docdb/server/Announcer.h"
#include "platform/docdb/server/ClientAddress.h"
#include "platform/docdb/server/ConnectionPool.h"
#include "platform/docdb/server/FairQueue.h"
#include "platform/docdb/server/Limits.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"

namespace svc {
namespace {

using server::Clock;
using server::Limits;
using server::Parameters;
using server::PgConnection;
using server::PgResult;

const fnd::Logger& serverLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentServer");
  return logger;
}

// More places than this due at once go out as "*".
constexpr size_t kStreamPlaces = 16;
// A stream sends its notices at most this often, each time all those due since: a stream's app
// reads again on each, and writes come far more often than that from many users.
constexpr auto kNoticeGap = std::chrono::milliseconds(100);
// How soon a lost listening connection is tried again.
constexpr auto kListenRetry = std::chrono::seconds(1);
// Object members and array items nest in the codec's wrapping: two levels per field level.
constexpr size_t kBodyDepth = 2 * kMaxDocumentDepth + 2;
// The realtime tree's paths and the document paths a request may name.
constexpr size_t kMaxTreeSegments = 64;
constexpr size_t kMaxPathBytes = 8192;
// A refused body up to this many times the bound is read and let go before the refusal is sent.
constexpr size_t kReadPastBound = 4;
// The largest body of a request that may go past its address's share of the pool.
constexpr size_t kQuickBodyBytes = 64 * 1024;

DocumentDatabaseError failure(DocumentErrorCode code, std::string message) {
  return DocumentDatabaseError(code, std::move(message));
}

// One change stream: what it has due (each place changed since it last sent, once), and whether
// its connection waits, suspended, for more.
struct Stream {
  MHD_Connection* connection = nullptr;
  int fd = -1;
  std::string address;
  Clock::time_point opened;
  Clock::time_point sent;  // when it last sent anything
  std::set<std::string> due;
  bool everything = false;
  bool greeted = false;  // the first comment, which says the stream is open, is sent
  bool suspended = false;
  bool ended = false;   // its client went, the service stops, or it made room for another
  std::string pending;  // text made but not yet taken by the connection
  Limits::Admission admission;
};

// Every open change stream, fed by the one listening connection. A stream with nothing to send
// waits suspended, costing no thread; it is resumed when a notice or its keep-alive is due, or
// at once when its client goes (the hub watches each stream's socket for that).
class StreamHub {
 public:
  explicit StreamHub(int limit)
      : limit_(std::max(1, limit)), epoll_(epoll_create1(EPOLL_CLOEXEC)) {}
  ~StreamHub() {
    if (epoll_ >= 0) close(epoll_);
  }

  // Adds a stream; when all are taken the oldest stream of the address holding most goes first,
  // if that address holds more than this one's. False when none may go.
  bool add(const std::shared_ptr<Stream>& s) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (live_ >= limit_) {
      const auto heaviest =
          std::max_element(byAddress_.begin(), byAddress_.end(),
                           [](const auto& a, const auto& b) { return a.second < b.second; });
      const auto own = byAddress_.find(s->address);
      if (heaviest == byAddress_.end() ||
          heaviest->second <= (own == byAddress_.end() ? 0 : own->second))
        return false;
      Stream* oldest = nullptr;
      for (const auto& [raw, stream] : streams_)
        if (!raw->ended && raw->address == heaviest->first &&
            (!oldest || raw->opened < oldest->opened))
          oldest = raw;
      if (!oldest) return false;
      end(*oldest);
    }
    s->opened = s->sent = Clock::now();
    streams_[s.get()] = s;
    ++live_;
    ++byAddress_[s->address];
    epoll_event watch{};
    watch.events = EPOLLRDHUP;
    watch.data.ptr = s.get();
    if (s->fd >= 0) epoll_ctl(epoll_, EPOLL_CTL_ADD, s->fd, &watch);
    return true;
  }

  // The stream's response is gone (its connection finished or closed): nothing to resume.
  void remove(Stream& s) {
    std::lock_guard lock(mutex_);
    if (s.suspended) {
      s.suspended = false;
      --suspended_;
    }
    if (!s.ended) end(s);
    streams_.erase(&s);
  }

  // Notices of the places changed, for every stream; a stream that sent lately sends them once
  // its gap has passed (see tick()).
  void publish(const std::set<std::string>& places) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    for (const auto& [raw, s] : streams_) {
      for (const auto& place : places) {
        if (s->everything) break;
        if (place == "*" || s->due.size() >= kStreamPlaces)
          s->everything = true;
        else
          s->due.insert(place);  // a place already due is not added again
      }
      if (now - s->sent >= kNoticeGap) wake(*s);
    }
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const auto& [raw, s] : streams_)
      if (!s->ended) end(*s);
  }

  // The next text `s` sends; "" when there is none yet (its connection is then suspended until
  // there is); none once it has ended.
  std::optional<std::string> next(Stream& s) {
    std::lock_guard lock(mutex_);
    // Asked again before its suspension took hold: it still waits.
    if (s.suspended) return std::string();
    if (s.ended) return std::nullopt;
    std::string text;
    if (!s.greeted) {
      s.greeted = true;
      s.sent = Clock::now();
      return std::string(": \n\n");
    }
    const bool due = s.everything || !s.due.empty();
    if (due && Clock::now() - s.sent < kNoticeGap) {
      suspend(s);
      return std::string();
    }
    if (s.everything || s.due.size() > kStreamPlaces) {
      text = "data: *\n\n";
    } else if (!s.due.empty()) {
      for (const auto& place : s.due) text += "data: " + place + "\n\n";
    } else if (Clock::now() - s.sent >= kKeepAlive) {
      text = ": \n\n";
    } else {
      suspend(s);
      return std::string();
    }
    s.due.clear();
    s.everything = false;
    s.sent = Clock::now();
    return text;
  }

  // Waits up to `wait` for clients that went, then resumes the streams whose notices' gap has
  // passed or whose keep-alive is due.
  void tick(std::chrono::milliseconds wait) {
    epoll_event events[64];
    const int n = epoll_wait(epoll_, events, 64, static_cast<int>(wait.count()));
    std::lock_guard lock(mutex_);
    for (int i = 0; i < n; ++i) {
      auto* raw = static_cast<Stream*>(events[i].data.ptr);
      if (streams_.count(raw) && !raw->ended) end(*raw);
    }
    const auto now = Clock::now();
    for (const auto& [raw, s] : streams_)
      if (s->suspended && (now - s->sent >= kKeepAlive ||
                           ((s->everything || !s->due.empty()) && now - s->sent >= kNoticeGap)))
        wake(*s);
  }

  // Streams suspended now.
  int suspended() {
    std::lock_guard lock(mutex_);
    return suspended_;
  }

 private:
  static constexpr auto kKeepAlive = std::chrono::seconds(service::kKeepAliveSeconds);

  // (Under the mutex.) Ends a stream: it is no longer counted, no longer watched, and its
  // connection is resumed to close.
  void end(Stream& s) {
    s.ended = true;
    --live_;
    if (auto it = byAddress_.find(s.address); it != byAddress_.end() && --it->second == 0)
      byAddress_.erase(it);
    if (s.fd >= 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, s.fd, nullptr);
    wake(s);
  }
  void suspend(Stream& s) {
    s.suspended = true;
    ++suspended_;
    MHD_suspend_connection(s.connection);
  }
  void wake(Stream& s) {
    if (!s.suspended) return;
    s.suspended = false;
    --suspended_;
    MHD_resume_connection(s.connection);
  }

  const int limit_;
  const int epoll_;
  std::mutex mutex_;
  std::unordered_map<Stream*, std::shared_ptr<Stream>> streams_;
  std::map<std::string, int> byAddress_;  // streams not ended, by address
  int live_ = 0;
  int suspended_ = 0;
  bool stopping_ = false;
};

// A connection as the service counts it, from its opening to its closing.
struct Peer {
  std::string address;  // as counted (an IPv6 host by its /64)
  int fd = -1;
  bool counted = false;                         // against the address's share
  std::optional<Clock::time_point> headersDue;  // while a request line and headers are awaited
  bool cut = false;
};

// An answer made away from the connection's thread.
struct Reply {
  unsigned status = 200;
  std::string body;
  const char* type = nullptr;
  int retryAfter = 0;  // seconds, told when more than 0
};

// What the service keeps of a request between the calls MHD makes for it.
struct Request {
  std::string target;  // as sent, before any decoding
  bool begun = false;
  std::string body;
  bool tooLarge = false;
  bool answeredEarly = false;
  Clock::time_point deadline;
  std::string address;     // the client's, as counted (an IPv6 host by its /64)
  std::string key;         // the caller's, for its limits and its turns at the pool
  bool smallBody = false;  // may go past its address's share of the pool
  std::optional<service::Credentials> caller;
  std::optional<Limits::Admission> admission;
  std::optional<Reply> reply;  // made by a pool thread while the connection was suspended
  std::optional<DocumentDatabaseError> refused;  // answered once the body is read
};

// An address's requests at the pool when the options leave it to the pool: a quarter of it.
int perAddressInFlight(const DocumentServerOptions& o) {
  return o.concurrentPerAddress > 0 ? o.concurrentPerAddress : std::max(1, o.poolSize / 4);
}
// … and for callers whose last request was quick: the pool.
int quickPerAddressInFlight(const DocumentServerOptions& o) {
  return o.quickPerAddress > 0 ? o.quickPerAddress : std::max(1, o.poolSize);
}
// … and held, in flight or waiting: twice the pool.
int heldPerAddress(const DocumentServerOptions& o) {
  return o.heldPerAddress > 0 ? o.heldPerAddress : std::max(1, 2 * o.poolSize);
}

// Connections are served by a few event threads; a request's database work runs on the pool's
// own threads, callers taking turns, while its connection waits suspended.
class Server final : public DocumentServer {
 public:
  explicit Server(DocumentServerOptions options)
      : options_(std::move(options)),
        pool_(options_.database, options_.poolSize, options_.deadlineMs),
        limits_(server::LimitsOptions{
            options_.requestsPerSecond, options_.burst, options_.addressRequestsPerSecond,
            options_.addressBurst, options_.concurrentPerUser, heldPerAddress(options_),
            options_.heldBytesPerAddress, options_.streamsPerUser, options_.streamsPerAddress}),
        shares_(options_.connectionLimit),
        hub_(options_.streamLimit),
        announcer_(options_.database, options_.deadlineMs),
        queue_(std::max(1, options_.poolSize)) {
    for (const auto& proxy : options_.trustedProxies) {
      const auto canonical = server::canonicalAddress(proxy);
      if (!canonical)
        throw failure(DocumentErrorCode::invalidArgument,
                      "document service: not an address: \"" + proxy + "\"");
      trusted_.insert(*canonical);
    }
    // The listener's connection proves the database can be reached before the port is taken.
    listening_ = listen(Clock::now() + std::chrono::milliseconds(options_.deadlineMs));
    listener_ = std::thread([this] { relayNotices(); });
    clock_ = std::thread([this] { keepTime(); });
    try {
      startDaemon();
    } catch (...) {
      stopThreads();
      throw;
    }
  }

  ~Server() override {
    // Streams end and requests waiting for the pool are answered; the daemon stops once no
    // connection is left suspended.
    hub_.stop();
    queue_.stop();
    for (int i = 0; i < 500 && (suspended_ > 0 || hub_.suspended() > 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (daemon_) MHD_stop_daemon(daemon_);
    stopThreads();
  }

  int port() const override { return port_; }
  int mostInFlight(const std::string& address) override {
    return queue_.mostRunning(server::addressGroup(address));
  }
  std::string url() const override {
    const bool v6 = options_.address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + options_.address + "]" : options_.address) + ":" +
           std::to_string(port_);
  }

 private:
  void startDaemon() {
    sockaddr_storage where{};
    if (in_addr v4{}; inet_pton(AF_INET, options_.address.c_str(), &v4) == 1) {
      auto* a = reinterpret_cast<sockaddr_in*>(&where);
      a->sin_family = AF_INET;
      a->sin_port = htons(static_cast<uint16_t>(options_.port));
      a->sin_addr = v4;
    } else if (in6_addr v6{}; inet_pton(AF_INET6, options_.address.c_str(), &v6) == 1) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&where);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(static_cast<uint16_t>(options_.port));
      a->sin6_addr = v6;
    } else {
      throw failure(DocumentErrorCode::invalidArgument,
                    "document service: cannot listen at \"" + options_.address + "\"");
    }
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (where.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Server::answer, this, MHD_OPTION_SOCK_ADDR, &where,
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(std::max(1, options_.eventThreads)),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(options_.connectionLimit),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options_.idleSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(64 * 1024),
        MHD_OPTION_NOTIFY_CONNECTION, &Server::connectionEvent, this, MHD_OPTION_NOTIFY_COMPLETED,
        &Server::completed, this, MHD_OPTION_URI_LOG_CALLBACK, &Server::received, this,
        MHD_OPTION_EXTERNAL_LOGGER, &Server::mhdLog, this, MHD_OPTION_END);
    if (!daemon_)
      throw failure(DocumentErrorCode::unavailable, "document service: cannot listen at " +
                                                        options_.address + ":" +
                                                        std::to_string(options_.port));
    const auto* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : options_.port;
  }

  // --- Connections ------------------------------------------------------------------------

  // A connection opened is counted against its address's share (a trusted proxy's is not), and
  // cut at once past it; one closed is counted off.
  static void connectionEvent(void* self, MHD_Connection* connection, void** context,
                              MHD_ConnectionNotificationCode code) {
    auto& server = *static_cast<Server*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto peer = std::make_unique<Peer>();
      const auto* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      const std::string text = server::socketAddress(address ? address->client_addr : nullptr);
      const auto* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      peer->fd = fd ? fd->connect_fd : -1;
      peer->address = server::addressGroup(text);
      if (!server.trusted_.count(text)) {
        peer->counted = server.shares_.open(peer->address);
        if (!peer->counted && peer->fd >= 0) shutdown(peer->fd, SHUT_RDWR);
      }
      std::lock_guard lock(server.peersMutex_);
      peer->headersDue = Clock::now() + std::chrono::seconds(server.options_.headerSeconds);
      *context = peer.get();
      server.peers_.insert(peer.release());
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED && *context) {
      std::unique_ptr<Peer> peer(static_cast<Peer*>(*context));
      *context = nullptr;
      {
        std::lock_guard lock(server.peersMutex_);
        server.peers_.erase(peer.get());
      }
      if (peer->counted) server.shares_.close(peer->address);
    }
  }

  // Whether a request line and headers are awaited on `connection`, and for how long.
  void awaitHeaders(MHD_Connection* connection, std::optional<std::chrono::seconds> within) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* peer = info ? static_cast<Peer*>(info->socket_context) : nullptr;
    if (!peer) return;
    std::lock_guard lock(peersMutex_);
    peer->headersDue = within ? std::optional(Clock::now() + *within) : std::nullopt;
  }

  // Cuts connections whose request line and headers did not come in time, however slowly
  // they trickle in (the idle timeout counts only from the last byte).
  void cutSlowHeaders() {
    const auto now = Clock::now();
    std::lock_guard lock(peersMutex_);
    for (auto* peer : peers_)
      if (peer->headersDue && *peer->headersDue < now && !peer->cut && peer->fd >= 0) {
        peer->cut = true;
        shutdown(peer->fd, SHUT_RDWR);
      }
  }

  // The hub's watch and keep-alives, and the headers' deadlines, until the service stops.
  void keepTime() {
    while (!stopListening_) {
      hub_.tick(kNoticeGap / 2);
      cutSlowHeaders();
      queue_.expire(Clock::now());
    }
  }

  static void mhdLog(void*, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    serverLog().info(std::string("http: ") + line);
  }

  // --- Requests ---------------------------------------------------------------------------

  static MHD_Result answer(void* self, MHD_Connection* connection, const char* url,
                           const char* method, const char*, const char* upload, size_t* uploadSize,
                           void** state) {
    auto& server = *static_cast<Server*>(self);
    if (!*state) *state = new Request;
    auto& request = *static_cast<Request*>(*state);
    try {
      if (!request.begun) {
        request.begun = true;
        return server.begin(connection, url, method, request);
      }
      if (*uploadSize > 0) {
        if (request.refused && !request.answeredEarly && Clock::now() > request.deadline) {
          *uploadSize = 0;
          request.answeredEarly = true;
          return server.refuse(connection, request, *request.refused);
        }
        if (request.answeredEarly || request.refused) {
          *uploadSize = 0;
          return MHD_YES;
        }
        // A body sent slower than the deadline allows is not waited for.
        if (Clock::now() > request.deadline) {
          *uploadSize = 0;
          request.answeredEarly = true;
          const auto late =
              failure(DocumentErrorCode::unavailable, "request refused: the body came too slowly");
          return server.refuse(connection, request, late);
        }
        if (!request.tooLarge && request.body.size() + *uploadSize <= service::kMaxBodyBytes) {
          request.body.append(upload, *uploadSize);
          *uploadSize = 0;
          return MHD_YES;
        }
        // Refused as soon as it grows past the bound, and nothing more is kept; a response
        // cannot be queued while a body is read, so the connection is then closed.
        request.tooLarge = true;
        *uploadSize = 0;
        request.answeredEarly = true;
        return server.refuse(connection, request, tooLarge());
      }
      if (request.answeredEarly) return MHD_YES;
      if (request.refused) return server.fail(connection, *request.refused);
      return server.finish(connection, url, method, request);
    } catch (const DocumentDatabaseError& e) {
      return server.refuse(connection, request, e);
    } catch (const std::exception& e) {
      serverLog().error(std::string("request failed: ") + e.what());
      return server.refuse(
          connection, request,
          failure(DocumentErrorCode::internal, "document service: internal error"));
    }
  }

  // A request refused after it was admitted is no longer in flight.
  MHD_Result refuse(MHD_Connection* connection, Request& request, const DocumentDatabaseError& e) {
    request.admission.reset();
    return fail(connection, e);
  }

  // Each request's state is made as its request line is read, to keep the target as sent.
  static void* received(void*, const char* target, MHD_Connection*) {
    auto* request = new Request;
    if (target) request->target = target;
    return request;
  }

  // A kept connection's next request may be a while coming, but not past the idle timeout.
  static void completed(void* self, MHD_Connection* connection, void** state,
                        MHD_RequestTerminationCode) {
    delete static_cast<Request*>(*state);
    *state = nullptr;
    auto& server = *static_cast<Server*>(self);
    server.awaitHeaders(connection, std::chrono::seconds(server.options_.idleSeconds));
  }

  static DocumentDatabaseError tooLarge() {
    return failure(DocumentErrorCode::invalidArgument, "request refused: the body is larger than " +
                                                           std::to_string(service::kMaxBodyBytes) +
                                                           " bytes");
  }

  // The first call for a request, its headers read: who asks, from where, and whether they
  // may ask now. A refusal is answered before the body is read.
  MHD_Result begin(MHD_Connection* connection, const std::string& url, const std::string& method,
                   Request& request) {
    awaitHeaders(connection, std::nullopt);
    request.deadline = Clock::now() + std::chrono::milliseconds(options_.deadlineMs);
    request.address = server::addressGroup(clientAddress(connection));
    // A refusal is answered once the (bounded) body is read and let go, so the client reads
    // the answer; a body past the bound is refused at once, and one told in two ways also has
    // its connection closed.
    auto early = [&](const DocumentDatabaseError& e) {
      request.refused = e;
      return MHD_YES;
    };
    auto now = [&](const DocumentDatabaseError& e, bool close) {
      request.answeredEarly = true;
      return fail(connection, e, close);
    };
    if (const auto refusal = framingFault(connection, request))
      return now(failure(DocumentErrorCode::invalidArgument, *refusal), true);
    // A body of unknown length (chunked) is taken as a large one.
    unsigned long long bodyBytes =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING)
            ? service::kMaxBodyBytes
            : 0;
    if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH)) {
      char* end = nullptr;
      const unsigned long long n = bodyBytes = std::strtoull(length, &end, 10);
      // A body a little past the bound is still read and let go, so the refusal is read.
      if (end == length || n > kReadPastBound * service::kMaxBodyBytes)
        return now(tooLarge(), false);
      if (n > service::kMaxBodyBytes) return early(tooLarge());
    }
    if (const char* header = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_AUTHORIZATION)) {
      request.caller = service::parseAuthorization(header);
      if (!request.caller)
        return early(failure(DocumentErrorCode::unauthenticated,
                             "sign-in refused: the Authorization header is not \"Bearer "
                             "uid:secret\""));
    }
    const bool stream = method == "GET" && url == service::kChanges;
    if (!stream && !known(url, method))
      return early(failure(DocumentErrorCode::notFound, "no such request: " + method + " " + url));
    // A caller is its uid and secret together; without them, its address.
    request.key = request.caller ? "u" + request.caller->uid + '\n' + request.caller->secret
                                 : "a" + request.address;
    request.smallBody = bodyBytes <= kQuickBodyBytes;
    // The body read is the size counted against the address.
    if (bodyBytes <= service::kMaxBodyBytes) request.body.reserve(bodyBytes);
    auto verdict =
        limits_.admit(request.key, request.address, stream, static_cast<long long>(bodyBytes));
    if (!verdict.admission)
      return early(failure(DocumentErrorCode::resourceExhausted, verdict.refusal));
    request.admission = std::move(verdict.admission);
    return MHD_YES;
  }

  // Why a request's framing or target is refused (RFC 9112): a body's length said two ways or
  // twice differently, or a NUL in the path, which the route's text would drop.
  static std::optional<std::string> framingFault(MHD_Connection* connection,
                                                 const Request& request) {
    struct Seen {
      std::set<std::string> lengths;
      bool chunked = false;
    } seen;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
          auto& seen = *static_cast<Seen*>(cls);
          if (!key) return MHD_YES;
          if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0)
            seen.lengths.insert(value ? value : "");
          else if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0)
            seen.chunked = true;
          return MHD_YES;
        },
        &seen);
    if (seen.lengths.size() > 1)
      return "request refused: Content-Length is given more than once, with different values";
    if (!seen.lengths.empty() && seen.chunked)
      return "request refused: Content-Length is given with Transfer-Encoding";
    const std::string_view target(request.target);
    if (target.substr(0, target.find('?')).find("%00") != std::string_view::npos)
      return "request refused: the route holds NUL";
    return std::nullopt;
  }

  static bool known(const std::string& url, const std::string& method) {
    if (method == "GET")
      return url == service::kDocument || url == service::kCollection || url == service::kTree;
    if (method == "POST")
      return url == service::kSignUp || url == service::kDocument || url == service::kTree;
    return false;
  }

  std::string clientAddress(MHD_Connection* connection) const {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const std::string peer = server::socketAddress(info ? info->client_addr : nullptr);
    std::vector<std::string> forwarded;
    if (trusted_.count(peer))
      MHD_get_connection_values(
          connection, MHD_HEADER_KIND,
          [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            if (key && value && strcasecmp(key, "X-Forwarded-For") == 0)
              static_cast<std::vector<std::string>*>(cls)->push_back(value);
            return MHD_YES;
          },
          &forwarded);
    return server::forwardedClient(peer, forwarded, trusted_);
  }

  // A query argument, decoded, whole (a %00 in it is kept, to be refused).
  static std::optional<std::string> argument(MHD_Connection* connection, const char* name) {
    const char* value = nullptr;
    size_t size = 0;
    if (MHD_lookup_connection_value_n(connection, MHD_GET_ARGUMENT_KIND, name, std::strlen(name),
                                      &value, &size) != MHD_YES ||
        !value)
      return std::nullopt;
    return std::string(value, size);
  }

  static std::string requiredPath(MHD_Connection* connection) {
    auto path = argument(connection, "path");
    if (!path || path->empty())
      throw failure(DocumentErrorCode::invalidArgument, "request refused: no path given");
    if (path->size() > kMaxPathBytes || path->find('\0') != std::string::npos)
      throw failure(DocumentErrorCode::invalidArgument,
                    "request refused: the path is too long or holds NUL");
    return *path;
  }

  // The realtime path `at` names, as JSON text of its segments ("[]" for the root).
  static std::string treePath(MHD_Connection* connection) {
    const auto at = argument(connection, "at");
    if (!at) return "[]";
    auto refuse = [] {
      throw failure(DocumentErrorCode::invalidArgument,
                    "request refused: \"at\" is not a JSON array of at most " +
                        std::to_string(kMaxTreeSegments) + " strings");
    };
    if (at->size() > kMaxPathBytes) refuse();
    fnd::Json segments;
    try {
      service::checkBodyBounds(*at, 1);
      segments = fnd::parseJSON(*at);
    } catch (const fnd::JSONError&) {
      refuse();
    } catch (const DocumentDatabaseError&) {
      refuse();
    }
    if (!segments.is_array() || segments.size() > kMaxTreeSegments) refuse();
    for (const auto& s : segments)
      if (!s.is_string() || s.get<std::string>().empty() ||
          s.get<std::string>().find('\0') != std::string::npos)
        refuse();
    return fnd::serializeJSON(segments);
  }

  // Checks a body before any database call: its size, members and nesting, and no NUL (which
  // the database's text cannot hold).
  static void checkBody(const std::string& body) {
    service::checkBodyBounds(body, kBodyDepth);
    if (body.find('\0') != std::string::npos)
      throw failure(DocumentErrorCode::invalidArgument, "request refused: the body holds NUL");
  }

  // The last call for a request: its work is handed to the pool's threads and its connection
  // suspended; once resumed with the reply, it is answered.
  MHD_Result finish(MHD_Connection* connection, const std::string& url, const std::string& method,
                    Request& request) {
    if (request.tooLarge) return fail(connection, tooLarge());
    if (request.reply) {
      --suspended_;
      const Reply answer = std::move(*request.reply);
      request.reply.reset();
      if (url == service::kChanges && answer.status == 200) return openStream(connection, request);
      // No longer in flight once answered: the client may send its next request at once.
      request.admission.reset();
      return reply(connection, answer.status, answer.body, answer.type, false, answer.retryAfter);
    }
    if (url == service::kChanges && !request.caller) return openStream(connection, request);
    dispatch(connection, request, work(connection, url, method, request));
    return MHD_YES;
  }

  // What a request asks of the database, its arguments read and checked here, on the
  // connection's thread; the work runs later on a pool thread.
  std::function<Reply()> work(MHD_Connection* connection, const std::string& url,
                              const std::string& method, Request& request) {
    const auto& who = request.caller;
    Parameters caller{who ? std::optional(who->uid) : std::nullopt,
                      who ? std::optional(who->secret) : std::nullopt};
    auto with = [&](std::initializer_list<std::optional<std::string>> more) {
      Parameters p = caller;
      p.insert(p.end(), more);
      return p;
    };
    const auto deadline = request.deadline;
    if (url == service::kChanges)
      return [this, deadline, p = std::move(caller)] {
        call(deadline, "SELECT mirvok_api.check_caller($1, $2)", p, true);
        return Reply{200, "", nullptr};
      };
    if (method == "POST" && url == service::kSignUp)
      return [this, deadline, address = request.address] {
        const auto r =
            call(deadline, "SELECT new_uid, new_secret FROM mirvok_api.sign_up($1)", {address});
        return Reply{200,
                     fnd::serializeJSON({{"uid", PQgetvalue(r.get(), 0, 0)},
                                         {"secret", PQgetvalue(r.get(), 0, 1)}}),
                     "application/json"};
      };
    if (method == "GET" && url == service::kDocument) {
      const auto path = requiredPath(connection);
      return [this, deadline, path, p = with({path})] {
        const auto r = call(deadline, "SELECT mirvok_api.get_document($1, $2, $3)", p, true);
        if (PQgetisnull(r.get(), 0, 0))
          return failed(failure(DocumentErrorCode::notFound, "no document at \"" + path + "\""));
        return Reply{200, PQgetvalue(r.get(), 0, 0), "application/json"};
      };
    }
    if (method == "GET" && url == service::kCollection) {
      // One page; "next" names the id the next page starts after.
      const auto path = requiredPath(connection);
      const auto after = argument(connection, "after");
      const auto limit = argument(connection, "limit");
      if ((after && after->find('\0') != std::string::npos) ||
          (limit && (limit->empty() || limit->size() > 4 ||
                     limit->find_first_not_of("0123456789") != std::string::npos)))
        throw failure(DocumentErrorCode::invalidArgument,
                      "request refused: \"after\" holds NUL or \"limit\" is no count");
      return [this, deadline, p = with({path, after, limit})] {
        const auto r = call(deadline,
                            "SELECT id, data, more FROM mirvok_api.list_documents($1, $2, $3, $4, "
                            "$5::int)",
                            p, true);
        fnd::Json documents = fnd::Json::array();
        const int rows = PQntuples(r.get());
        for (int i = 0; i < rows; ++i)
          documents.push_back({PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1)});
        fnd::Json page = {{"documents", std::move(documents)}};
        if (rows > 0 && std::string_view(PQgetvalue(r.get(), rows - 1, 2)) == "t")
          page["next"] = PQgetvalue(r.get(), rows - 1, 0);
        return Reply{200, fnd::serializeJSON(page), "application/json"};
      };
    }
    if (method == "POST" && url == service::kDocument) {
      const auto path = requiredPath(connection);
      const auto mode = argument(connection, "mode");
      if (!mode || (*mode != "set" && *mode != "merge" && *mode != "create" && *mode != "remove"))
        throw failure(DocumentErrorCode::invalidArgument,
                      "request refused: mode is none of set, merge, create and remove");
      std::optional<std::string> text;
      if (*mode == "remove") {
        if (!request.body.empty())
          throw failure(DocumentErrorCode::invalidArgument,
                        "request refused: a removal takes no body");
      } else {
        text = std::move(request.body);
      }
      // The body is checked on the pool's thread, in the caller's turn: its cost is the caller's.
      // The write hands back its notice, which the announcer sends after the commit.
      return [this, deadline, p = with({path, std::move(text), *mode})] {
        if (p[3]) checkBody(*p[3]);
        const auto r = call(deadline, server::kWriteAnnouncedLater, p);
        if (PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, 0))
          announcer_.add(PQgetvalue(r.get(), 0, 0));
        return Reply{204, "", nullptr};
      };
    }
    if (method == "GET" && url == service::kTree) {
      const auto at = treePath(connection);
      return [this, deadline, p = with({at})] {
        const auto r = call(deadline,
                            "SELECT mirvok_api.read_tree($1, $2, "
                            "ARRAY(SELECT jsonb_array_elements_text($3::jsonb)))",
                            p, true);
        if (PQgetisnull(r.get(), 0, 0))
          return failed(failure(DocumentErrorCode::notFound, "nothing stored there"));
        return Reply{200, PQgetvalue(r.get(), 0, 0), "application/json"};
      };
    }
    if (method == "POST" && url == service::kTree) {
      const auto at = treePath(connection);
      return [this, deadline, p = with({at, std::move(request.body)})] {
        checkBody(*p[3]);
        call(deadline,
             "SELECT mirvok_api.write_tree($1, $2, "
             "ARRAY(SELECT jsonb_array_elements_text($3::jsonb)), $4::jsonb)",
             p);
        return Reply{204, "", nullptr};
      };
    }
    throw failure(DocumentErrorCode::notFound, "no such request");
  }

  // Suspends the connection and queues its work behind the caller's earlier requests, to go
  // to the pool once its address has fewer there than its share (the pool for a quick caller's
  // small request, a quarter of it otherwise); the reply is kept in the request and the
  // connection resumed to send it.
  void dispatch(MHD_Connection* connection, Request& request, std::function<Reply()> work) {
    ++suspended_;
    MHD_suspend_connection(connection);
    auto* kept = &request;
    const bool quick = request.smallBody && queue_.quick(request.key);
    const auto due = Clock::now() + std::chrono::milliseconds(options_.waitMs);
    const bool queued = queue_.push(
        request.key,
        [this, connection, kept, due, deadline = request.deadline,
         work = std::move(work)](bool run) {
          kept->reply = run                   ? perform(deadline, work)
                        : Clock::now() >= due ? waitedLong()
                                              : stopping();
          MHD_resume_connection(connection);
        },
        {request.address, quick ? quickPerAddressInFlight(options_) : perAddressInFlight(options_),
         due});
    if (!queued) {
      request.reply = stopping();
      MHD_resume_connection(connection);
    }
  }

  static Reply waitedLong() {
    auto r = failed(failure(DocumentErrorCode::unavailable,
                            "the document service is busy with this address's requests; try "
                            "again shortly"));
    r.retryAfter = 1;
    return r;
  }

  static Reply stopping() {
    return failed(failure(DocumentErrorCode::unavailable, "the document service is stopping"));
  }

  Reply perform(Clock::time_point deadline, const std::function<Reply()>& work) {
    try {
      if (Clock::now() > deadline)
        throw failure(DocumentErrorCode::unavailable, "the document service is busy; try again");
      return work();
    } catch (const DocumentDatabaseError& e) {
      return failed(e);
    } catch (const std::exception& e) {
      serverLog().error(std::string("request failed: ") + e.what());
      return failed(failure(DocumentErrorCode::internal, "document service: internal error"));
    }
  }

  // Runs one statement on a pooled connection, waiting for one until the request's deadline.
  // A read on a connection found lost is asked once more on another; a write is not, as it may
  // have been done.
  PgResult call(Clock::time_point deadline, const char* sql, const Parameters& parameters,
                bool reads = false) {
    for (int attempt = 0;; ++attempt) {
      auto lease = pool_.acquire(deadline);
      if (!lease)
        throw failure(DocumentErrorCode::unavailable, "the document service is busy; try again");
      try {
        return server::runStatement(lease->get(), sql, parameters);
      } catch (const DocumentDatabaseError& e) {
        const bool lost = PQstatus(lease->get()) != CONNECTION_OK;
        if (lost && reads && attempt == 0) continue;
        if (e.errorCode() == DocumentErrorCode::internal ||
            e.errorCode() == DocumentErrorCode::unavailable)
          serverLog().error(std::string("database call failed: ") + e.what());
        throw;
      }
    }
  }

  static Reply failed(const DocumentDatabaseError& e) {
    return {static_cast<unsigned>(service::statusOf(e.errorCode())), service::failureBody(e),
            "application/json"};
  }

  MHD_Result reply(MHD_Connection* connection, unsigned status, const std::string& body,
                   const char* type, bool close = false, int retryAfter = 0) {
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (type) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    if (retryAfter > 0)
      MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                              std::to_string(retryAfter).c_str());
    const auto result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
  }

  // `close`: the connection is not used again (its next request's start is not known).
  MHD_Result fail(MHD_Connection* connection, const DocumentDatabaseError& e, bool close = false) {
    const auto r = failed(e);
    return reply(connection, r.status, r.body, r.type, close);
  }

  // --- Change streams ---------------------------------------------------------------------

  struct StreamContext {
    Server* server;
    std::shared_ptr<Stream> stream;
  };

  // Streams what changes until the client goes (its caller checked already).
  MHD_Result openStream(MHD_Connection* connection, Request& request) {
    auto stream = std::make_shared<Stream>();
    stream->connection = connection;
    const auto* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    stream->fd = fd ? fd->connect_fd : -1;
    stream->address = request.address;
    stream->admission = std::move(*request.admission);
    request.admission.reset();
    if (!hub_.add(stream))
      return fail(connection, failure(DocumentErrorCode::resourceExhausted,
                                      "too many change streams open; try again shortly"));
    auto* context = new StreamContext{this, stream};
    MHD_Response* response = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, 1024, &Server::readStream, context, &Server::closeStream);
    if (!response) {
      closeStream(context);
      return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    const auto result = MHD_queue_response(connection, 200, response);
    MHD_destroy_response(response);
    return result;
  }

  // Called when the connection may send: what is due, or nothing yet (the hub then suspends the
  // connection until there is).
  static ssize_t readStream(void* cls, uint64_t, char* buffer, size_t max) {
    auto& context = *static_cast<StreamContext*>(cls);
    auto& stream = *context.stream;
    if (stream.pending.empty()) {
      auto text = context.server->hub_.next(stream);
      if (!text) return MHD_CONTENT_READER_END_OF_STREAM;
      if (text->empty()) return 0;
      stream.pending = std::move(*text);
    }
    const size_t n = std::min(max, stream.pending.size());
    std::memcpy(buffer, stream.pending.data(), n);
    stream.pending.erase(0, n);
    return static_cast<ssize_t>(n);
  }

  static void closeStream(void* cls) {
    auto* context = static_cast<StreamContext*>(cls);
    context->server->hub_.remove(*context->stream);
    delete context;
  }

  // --- The listener -----------------------------------------------------------------------

  PgConnection listen(Clock::time_point deadline) {
    auto conn = server::connectService(options_.database, options_.deadlineMs, deadline);
    server::runStatement(conn.get(), (std::string("LISTEN ") + server::kNoticeChannel).c_str(), {});
    return conn;
  }

  // Relays every notice to the open streams; after a lost connection is made again every
  // stream is told that anything may have changed.
  void relayNotices() {
    PgConnection conn = std::move(listening_);
    while (!stopListening_) {
      if (!conn) {
        try {
          conn = listen(Clock::now() + std::chrono::milliseconds(options_.deadlineMs));
          hub_.publish({"*"});
          serverLog().notice("change notices: listening again");
        } catch (const DocumentDatabaseError& e) {
          serverLog().error(std::string("change notices wait: ") + e.what());
          std::unique_lock lock(listenMutex_);
          listenStopped_.wait_for(lock, kListenRetry, [&] { return stopListening_.load(); });
          continue;
        }
      }
      pollfd fd{PQsocket(conn.get()), POLLIN, 0};
      if (poll(&fd, 1, 200) < 0) continue;
      if (!PQconsumeInput(conn.get())) {
        serverLog().error(std::string("change notices stopped: ") + PQerrorMessage(conn.get()));
        conn.reset();
        continue;
      }
      // Notices that came at once go to the streams together.
      std::set<std::string> places;
      while (PGnotify* n = PQnotifies(conn.get())) {
        places.insert(n->extra);
        PQfreemem(n);
      }
      if (!places.empty()) hub_.publish(places);
    }
  }

  void stopThreads() {
    {
      std::lock_guard lock(listenMutex_);
      stopListening_ = true;
    }
    listenStopped_.notify_all();
    if (listener_.joinable()) listener_.join();
    if (clock_.joinable()) clock_.join();
  }

  DocumentServerOptions options_;
  server::ConnectionPool pool_;
  Limits limits_;
  server::ConnectionShares shares_;
  std::set<std::string> trusted_;
  StreamHub hub_;
  server::Announcer announcer_;
  server::FairQueue queue_;
  std::atomic<int> suspended_{0};  // requests' connections suspended while their work runs
  std::mutex peersMutex_;
  std::set<Peer*> peers_;
  PgConnection listening_;
  std::thread listener_;
  std::thread clock_;
  std::mutex listenMutex_;
  std::condition_variable listenStopped_;
  std::atomic<bool> stopListening_{false};
  MHD_Daemon* daemon_ = nullptr;
  int port_ = 0;
};

}  // namespace

std::unique_ptr<DocumentServer> DocumentServer::start(DocumentServerOptions options) {
  return std::make_unique<Server>(std::move(options));
}

}  // namespace svc
