/*
 * Turns the backend's reads and checked writes into blocking HTTP requests through libcurl, and
 * follows changes over one long-lived event stream. A request borrows a pooled curl handle, signs
 * itself with whatever the caller source returns at that moment, and passes its answer through one
 * check that yields the body, yields none, or throws the service's error. The stream runs on its
 * own thread: curl callbacks split it into lines inside a Stream, and the loop moves the places
 * found into ChangeNotices, which hands them to the handler. The threads share the caller source,
 * the stop flag and the multi handle, so the source has to be set before the change handler, and
 * the thread is joined before the multi handle is freed.
 */
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/docdb/ChangeNotices.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/ServiceProtocol.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/PercentEncoding.h"

namespace svc {
namespace {

const fnd::Logger& serviceLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentDatabase");
  return logger;
}

constexpr long kConnectTimeoutMs = 5000;
// Bounds a whole request, connecting included. The change stream doesn't set it, being meant to
// stay open; kStreamSilence ends a dead one instead.
constexpr long kRequestTimeoutMs = 15000;
// Idle handles kept for their open connections.
constexpr size_t kPooledHandles = 8;
// How soon a lost or refused change stream is tried again.
constexpr auto kStreamRetry = std::chrono::seconds(1);
// A stream says it is alive every kKeepAliveSeconds; one silent for this long is taken as lost.
constexpr auto kStreamSilence = std::chrono::seconds(2 * service::kKeepAliveSeconds + 5);
// A stream's line longer than this is no notice: the stream is dropped and opened again.
constexpr size_t kMaxStreamLine = 64 * 1024;
// The wait the listening thread asks for between looks at the caller and the stream's silence,
// neither of which wakes it by itself.
constexpr auto kPollStep = std::chrono::milliseconds(100);

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
struct HeadersDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Headers = std::unique_ptr<curl_slist, HeadersDeleter>;

// On failure curl_slist_append returns null and leaves the old list alone, so `headers` keeps
// owning it through the throw. On success the old head is released first: it is normally the same
// pointer as `grown`, and reset() would free the list just extended.
void appendHeader(Headers& headers, const std::string& line) {
  curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
  if (!grown) throw DocumentDatabaseError(DocumentErrorCode::internal, "out of memory");
  (void)headers.release();
  headers.reset(grown);
}

// A query value, percent-encoded.
std::string escaped(std::string_view text) {
  return fnd::addingPercentEncoding(text, fnd::CharacterSet::urlUnreserved());
}

// curl takes a return value other than the size it passed as a failed write and aborts the
// transfer, so the full size is returned.
size_t appendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// For an answer whose status was a success but whose body can't be used; failed statuses go
// through service::failureOf instead.
DocumentDatabaseError malformed(const std::string& what) {
  return DocumentDatabaseError(DocumentErrorCode::internal,
                               "document service: malformed answer: " + what);
}

// What one change stream has read so far. Called on the listening thread only.
struct Stream {
  // Borrowed from holdStream, which owns it; needed so that header() can ask for the status.
  CURL* easy = nullptr;
  bool open = false;    // answered 200: notices follow
  // Unlike `open`, which stays set, this is cleared by holdStream once it has queued the "*" for
  // the opening.
  bool opened = false;  // became open since last asked
  std::string pending;  // a line not ended yet, or a refusal's body
  // Filled by body() and emptied by holdStream after each curl_multi_perform.
  std::vector<std::string> places;
  // Starts at construction, so a service that accepts the connection but never answers also counts
  // as silent.
  std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::now();

  // curl passes one header line at a time, and the blank line ends a header block. By then the
  // status is known, and it is settled before the first body byte reaches body(). An interim or
  // refusing answer leaves `open` false.
  static size_t header(char* data, size_t size, size_t count, void* self) {
    auto& s = *static_cast<Stream*>(self);
    s.heard = std::chrono::steady_clock::now();
    const std::string_view line(data, size * count);
    if (line == "\r\n" || line == "\n") {
      long status = 0;
      curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
      if (status == 200) s.open = s.opened = true;
    }
    return size * count;
  }

