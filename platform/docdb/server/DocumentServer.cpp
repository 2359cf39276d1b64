#include "platform/docdb/server/DocumentServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/docdb/DocumentCodec.h"
#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/ServiceProtocol.h"
#include "platform/docdb/server/ClientAddress.h"
#include "platform/docdb/server/ConnectionPool.h"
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

constexpr const char* kChannel = "mirvok_documents";
// More places than this due at once go out as "*".
constexpr size_t kStreamPlaces = 16;
// How soon a lost listening connection is tried again.
constexpr auto kListenRetry = std::chrono::seconds(1);
// Object members and array items nest in the codec's wrapping: two levels per field level.
constexpr size_t kBodyDepth = 2 * kMaxDocumentDepth + 2;
// The realtime tree's paths and the document paths a request may name.
constexpr size_t kMaxTreeSegments = 64;
constexpr size_t kMaxPathBytes = 8192;

DocumentDatabaseError failure(DocumentErrorCode code, std::string message) {
  return DocumentDatabaseError(code, std::move(message));
}

// What one change stream has due: the places changed since it last sent.
struct Stream {
  std::set<std::string> due;
  bool everything = false;
  bool opened = false;  // the first comment, which says the stream is open, is sent
  std::string pending;  // text made but not yet taken by the connection
  Limits::Admission admission;
};

