/*
 * Makes blocking calls to the document service over libcurl, exchanges raw request text over plain
 * sockets, and follows a change stream in the background. Calls on ServiceClient end in send(),
 * which turns one transfer into an Answer; signUp() stores the credentials that later calls
 * present. ChangeStream copies those credentials once, when it is built, so a stream that should
 * be authorised needs the sign-up first. Its reader thread appends to a text under a mutex and
 * signals a condition variable, on which the waiting methods sleep.
 */
#pragma once

// A small HTTP client of the document service for its tests (libcurl), and a change stream read
// on a thread of its own.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/docdb/ServiceProtocol.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/testdata/Waiting.h"

namespace svc::testing {

struct Answer {
  // Stays 0 when the transfer failed or timed out, so 0 tells a transport failure from a refusal
  // by the service.
  long status = 0;
  std::string body;
  double seconds = 0;      // from the request's start to its whole answer
  std::string retryAfter;  // the Retry-After header's value, if sent
  std::string code() const {
    // A body that does not parse as JSON, an empty one included, gives "" rather than an
    // exception, so a test can compare the code of whatever answer it got.
    try {
      const auto json = fnd::parseJSON(body);
      if (json.is_object() && json.contains("code")) return json["code"].get<std::string>();
    } catch (const fnd::JSONError&) {
    }
    return "";
  }
};

class ServiceClient {
 public:
  // `forwardedFor`: the client address a trusted proxy would name (none: the peer's own).
  explicit ServiceClient(std::string base, std::string forwardedFor = "")
      : base_(std::move(base)), forwardedFor_(std::move(forwardedFor)) {}

  // While set, send() adds an Authorization header to each call; resetting it makes the client
  // anonymous again.
  std::optional<service::Credentials> caller;
  // The loopback address the client connects from (none: the system's choice).
  std::string localAddress;
  long timeoutSeconds = 60;  // for each call

  // Escapes a slash too, so a whole path fits in one query value: "users/a b" becomes
  // "users%2Fa%20b".
  static std::string escaped(const std::string& text) {
    char* e = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
  }

  Answer send(const std::string& method, const std::string& target,
              const std::optional<std::string>& body = std::nullopt,
              std::vector<std::string> headers = {}) const {
    // Each call has a handle of its own, so no connection or option carries over from one call to
    // the next.
    CURL* curl = curl_easy_init();
    Answer answer;
    curl_slist* list = nullptr;
    if (caller) headers.push_back("Authorization: " + service::authorization(*caller));
    if (!forwardedFor_.empty()) headers.push_back("X-Forwarded-For: " + forwardedFor_);
    // A header name with nothing after the colon removes that header: libcurl then sends a larger
    // body at once instead of first waiting for a 100 Continue.
    headers.push_back("Expect:");
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    const std::string url = base_ + target;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Keeps libcurl from using signals for its timeouts, which do not mix with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    if (!localAddress.empty()) curl_easy_setopt(curl, CURLOPT_INTERFACE, localAddress.c_str());
    if (method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      // libcurl keeps this pointer without copying, so the body must outlive the transfer. A POST
      // without a body still gets "" and size 0; with no data set, libcurl would read the body
      // from its read callback.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body ? body->data() : "");
      // The explicit size lets a body hold zero bytes, which would otherwise end it early.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(body ? body->size() : 0));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ServiceClient::collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ServiceClient::header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.retryAfter);
    const auto started = std::chrono::steady_clock::now();
    if (curl_easy_perform(curl) == CURLE_OK)
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
  }

  Answer get(const std::string& target) const { return send("GET", target); }
  Answer post(const std::string& target, const std::optional<std::string>& body) const {
    return send("POST", target, body);
  }

  Answer getDocument(const std::string& path) const {
    return get(std::string(service::kDocument) + "?path=" + escaped(path));
  }
  Answer writeDocument(const std::string& path, const std::string& mode,
                       const std::optional<std::string>& text) const {
    return post(std::string(service::kDocument) + "?path=" + escaped(path) + "&mode=" + mode, text);
  }
  Answer list(const std::string& collection) const {
    return get(std::string(service::kCollection) + "?path=" + escaped(collection));
  }

  // A new user, signed in on this client; none when refused.
  std::optional<service::Credentials> signUp() {
    const auto a = post(service::kSignUp, std::nullopt);
    // A refusal returns before `caller` is touched, so the client keeps the credentials it had.
    if (a.status != 200) return std::nullopt;
    const auto json = fnd::parseJSON(a.body);
    caller =
        service::Credentials{json["uid"].get<std::string>(), json["secret"].get<std::string>()};
    return caller;
  }

  const std::string& base() const { return base_; }
  const std::string& forwardedFor() const { return forwardedFor_; }

 private:
  // libcurl calls this once for each header line, which is not null-terminated, hence the view
  // with a length. For "Retry-After: 5\r\n" the rest after the name is " 5\r\n"; first and last
  // are both 1, which leaves "5".
  static size_t header(char* data, size_t size, size_t n, void* out) {
    const std::string_view line(data, size * n);
    constexpr std::string_view kName = "retry-after:";
    if (line.size() > kName.size() && strncasecmp(line.data(), kName.data(), kName.size()) == 0) {
      auto value = line.substr(kName.size());
      const auto first = value.find_first_not_of(" \t");
      const auto last = value.find_last_not_of(" \t\r\n");
      *static_cast<std::string*>(out) =
          first == std::string_view::npos ? "" : std::string(value.substr(first, last - first + 1));
    }
    // Any other count than the one received would make libcurl abort the transfer, so lines of no
    // interest are counted as taken too.
    return size * n;
  }
  static size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }

  std::string base_;
  std::string forwardedFor_;
};

// A connection to the service's `port` on the loopback from `from`; -1 when none was made.
inline int connectFrom(int port, const std::string& from) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port lets the system pick a free one at bind; only the source address is fixed.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// Sends `request` as it is, from `localAddress`, and reads the answer until the service closes
// the connection or `seconds` pass; the answer's text ("" for none).
inline std::string rawExchange(int port, const std::string& request,
                               const std::string& localAddress = "127.0.0.1", double seconds = 5) {
  const int fd = connectFrom(port, localAddress);
  if (fd < 0) return "";
  std::string answer;
  // MSG_NOSIGNAL turns a write to a connection the service already closed into an error instead of
  // a SIGPIPE that would end the test process.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      // The wait is worked out anew on each turn, so `seconds` bounds the whole exchange: with 5
      // seconds and data after 1.2, the next poll waits at most 3800 ms. Whatever arrived by the
      // deadline is still returned.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  return answer;
}

// The status code of an answer's text; 0 for none.
inline long statusOf(const std::string& answer) {
  // "HTTP/1.1 200" is 12 characters long with its code at offset 9; anything shorter cannot hold a
  // full code.
  if (!answer.starts_with("HTTP/1.") || answer.size() < 12) return 0;
  return std::strtol(answer.c_str() + 9, nullptr, 10);
}

// A change stream of the service, read until it is destroyed.
class ChangeStream {
 public:
  ChangeStream(const ServiceClient& client) {
    headers_ = nullptr;
    if (client.caller)
      headers_ = curl_slist_append(
          headers_, ("Authorization: " + service::authorization(*client.caller)).c_str());
    if (!client.forwardedFor().empty())
      headers_ = curl_slist_append(headers_, ("X-Forwarded-For: " + client.forwardedFor()).c_str());
    url_ = client.base() + service::kChanges;
    // Started last, once the headers and URL are complete: the reader uses both without the lock,
    // and nothing changes them while it runs.
    thread_ = std::thread([this] { read(); });
  }
  ~ChangeStream() {
    // The order matters: the flag lets the transfer end, the join waits for that, and only then
    // may the header list go, as libcurl uses it throughout the transfer.
    stop_ = true;
    thread_.join();
    curl_slist_free_all(headers_);
  }

  // Waits until the text received holds `what` or the stream ended; whether it holds it.
  bool waitFor(const std::string& what) {
    std::unique_lock lock(mutex_);
    // Searches all the text so far, so a notice split over two chunks is still found. An ended
    // stream wakes the wait early, and the final search decides the result then and after a
    // timeout alike.
    received_.wait_for(lock, kUntil,
                       [&] { return text_.find(what) != std::string::npos || ended_; });
    return text_.find(what) != std::string::npos;
  }
  // Waits until the stream ended; its status.
  long waitForEnd() {
    std::unique_lock lock(mutex_);
    received_.wait_for(lock, kUntil, [&] { return ended_; });
    // Also 0 when the wait ran out first; ended() tells the two apart.
    return status_;
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  bool ended() {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  // Closes the stream without waiting (its destruction waits for the reader).
  void cancel() { stop_ = true; }

 private:
  void read() {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ChangeStream::collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // libcurl calls the progress function only with this switched off, and without it a quiet
    // stream could not be stopped.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ChangeStream::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Blocks for the stream's whole life. No timeout is set, so it returns when the service
    // closes, the transfer fails or progress() aborts it.
    curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Status and end are set under one lock, so a waiter that sees the end also sees the status.
    std::lock_guard lock(mutex_);
    status_ = status;
    ended_ = true;
    received_.notify_all();
  }
  static size_t collect(char* data, size_t size, size_t n, void* self) {
    auto& s = *static_cast<ChangeStream*>(self);
    std::lock_guard lock(s.mutex_);
    s.text_.append(data, size * n);
    s.received_.notify_all();
    return size * n;
  }
  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Nonzero aborts the transfer. libcurl asks about once a second even when no data flows, so a
    // stop may take that long to be noticed.
    return static_cast<ChangeStream*>(self)->stop_ ? 1 : 0;
  }

  static inline const auto kUntil = std::chrono::duration<double>(fnd::test::kWaitBound);

  std::string url_;
  curl_slist* headers_;
  // Atomic because the reader polls it without taking the mutex.
  std::atomic<bool> stop_{false};
  // Guards text_, ended_ and status_, which the reader writes and the test's thread reads.
  std::mutex mutex_;
  std::condition_variable received_;
  std::string text_;
  bool ended_ = false;
  long status_ = 0;
  std::thread thread_;
};

}  // namespace svc::testing
