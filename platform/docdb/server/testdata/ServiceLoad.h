#pragma once

// Honest users of the document service as apps are, for loads: each user's calls on one kept
// connection from a loopback address of its own, and every user's change stream on one thread,
// each opened again a second after it is lost or refused, as the app's client does.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/docdb/ServiceProtocol.h"

namespace svc::testing {

// One user's HTTP client: its own connection from its address, kept alive between calls.
class HttpUser {
 public:
  HttpUser(std::string base, std::string address)
      : base_(std::move(base)), address_(std::move(address)) {
    handle_ = curl_easy_init();
    curl_easy_setopt(handle_, CURLOPT_INTERFACE, address_.c_str());
  }
  ~HttpUser() {
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
  }
  HttpUser(const HttpUser&) = delete;
  HttpUser& operator=(const HttpUser&) = delete;

  void signIn(const service::Credentials& who) {
    curl_slist_free_all(headers_);
    headers_ =
        curl_slist_append(nullptr, ("Authorization: " + service::authorization(who)).c_str());
  }

  // The answer's status (0 when the transport failed) and body.
  long call(const std::string& target, const std::string* body, std::string& answer) {
    answer.clear();
    const std::string url = base_ + target;
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    if (body) {
      curl_easy_setopt(handle_, CURLOPT_POST, 1L);
      curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, long(body->size()));
    } else {
      curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    }
    if (const auto e = curl_easy_perform(handle_); e != CURLE_OK) {
      answer = curl_easy_strerror(e);
      return 0;
    }
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  std::string escaped(const std::string& text) {
    char* e = curl_easy_escape(handle_, text.c_str(), int(text.size()));
    std::string out = e;
    curl_free(e);
    return out;
  }

 private:
  static size_t appendBody(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }

  std::string base_;
  std::string address_;
  CURL* handle_;
  curl_slist* headers_ = nullptr;
};

// One call of a user's round: when it ended, how long it took and how it was answered.
struct RoundCall {
  std::chrono::steady_clock::time_point ended;
  double milliseconds = 0;
  long status = 0;  // 0: the transport failed
  bool ok = false;
  std::string answer;  // the body of a failed call
};

// What a user's round merges into its own document.
inline std::string mergeBody(int round) {
  return R"({"round": {"int": ")" + std::to_string(round) + "\"}}";
}

// A user's round as the app makes it: a field merged into its own document, then the document
// read back.
inline std::vector<RoundCall> mergeAndRead(HttpUser& user, const std::string& uid, int round) {
  const std::string target =
      std::string(service::kDocument) + "?path=" + user.escaped("users/" + uid);
  const std::string body = mergeBody(round);
  std::vector<RoundCall> calls;
  for (const bool write : {true, false}) {
    RoundCall c;
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    c.status = write ? user.call(target + "&mode=merge", &body, answer)
                     : user.call(target, nullptr, answer);
    c.ended = std::chrono::steady_clock::now();
    c.milliseconds = std::chrono::duration<double, std::milli>(c.ended - start).count();
    c.ok = c.status == (write ? 204 : 200);
    if (!c.ok) c.answer = answer.substr(0, 200);
    calls.push_back(std::move(c));
  }
  return calls;
}

// Every user's change stream, on one thread. A stream that ends (lost, refused, or making room
// for another's) is opened again a second later.
class ChangeStreams {
 public:
  static constexpr auto kRetry = std::chrono::seconds(1);

  // `headers[i]` authorises the stream from `addresses[i]`.
  ChangeStreams(const std::string& url, const std::vector<std::string>& headers,
                const std::vector<std::string>& addresses) {
    multi_ = curl_multi_init();
    for (size_t i = 0; i < headers.size(); ++i) {
      auto& s = streams_.emplace_back(std::make_unique<Stream>());
      s->owner = this;
      s->headers = curl_slist_append(nullptr, headers[i].c_str());
      s->handle = curl_easy_init();
      curl_easy_setopt(s->handle, CURLOPT_INTERFACE, addresses[i].c_str());
      curl_easy_setopt(s->handle, CURLOPT_URL, url.c_str());
      curl_easy_setopt(s->handle, CURLOPT_HTTPHEADER, s->headers);
      curl_easy_setopt(s->handle, CURLOPT_WRITEFUNCTION, &ChangeStreams::received);
      curl_easy_setopt(s->handle, CURLOPT_WRITEDATA, s.get());
      curl_easy_setopt(s->handle, CURLOPT_PRIVATE, s.get());
      curl_easy_setopt(s->handle, CURLOPT_NOSIGNAL, 1L);
      curl_multi_add_handle(multi_, s->handle);
    }
    thread_ = std::thread([this] { run(); });
  }
  ~ChangeStreams() {
    stop_ = true;
    thread_.join();
    for (auto& s : streams_) {
      if (s->added) curl_multi_remove_handle(multi_, s->handle);
      curl_easy_cleanup(s->handle);
      curl_slist_free_all(s->headers);
    }
    curl_multi_cleanup(multi_);
  }
  ChangeStreams(const ChangeStreams&) = delete;
  ChangeStreams& operator=(const ChangeStreams&) = delete;

  uint64_t notices() const { return notices_; }
  // Streams open now: answered 200 and not ended since.
  int open() const { return open_; }
  // Streams that ended and were opened again.
  uint64_t reopened() const { return reopened_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Stream {
    ChangeStreams* owner;
    CURL* handle;
    curl_slist* headers;
    bool added = true;
    bool answered = false;  // its answer's first byte came
    bool open = false;      // and it was a stream's
    Clock::time_point again;
  };

  void run() {
    while (!stop_) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Stream* s = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &s);
        curl_multi_remove_handle(multi_, s->handle);
        s->added = false;
        if (s->open) --open_;
        s->answered = s->open = false;
        s->again = Clock::now() + kRetry;
      }
      const auto now = Clock::now();
      for (auto& s : streams_)
        if (!s->added && s->again <= now) {
          curl_multi_add_handle(multi_, s->handle);
          s->added = true;
          ++reopened_;
        }
      curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
  }

  static size_t received(char* data, size_t size, size_t n, void* p) {
    auto* s = static_cast<Stream*>(p);
    if (!s->answered) {
      s->answered = true;
      long status = 0;
      curl_easy_getinfo(s->handle, CURLINFO_RESPONSE_CODE, &status);
      if (status == 200) s->open = true, ++s->owner->open_;
    }
    if (!s->open) return size * n;
    const std::string_view text(data, size * n);
    for (size_t at = text.find("data:"); at != std::string_view::npos;
         at = text.find("data:", at + 5))
      ++s->owner->notices_;
    return size * n;
  }

  CURLM* multi_;
  std::vector<std::unique_ptr<Stream>> streams_;
  std::atomic<uint64_t> notices_{0};
  std::atomic<int> open_{0};
  std::atomic<uint64_t> reopened_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace svc::testing