// Every open change stream, fed by the one listening connection.
class StreamHub {
 public:
  void add(const std::shared_ptr<Stream>& s) {
    std::lock_guard lock(mutex_);
    streams_.insert(s);
  }
  void remove(const std::shared_ptr<Stream>& s) {
    std::lock_guard lock(mutex_);
    streams_.erase(s);
  }
  void publish(const std::string& place) {
    std::lock_guard lock(mutex_);
    for (const auto& s : streams_) {
      if (place == "*" || s->due.size() >= kStreamPlaces)
        s->everything = true;
      else
        s->due.insert(place);
    }
    changed_.notify_all();
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // The next text `s` sends: what is due, or a keep-alive comment when nothing came; none once
  // the service stops.
  std::optional<std::string> next(Stream& s) {
    std::unique_lock lock(mutex_);
    if (!s.opened) {
      s.opened = true;
      return std::string(": \n\n");
    }
    changed_.wait_for(lock, std::chrono::seconds(service::kKeepAliveSeconds),
                      [&] { return stopping_ || s.everything || !s.due.empty(); });
    if (stopping_) return std::nullopt;
    std::string text;
    if (s.everything || s.due.size() > kStreamPlaces) {
      text = "data: *\n\n";
    } else {
      for (const auto& place : s.due) text += "data: " + place + "\n\n";
    }
    s.due.clear();
    s.everything = false;
    return text.empty() ? std::string(": \n\n") : text;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::shared_ptr<Stream>> streams_;
  bool stopping_ = false;
};

// What the service keeps of a request between the calls MHD makes for it.
struct Request {
  std::string target;  // as sent, before any decoding
  bool begun = false;
  std::string body;
  bool tooLarge = false;
  bool answeredEarly = false;
  Clock::time_point deadline;
  std::string address;  // the client's, as counted (an IPv6 host by its /64)
  std::optional<service::Credentials> caller;
  std::optional<Limits::Admission> admission;
};

class Server final : public DocumentServer {
 public:
  explicit Server(DocumentServerOptions options)
      : options_(std::move(options)),
        pool_(options_.database, options_.poolSize, options_.deadlineMs),
        limits_(server::LimitsOptions{options_.requestsPerSecond, options_.burst,
                                      options_.addressRequestsPerSecond, options_.addressBurst,
                                      options_.concurrentPerUser, options_.concurrentPerAddress,
                                      options_.streamsPerUser, options_.streamsPerAddress}) {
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
    try {
      startDaemon();
    } catch (...) {
      stopListener();
      throw;
    }
  }

  ~Server() override {
    hub_.stop();
    if (daemon_) MHD_stop_daemon(daemon_);
    stopListener();
  }

  int port() const override { return port_; }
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
    // poll(), not select(): a busy service holds sockets numbered past FD_SETSIZE.
    unsigned flags =
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL |
        MHD_USE_ERROR_LOG;
    if (where.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    // Behind a trusted proxy every client shares the proxy's address.
    const unsigned perAddress =
        trusted_.empty()
            ? static_cast<unsigned>(options_.concurrentPerAddress + options_.streamsPerAddress)
            : 0u;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Server::answer, this, MHD_OPTION_SOCK_ADDR, &where,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(options_.connectionLimit),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options_.idleSeconds),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, perAddress, MHD_OPTION_THREAD_STACK_SIZE,
        static_cast<size_t>(512 * 1024), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        static_cast<size_t>(64 * 1024), MHD_OPTION_NOTIFY_COMPLETED, &Server::completed, this,
        MHD_OPTION_URI_LOG_CALLBACK, &Server::received, this, MHD_OPTION_EXTERNAL_LOGGER,
        &Server::mhdLog, this, MHD_OPTION_END);
    if (!daemon_)
      throw failure(DocumentErrorCode::unavailable, "document service: cannot listen at " +
                                                        options_.address + ":" +
                                                        std::to_string(options_.port));
    const auto* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : options_.port;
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
    try {
      if (!*state) *state = new Request;
      auto& request = *static_cast<Request*>(*state);
      if (!request.begun) {
        request.begun = true;
        return server.begin(connection, url, method, request);
      }
      if (*uploadSize > 0) {
        if (request.answeredEarly) {
          *uploadSize = 0;
          return MHD_YES;
        }
        // A body sent slower than the deadline allows is not waited for.
        if (Clock::now() > request.deadline) {
          *uploadSize = 0;
          request.answeredEarly = true;
          const auto late =
              failure(DocumentErrorCode::unavailable, "request refused: the body came too slowly");
          return server.fail(connection, late);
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
        return server.fail(connection, tooLarge());
      }
      if (request.answeredEarly) return MHD_YES;
      return server.finish(connection, url, method, request);
    } catch (const DocumentDatabaseError& e) {
      return server.fail(connection, e);
    } catch (const std::exception& e) {
      serverLog().error(std::string("request failed: ") + e.what());
      return server.fail(connection,
                         failure(DocumentErrorCode::internal, "document service: internal error"));
    }
  }

  // Each request's state is made as its request line is read, to keep the target as sent.
  static void* received(void*, const char* target, MHD_Connection*) {
    auto* request = new Request;
    if (target) request->target = target;
    return request;
  }

  static void completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Request*>(*state);
    *state = nullptr;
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
    request.deadline = Clock::now() + std::chrono::milliseconds(options_.deadlineMs);
    request.address = server::addressGroup(clientAddress(connection));
    auto early = [&](const DocumentDatabaseError& e) {
      request.answeredEarly = true;
      return fail(connection, e);
    };
    if (const auto refusal = framingFault(connection, request)) {
      request.answeredEarly = true;
      return fail(connection, failure(DocumentErrorCode::invalidArgument, *refusal), true);
    }
    if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH)) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(length, &end, 10);
      if (end == length || n > service::kMaxBodyBytes) return early(tooLarge());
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
    const std::string key = request.caller
                                ? "u" + request.caller->uid + '\n' + request.caller->secret
                                : "a" + request.address;
    auto verdict = limits_.admit(key, request.address, stream);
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

  MHD_Result finish(MHD_Connection* connection, const std::string& url, const std::string& method,
                    Request& request) {
    if (request.tooLarge) return fail(connection, tooLarge());
    const auto& who = request.caller;
    Parameters caller{who ? std::optional(who->uid) : std::nullopt,
                      who ? std::optional(who->secret) : std::nullopt};
    auto with = [&](std::initializer_list<std::optional<std::string>> more) {
      Parameters p = caller;
      p.insert(p.end(), more);
      return p;
    };
    if (url == service::kChanges) return openStream(connection, request);
    if (method == "POST" && url == service::kSignUp) {
      const auto r = call(request, "SELECT new_uid, new_secret FROM mirvok_api.sign_up($1)",
                          {request.address});
      return reply(connection, 200,
                   fnd::serializeJSON(
                       {{"uid", PQgetvalue(r.get(), 0, 0)}, {"secret", PQgetvalue(r.get(), 0, 1)}}),
                   "application/json");
    }
    if (method == "GET" && url == service::kDocument) {
      const auto path = requiredPath(connection);
      const auto r =
          call(request, "SELECT mirvok_api.get_document($1, $2, $3)", with({path}), true);
      if (PQgetisnull(r.get(), 0, 0))
        return fail(connection,
                    failure(DocumentErrorCode::notFound, "no document at \"" + path + "\""));
      return reply(connection, 200, PQgetvalue(r.get(), 0, 0), "application/json");
    }
    if (method == "GET" && url == service::kCollection) {
      const auto path = requiredPath(connection);
      const auto r = call(request, "SELECT id, data FROM mirvok_api.list_documents($1, $2, $3)",
                          with({path}), true);
      fnd::Json documents = fnd::Json::array();
      for (int i = 0; i < PQntuples(r.get()); ++i)
        documents.push_back({PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1)});
      return reply(connection, 200, fnd::serializeJSON({{"documents", documents}}),
                   "application/json");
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
        checkBody(request.body);
        text = std::move(request.body);
      }
      call(request, "SELECT mirvok_api.write_document($1, $2, $3, $4, $5)",
           with({path, text, *mode}));
      return reply(connection, 204, "", nullptr);
    }
    if (method == "GET" && url == service::kTree) {
      const auto at = treePath(connection);
      const auto r = call(request,
                          "SELECT mirvok_api.read_tree($1, $2, "
                          "ARRAY(SELECT jsonb_array_elements_text($3::jsonb)))",
                          with({at}), true);
      if (PQgetisnull(r.get(), 0, 0))
        return fail(connection, failure(DocumentErrorCode::notFound, "nothing stored there"));
      return reply(connection, 200, PQgetvalue(r.get(), 0, 0), "application/json");
    }
    if (method == "POST" && url == service::kTree) {
      const auto at = treePath(connection);
      checkBody(request.body);
      call(
          request,
          "SELECT mirvok_api.write_tree($1, $2, ARRAY(SELECT jsonb_array_elements_text($3::jsonb)),"
          " $4::jsonb)",
          with({at, request.body}));
      return reply(connection, 204, "", nullptr);
    }
    return fail(connection, failure(DocumentErrorCode::notFound, "no such request"));
  }

  // Runs one statement on a pooled connection, waiting for one until the request's deadline.
  // A read on a connection found lost is asked once more on another; a write is not, as it may
  // have been done.
  PgResult call(const Request& request, const char* sql, const Parameters& parameters,
                bool reads = false) {
    for (int attempt = 0;; ++attempt) {
      auto lease = pool_.acquire(request.deadline);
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

  MHD_Result reply(MHD_Connection* connection, unsigned status, const std::string& body,
                   const char* type, bool close = false) {
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (type) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const auto result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
  }

  // `close`: the connection is not used again (its next request's start is not known).
  MHD_Result fail(MHD_Connection* connection, const DocumentDatabaseError& e, bool close = false) {
    return reply(connection, static_cast<unsigned>(service::statusOf(e.errorCode())),
                 service::failureBody(e), "application/json", close);
  }

  // --- Change streams ---------------------------------------------------------------------

  struct StreamContext {
    Server* server;
    std::shared_ptr<Stream> stream;
  };

  // Checks the caller once, then streams what changes until the client goes.
  MHD_Result openStream(MHD_Connection* connection, Request& request) {
    if (request.caller)
      call(request, "SELECT mirvok_api.check_caller($1, $2)",
           {request.caller->uid, request.caller->secret}, true);
    auto stream = std::make_shared<Stream>();
    stream->admission = std::move(*request.admission);
    request.admission.reset();
    hub_.add(stream);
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

  static ssize_t readStream(void* cls, uint64_t, char* buffer, size_t max) {
    auto& context = *static_cast<StreamContext*>(cls);
    auto& stream = *context.stream;
    if (stream.pending.empty()) {
      auto text = context.server->hub_.next(stream);
      if (!text) return MHD_CONTENT_READER_END_OF_STREAM;
      stream.pending = std::move(*text);
    }
    const size_t n = std::min(max, stream.pending.size());
    std::memcpy(buffer, stream.pending.data(), n);
    stream.pending.erase(0, n);
    return static_cast<ssize_t>(n);
  }

  static void closeStream(void* cls) {
    auto* context = static_cast<StreamContext*>(cls);
    context->server->hub_.remove(context->stream);
    delete context;
  }

  // --- The listener -----------------------------------------------------------------------

  PgConnection listen(Clock::time_point deadline) {
    auto conn = server::connectService(options_.database, options_.deadlineMs, deadline);
    server::runStatement(conn.get(), (std::string("LISTEN ") + kChannel).c_str(), {});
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
          hub_.publish("*");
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
      while (PGnotify* n = PQnotifies(conn.get())) {
        hub_.publish(n->extra);
        PQfreemem(n);
      }
    }
  }

  void stopListener() {
    {
      std::lock_guard lock(listenMutex_);
      stopListening_ = true;
    }
    listenStopped_.notify_all();
    if (listener_.joinable()) listener_.join();
  }

  DocumentServerOptions options_;
  server::ConnectionPool pool_;
  Limits limits_;
  std::set<std::string> trusted_;
  StreamHub hub_;
  PgConnection listening_;
  std::thread listener_;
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