  // Pieces arrive cut anywhere, so only ended lines are taken. "data: users\n\ndata: po" adds
  // "users", skips the blank line and keeps "data: po" for the next piece. Keep-alive comments add
  // no place but still renew `heard`. Returning 0 makes curl fail the transfer, which is how an
  // overlong line or refusal drops the stream.
  static size_t body(char* data, size_t size, size_t count, void* self) {
    auto& s = *static_cast<Stream*>(self);
    s.heard = std::chrono::steady_clock::now();
    s.pending.append(data, size * count);
    if (!s.open) return s.pending.size() > kMaxStreamLine ? 0 : size * count;
    size_t start = 0;
    for (size_t end; (end = s.pending.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(s.pending.data() + start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!line.starts_with("data:")) continue;
      line.remove_prefix(5);
      // Just one space belongs to the format; further ones are part of the place. A bare "data:"
      // gives the empty place, the realtime tree.
      if (line.starts_with(' ')) line.remove_prefix(1);
      s.places.emplace_back(line);
    }
    // `start` is now just past the last line end, or 0 if there was none, so the unfinished rest
    // stays.
    s.pending.erase(0, start);
    return s.pending.size() > kMaxStreamLine ? 0 : size * count;
  }
};

class ServiceDocumentBackend final : public DocumentBackend {
 public:
  explicit ServiceDocumentBackend(std::string url) : base_(std::move(url)) {
    static std::once_flag once;
    // libcurl's global set-up has to come before its other calls, and the flag is shared by all
    // instances so that it runs once in the process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    while (base_.ends_with('/')) base_.pop_back();
    const auto scheme = base_.find("://");
    const auto host = scheme == std::string::npos ? 0 : scheme + 3;
    const auto at = base_.find('@', host);
    if (scheme == std::string::npos || (at != std::string::npos && at < base_.find('/', host)))
      throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                  "document service: give its URL as http(s)://host:port, with "
                                  "no user or password (each app signs in as its own user)");
  }

  // The order matters: the flag is set before the wake-up so the woken thread sees it, and the
  // join comes before the clean-up because the listener uses multi_ until it returns.
  ~ServiceDocumentBackend() override {
    stop_ = true;
    if (multi_) curl_multi_wakeup(multi_);
    if (listener_.joinable()) listener_.join();
    if (multi_) curl_multi_cleanup(multi_);
  }

  bool checksAccess() const override { return true; }
  // caller_ has no lock and the listener reads it, so this must come before setChangeHandler. The
  // source is called both on requesting threads and on the listening one.
  void setCaller(CallerSource caller) override { caller_ = std::move(caller); }

  // Sent unsigned, as there is no user yet. The empty string, unlike no body, is what makes the
  // request a POST.
  Caller signUp() override {
    const auto answer = expect(request(service::kSignUp, std::nullopt, std::string()), false);
    try {
      const auto json = fnd::parseJSON(*answer);
      if (json.is_object() && json.contains("uid") && json["uid"].is_string() &&
          json.contains("secret") && json["secret"].is_string())
        return {json["uid"].get<std::string>(), json["secret"].get<std::string>()};
    } catch (const fnd::JSONError&) {
    }
    // Reached both when the body doesn't parse and when a field is absent or not a string.
    throw malformed("sign-up");
  }

  std::optional<std::string> read(const std::string& path) override {
    return expect(
        request(std::string(service::kDocument) + "?path=" + escaped(path), credentials()), true);
  }

