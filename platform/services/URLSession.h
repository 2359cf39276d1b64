#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace fnd {
class DispatchQueue;
}

namespace svc {

// A failed transfer, in fnd::kURLErrorDomain under the platform's codes.
class URLError : public fnd::Error {
 public:
  enum Code : std::int64_t {
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    notConnectedToInternet = -1009,
    fileDoesNotExist = -1100,
    cannotCreateFile = -3000,
  };
  enum class NetworkUnavailableReason { none, constrained };

  URLError(Code code, const std::string& message,
           NetworkUnavailableReason reason = NetworkUnavailableReason::none)
      : fnd::Error(fnd::kURLErrorDomain, code, message), reason_(reason) {}
  NetworkUnavailableReason networkUnavailableReason() const { return reason_; }

 private:
  NetworkUnavailableReason reason_;
};

struct URLResponse {
  fnd::URL url;
  std::int64_t statusCode = -1;  // -1 when the response is not HTTP
  std::string mimeType;
  std::int64_t expectedContentLength = -1;
};

struct URLSessionConfiguration {
  // No caches, cookies or credentials kept: the only kind this session has.
  static URLSessionConfiguration ephemeral() { return {}; }
  bool allowsConstrainedNetworkAccess = true;
  double timeoutIntervalForRequest = 60;  // seconds without progress before failing
};

// One transfer; it starts at resume().
class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
 public:
  enum class State { suspended, running, completed };
  void resume();
  void cancel();
  State state() const { return state_; }

  struct Passkey {
   private:
    Passkey() = default;
    friend class URLSession;
  };
  URLSessionTask(Passkey, std::function<void(URLSessionTask&)> run) : run_(std::move(run)) {}
  bool isCancelled() const { return cancelled_; }

 private:
  friend class URLSession;
  std::function<void(URLSessionTask&)> run_;
  std::atomic<State> state_{State::suspended};
  std::atomic<bool> cancelled_{false};
};

// Data and download transfers of http, https and file URLs on libcurl. Completions run on the
// session's own serial queue. A session that disallows constrained access refuses at once, with
// that reason, while Low Data Mode is on.
class URLSession : public std::enable_shared_from_this<URLSession> {
 public:
  using DataCompletion = std::function<void(const std::optional<fnd::Data>&,
                                            const std::optional<URLResponse>&,
                                            const std::optional<URLError>&)>;
  // `location` is a temporary file, removed once the completion returns.
  using DownloadCompletion = std::function<void(const std::optional<std::filesystem::path>& location,
                                                const std::optional<URLResponse>&,
                                                const std::optional<URLError>&)>;

  static std::shared_ptr<URLSession> make(URLSessionConfiguration configuration);

  std::shared_ptr<URLSessionTask> dataTask(const fnd::URL& url, DataCompletion completion);
  std::shared_ptr<URLSessionTask> downloadTask(const fnd::URL& url, DownloadCompletion completion);

  // Lets running tasks end; later tasks fail as cancelled.
  void finishTasksAndInvalidate();
  // Cancels running tasks too.
  void invalidateAndCancel();

  const URLSessionConfiguration& configuration() const { return configuration_; }

  URLSession(URLSessionConfiguration configuration);  // use make()

 private:
  struct Transfer;
  std::shared_ptr<URLSessionTask> makeTask(const fnd::URL& url, bool toFile,
                                           std::function<void(Transfer&)> finish);
  void perform(Transfer& transfer);

  URLSessionConfiguration configuration_;
  std::shared_ptr<fnd::DispatchQueue> delegateQueue_;
  std::mutex mutex_;
  bool invalidated_ = false;
  std::vector<std::weak_ptr<URLSessionTask>> tasks_;
};

}  // namespace svc