  // Pages [a, b] with next "b", then [c] without next, give three entries from two requests. A
  // failure on a later page throws, and the entries gathered so far are dropped.
  std::vector<std::pair<std::string, std::string>> readCollection(
      const std::string& collection) override {
    // The service answers a page at a time; each names the id the next one starts after.
    std::vector<std::pair<std::string, std::string>> out;
    std::optional<std::string> after;
    do {
      std::string target = std::string(service::kCollection) + "?path=" + escaped(collection);
      if (after) target += "&after=" + escaped(*after);
      // With `mayBeMissing` false a 404 throws, so `answer` holds a body whenever it is
      // dereferenced below.
      const auto answer = expect(request(target, credentials()), false);
      try {
        const auto json = fnd::parseJSON(*answer);
        if (!json.is_object() || !json.contains("documents") || !json["documents"].is_array())
          throw malformed("a collection without documents");
        for (const auto& entry : json["documents"]) {
          if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() ||
              !entry[1].is_string())
            throw malformed("a collection's entry");
          out.emplace_back(entry[0].get<std::string>(), entry[1].get<std::string>());
        }
        const auto next = json.find("next");
        if (next == json.end()) break;
        // A page that names no later start than its own last document would never end.
        if (!next->is_string() || json["documents"].empty() || *next != out.back().first)
          throw malformed("a collection's next page");
        after = next->get<std::string>();
      } catch (const fnd::JSONError& e) {
        throw malformed(e.what());
      }
    } while (true);
    return out;
  }

  void writeChecked(const std::string& path, const std::string&,
                    const std::optional<std::string>& text, WriteMode mode) override {
    // Indexed by the WriteMode's numeric value, so the names must stand in the enumerators' order,
    // and a new mode needs its entry here.
    static constexpr const char* kModes[] = {"set", "merge", "create", "remove"};
    expect(request(std::string(service::kDocument) + "?path=" + escaped(path) +
                       "&mode=" + kModes[static_cast<int>(mode)],
                   credentials(), text.value_or("")),
           false);
  }

  std::optional<std::string> readTree(const std::vector<std::string>& under) override {
    return expect(request(treeTarget(under), credentials()), true);
  }

  void writeTreeChecked(const std::vector<std::string>& segments,
                        const std::string& value) override {
    expect(request(treeTarget(segments), credentials(), value), false);
  }

  // Throws without ever calling the function it is given; updateTree does the same.
  void transact(const std::string&, const std::function<void(Transaction&)>&) override {
    throw wholeWritesOnly();
  }
  void updateTree(const std::function<std::string(const std::optional<std::string>&)>&) override {
    throw wholeWritesOnly();
  }

  // Holds the caller's change stream on a thread of its own: opened again a second after it
  // is lost or refused, and at once for a new caller; each time it opens, "*" is handed on, so
  // nothing changed while it was closed is missed.
  void setChangeHandler(std::function<void(const std::string&)> handler) override {
    // Only the first handler given is kept: a later call, or an empty handler, changes nothing.
    if (listener_.joinable() || !handler) return;
    multi_ = curl_multi_init();
    if (!multi_) throw DocumentDatabaseError(DocumentErrorCode::internal, "out of memory");
    // The handler runs on this thread, not the one that set it. multi_ is made beforehand, since
    // both the listener and the destructor rely on it.
    listener_ = std::thread([this, handler = std::move(handler)] { listen(handler); });
  }

 private:
  using Clock = std::chrono::steady_clock;
  using Handler = std::function<void(const std::string&)>;

  struct Answer {
    long status = 0;
    std::string body;
  };

  static DocumentDatabaseError wholeWritesOnly() {
    return DocumentDatabaseError(DocumentErrorCode::internal,
                                 "document service: an app writes whole documents through the "
                                 "checked writes only");
  }

  // Segments travel as one percent-encoded JSON array, so a '/' or '&' inside a segment can't be
  // taken for a separator: {"a", "b"} becomes at=%5B%22a%22%2C%22b%22%5D.
  static std::string treeTarget(const std::vector<std::string>& segments) {
    return std::string(service::kTree) + "?at=" + escaped(fnd::serializeJSON(fnd::Json(segments)));
  }

  // The signed-in user, or none. Asked before any request, as the source may wait for a
  // sign-in that itself calls the service.
  std::optional<Caller> credentials() const { return caller_ ? caller_() : std::nullopt; }

  // The body of a successful answer; none for "nothing stored" where `mayBeMissing`. A failure
  // is thrown as the service stated it.
  static std::optional<std::string> expect(Answer answer, bool mayBeMissing) {
    // A 204 gives an empty string, not none, so "done, no content" stays distinct from "nothing
    // stored".
    if (answer.status == 200 || answer.status == 204) return std::move(answer.body);
    if (answer.status == 404 && mayBeMissing) return std::nullopt;
    throw service::failureOf(static_cast<int>(answer.status), answer.body);
  }

  DocumentDatabaseError transportFailure(const std::string& reason) const {
    return DocumentDatabaseError(DocumentErrorCode::unavailable,
                                 "document service at " + base_ + " unreachable: " + reason);
  }

  // One request on a pooled handle (its connection kept open for the next): a GET, or with
  // `body` a POST.
  Answer request(const std::string& target, const std::optional<Caller>& who,
                 const std::optional<std::string>& body = std::nullopt) {
    // A handle serves one request at a time and leaves the pool meanwhile, so several threads can
    // send at once, each on its own handle.
    Easy easy = takeHandle();
    CURL* c = easy.get();
    const std::string url = base_ + target;
    Headers headers;
    if (who)
      appendHeader(headers, "Authorization: " + service::authorization({who->uid, who->secret}));
    if (body) {
      appendHeader(headers, "Content-Type: application/json");
      // A header name without a value tells curl to leave that header out. Otherwise it may
      // announce a larger body with "Expect: 100-continue" and wait for the go-ahead before
      // sending it.
      appendHeader(headers, "Expect:");
    }
    Answer answer;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which don't suit a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (body) {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      // The explicit size keeps curl from measuring the text up to a zero byte. curl doesn't copy
      // POSTFIELDS, so `body` has to outlive the transfer, as it does here.
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
    }
    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    // The handle forgets this request's options (its error buffer and headers), not its
    // connection.
    curl_easy_reset(c);
    // Given back before the failure is thrown, so a failed request returns its handle too. It must
    // already be reset, since another thread may take it at once; `error` is local and stays
    // readable.
    giveHandle(std::move(easy));
    if (code != CURLE_OK) throw transportFailure(error[0] ? error : curl_easy_strerror(code));
    return answer;
  }

  Easy takeHandle() {
    {
      std::lock_guard lock(poolMutex_);
      if (!idle_.empty()) {
        // The handle given back last goes out first, as its connection is the likeliest to be
        // still open.
        Easy easy = std::move(idle_.back());
        idle_.pop_back();
        return easy;
      }
    }
    Easy easy(curl_easy_init());
    if (!easy) throw DocumentDatabaseError(DocumentErrorCode::internal, "out of memory");
    return easy;
  }

  // When the pool is full the handle is destroyed on return, closing its connection.
  void giveHandle(Easy easy) {
    std::lock_guard lock(poolMutex_);
    if (idle_.size() < kPooledHandles) idle_.push_back(std::move(easy));
  }

  // Waits on the multi handle (woken at once by the destructor), at most `wait`.
  void pause(std::chrono::milliseconds wait) {
    // Also returns early when the attached stream's socket has something to read.
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }

  void listen(const Handler& handler) {
    ChangeNotices notices;
    // Set one retry interval back so that the first attempt doesn't wait.
    auto tried = Clock::now() - kStreamRetry;
    std::string lastLogged;
    while (!stop_) {
      // Runs on every turn, so notices still held when a stream was lost go out while the next
      // attempt waits.
      notices.handOn(handler);
      const auto who = credentials();
      // Counted from the start of the last attempt: one refused after 200 ms waits another 800 ms,
      // while one that held for over a second is followed at once.
      const auto left = tried + kStreamRetry - Clock::now();
      if (!who || left > Clock::duration::zero()) {
        pause(notices.wait(kPollStep));
        continue;
      }
      tried = Clock::now();
      const std::string why = holdStream(*who, notices, handler);
      if (why.empty()) {
        tried = Clock::now() - kStreamRetry;  // a new caller: open again at once
      } else if (!stop_ && why != lastLogged) {
        // A service that stays down gives the same reason every second; it is logged once, until a
        // different reason takes its place.
        serviceLog().error("change notices wait: " + why);
        lastLogged = why;
      }
    }
  }

  // Holds one change stream as `who` until it is lost ("" when the caller changed instead);
  // says why it ended.
  std::string holdStream(const Caller& who, ChangeNotices& notices, const Handler& handler) {
    // Not taken from the pool, as the stream occupies its handle for as long as it lasts.
    Easy easy(curl_easy_init());
    if (!easy) return "out of memory";
    Stream stream;
    stream.easy = easy.get();
    Headers headers;
    appendHeader(headers, "Authorization: " + service::authorization({who.uid, who.secret}));
    appendHeader(headers, "Accept: text/event-stream");
    const std::string url = base_ + service::kChanges;
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, Stream::header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &stream);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Stream::body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &stream);
    // From here the transfer advances only inside curl_multi_perform, which calls Stream's
    // callbacks on this same thread; that is why Stream needs no lock.
    curl_multi_add_handle(multi_, c);
    std::string why;
    bool changedCaller = false;
    while (!stop_) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      if (stream.opened) {
        stream.opened = false;
        notices.add("*");
      }
      for (auto& place : stream.places) notices.add(std::move(place));
      stream.places.clear();
      notices.handOn(handler);
      // Tested after the places are taken, so lines that arrived together with the stream's end
      // are still handed on.
      if (!running) break;
      const auto now = credentials();
      // Signing out, another user or just a new secret ends the stream, which was authorised with
      // the old credentials.
      if (!now || now->uid != who.uid || now->secret != who.secret) {
        changedCaller = true;
        break;
      }
      // With a keep-alive every 15 seconds the limit is 35, so one late or lost keep-alive doesn't
      // drop the stream.
      if (Clock::now() - stream.heard > kStreamSilence) {
        why = "change stream from " + base_ + " went silent";
        break;
      }
      pause(notices.wait(kPollStep));
    }
    if (why.empty() && !changedCaller) {
      CURLcode code = CURLE_OK;
      int left = 0;
      // This multi handle carries one transfer at a time, so a finished message can only be this
      // stream's.
      while (CURLMsg* message = curl_multi_info_read(multi_, &left))
        if (message->msg == CURLMSG_DONE) code = message->data.result;
      long status = 0;
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
      // The transport error comes first, as the status may be 0 or incomplete then. A refusal is
      // told from its status and the body kept in `pending`; what is left is a stream the service
      // closed normally.
      if (code != CURLE_OK)
        why = transportFailure(error[0] ? error : curl_easy_strerror(code)).what();
      else if (!stream.open)
        why = service::failureOf(static_cast<int>(status), stream.pending).what();
      else
        why = "change stream from " + base_ + " ended";
    }
    // Must come before `easy` is destroyed at return, and leaves multi_ empty for the next
    // attempt.
    curl_multi_remove_handle(multi_, c);
    return changedCaller ? std::string() : why;
  }

  // Kept without trailing slashes, since the targets appended to it start with one.
  std::string base_;
  CallerSource caller_;
  // Guards idle_ alone and isn't held during a transfer.
  std::mutex poolMutex_;
  std::vector<Easy> idle_;
  // Null until setChangeHandler is called, which is why the destructor tests it.
  CURLM* multi_ = nullptr;  // the change stream's
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace

// Sends nothing yet: a malformed URL throws here, but an unreachable service shows only at the
// first request.
std::unique_ptr<DocumentBackend> makeServiceDocumentBackend(const std::string& url) {
  return std::make_unique<ServiceDocumentBackend>(url);
}

}  // namespace svc
