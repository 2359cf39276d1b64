/*
 * Runs http, https and file transfers on libcurl, into memory or into a temporary file. makeTask()
 * wraps a transfer in a closure that the task runs on a global queue at resume(): it turns away
 * what may not start, lets perform() do the blocking work, then queues the completion on the
 * session's own queue. A Transfer carries the URL, the output and the outcome through these
 * stages. Failures reach the completion as a URLError, while an HTTP status such as 404 is an
 * ordinary response.
 */
#include "platform/services/URLSession.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UUID.h"
#include "platform/services/DeviceConditions.h"

namespace svc {
namespace {

// unique_ptr does not call its deleter for null, so neither deleter here needs a check.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileDeleter {
  void operator()(FILE* f) const { std::fclose(f); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;
using File = std::unique_ptr<FILE, FileDeleter>;

// libcurl's global set-up must come before any handle is made; call_once keeps sessions built on
// several threads from running it twice.
void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// For failed transfers. A timeout noticed by the progress callback also arrives as
// CURLE_ABORTED_BY_CALLBACK, so perform() looks at timedOut before asking here.
URLError::Code codeFor(CURLcode rc) {
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return URLError::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST: return URLError::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return URLError::cannotConnectToHost;
    case CURLE_FILE_COULDNT_READ_FILE: return URLError::fileDoesNotExist;
    case CURLE_ABORTED_BY_CALLBACK: return URLError::cancelled;
    case CURLE_UNSUPPORTED_PROTOCOL: return URLError::unsupportedURL;
    case CURLE_URL_MALFORMAT: return URLError::badURL;
    // libcurl reports this when the write callback takes fewer bytes than it was given, for
    // instance on a full disk.
    case CURLE_WRITE_ERROR: return URLError::cannotCreateFile;
    default: return URLError::networkConnectionLost;
  }
}

}  // namespace

struct URLSession::Transfer {
  explicit Transfer(fnd::URL u) : url(std::move(u)) {}
  fnd::URL url;
  std::string body;
  // Set for downloads, and cleared again on failure, so the completion gets a path just when there
  // is a finished file.
  std::optional<std::filesystem::path> file;
  // Open while the transfer runs; whether it is set decides if the write callback fills the file
  // or body.
  File out;
  std::optional<URLResponse> response;
  std::optional<URLError> error;
  // Idle-timeout bookkeeping for the progress callback.
  URLSessionTask* task = nullptr;
  double timeout = 60;
  // Starts at -1 so that the first progress call, even with 0 bytes, counts as a change and
  // restarts the idle clock.
  curl_off_t lastBytes = -1;
  std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
  bool timedOut = false;
};

void URLSessionTask::resume() {
  State expected = State::suspended;
  // The exchange succeeds for one caller, so a second resume(), or one after completion, does
  // nothing.
  if (!state_.compare_exchange_strong(expected, State::running)) return;
  // The queued block owns the task, since the session holds it weakly and the caller may drop its
  // pointer right after resume().
  fnd::DispatchQueue::global(fnd::QoS::utility)->async([self = shared_from_this()] {
    self->run_(*self);
  });
}

// Raises a flag and returns. A task that has not begun sees it at its start, a running one at its
// next progress callback; the completion still runs, with the cancelled error.
void URLSessionTask::cancel() { cancelled_ = true; }

std::shared_ptr<URLSession> URLSession::make(URLSessionConfiguration configuration) {
  return std::make_shared<URLSession>(configuration);
}

URLSession::URLSession(URLSessionConfiguration configuration)
    : configuration_(configuration),
      delegateQueue_(fnd::DispatchQueue::make("com.mirvok.services.urlsession")) {
  initialiseCurl();
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(const fnd::URL& url, DataCompletion completion) {
  return makeTask(url, false, [completion = std::move(completion)](Transfer& t) {
    std::optional<fnd::Data> data;
    // On an error the data stays empty, so a partly received body is not passed on.
    if (!t.error) data = fnd::Data(t.body.begin(), t.body.end());
    if (completion) completion(data, t.response, t.error);
  });
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(const fnd::URL& url,
                                                         DownloadCompletion completion) {
  return makeTask(url, true, [completion = std::move(completion)](Transfer& t) {
    // The completion comes before the removal: a caller that wants the file must move or copy it
    // before returning.
    if (completion) completion(t.error ? std::nullopt : t.file, t.response, t.error);
    if (t.file) {
      std::error_code ec;
      // The completion may have moved the file away; the error_code form takes that without
      // throwing.
      std::filesystem::remove(*t.file, ec);
    }
  });
}

// The flag is read when a task starts to run, so a task made earlier but not yet under way fails
// as cancelled too.
void URLSession::finishTasksAndInvalidate() {
  std::lock_guard lock(mutex_);
  invalidated_ = true;
}

void URLSession::invalidateAndCancel() {
  std::lock_guard lock(mutex_);
  invalidated_ = true;
  // Entries whose task is already gone are skipped. cancel() merely sets a flag, so calling it
  // under the lock does not wait for a transfer.
  for (const auto& w : tasks_)
    if (auto t = w.lock()) t->cancel();
  tasks_.clear();
}

std::shared_ptr<URLSessionTask> URLSession::makeTask(const fnd::URL& url, bool toFile,
                                                     std::function<void(Transfer&)> finish) {
  // The closure owns the session while the session holds tasks weakly, so a session lives as long
  // as its tasks without an ownership cycle.
  auto run = [self = shared_from_this(), url, toFile, finish = std::move(finish)](URLSessionTask& task) {
    auto t = std::make_shared<Transfer>(url);
    t->task = &task;
    t->timeout = self->configuration_.timeoutIntervalForRequest;
    bool invalidated;
    {
      // The lock covers the copy of the flag alone; held through the transfer, it would block
      // every other task of the session.
      std::lock_guard lock(self->mutex_);
      invalidated = self->invalidated_;
    }
    const auto& scheme = url.scheme();
    // The order decides which error is reported: cancellation first, then Low Data Mode, then the
    // scheme. File URLs use no network, so the constrained check passes them by.
    if (invalidated || task.isCancelled()) {
      t->error.emplace(URLError::cancelled, "cancelled: " + url.absoluteString());
    } else if (!self->configuration_.allowsConstrainedNetworkAccess && !url.isFileURL() &&
               DeviceConditions::isLowDataMode()) {
      t->error.emplace(URLError::notConnectedToInternet,
                       "the network is constrained (Low Data Mode): " + url.absoluteString(),
                       URLError::NetworkUnavailableReason::constrained);
    } else if (!scheme || (*scheme != "http" && *scheme != "https" && *scheme != "file")) {
      t->error.emplace(URLError::unsupportedURL, "unsupported URL: " + url.absoluteString());
    } else {
      if (toFile) {
        // Named by this process, so a start-up sweep keeps it while the process runs.
        t->file = fnd::Container::tmp() /
                  ("download-" + std::to_string(fnd::ProcessInfo::processIdentifier()) + "-" +
                   fnd::UUID().uuidString() + ".tmp");
        t->out.reset(std::fopen(t->file->c_str(), "wb"));
        if (!t->out) {
          t->error.emplace(URLError::cannotCreateFile, "cannot create " + t->file->string());
          t->file.reset();
        }
      }
      if (!t->error) self->perform(*t);
      // Closes the file before the completion can read it or the branch below removes it.
      t->out.reset();
      if (t->error && t->file) {
        std::error_code ec;
        std::filesystem::remove(*t->file, ec);
        t->file.reset();
      }
    }
    // Set before the completion is queued, so the completion already finds the task completed.
    task.state_ = URLSessionTask::State::completed;
    self->delegateQueue_->async([t, finish] { finish(*t); });
  };
  auto task = std::make_shared<URLSessionTask>(URLSessionTask::Passkey(), std::move(run));
  std::lock_guard lock(mutex_);
  // Drops the entries of finished tasks, so the list does not grow with every transfer.
  std::erase_if(tasks_, [](const auto& w) { return w.expired(); });
  tasks_.push_back(task);
  return task;
}

// Blocks until the transfer ends and leaves either error or response set in t.
void URLSession::perform(Transfer& t) {
  Curl curl(curl_easy_init());
  if (!curl) {
    t.error.emplace(URLError::networkConnectionLost, "no transfer handle");
    return;
  }
  CURL* h = curl.get();
  // Zeroed because libcurl may fail without writing a text; an empty buffer selects
  // curl_easy_strerror() below.
  char reason[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, t.url.absoluteString().c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, reason);
  // Keeps libcurl from using signals for its timeouts, which do not mix with transfers on several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 16L);
  // A redirect may lead to the web only, never to a local file.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Limits the connection phase, e.g. 0.3 s becomes 300 ms. The transfer as a whole has no limit,
  // just the idle check in the progress callback.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.timeout * 1000));
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // The plus sign turns the lambda into a plain function pointer, which the variadic
  // curl_easy_setopt() needs. Returning less than n aborts the transfer.
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* user) -> size_t {
    auto& t = *static_cast<Transfer*>(user);
    if (t.out) return std::fwrite(data, 1, n, t.out.get());
    t.body.append(data, n);
    return n;
  });
  // Progress calls are off by default; without this line neither cancel() nor the idle timeout
  // would take effect.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION,
                   +[](void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) -> int {
                     auto& t = *static_cast<Transfer*>(user);
                     if (t.task->isCancelled()) return 1;
                     const auto now = std::chrono::steady_clock::now();
                     // Any new byte restarts the clock. With a timeout of 60, a count that last
                     // changed at 10 s and is still the same at 71 s gives 61 > 60 and aborts,
                     // while a slow but moving transfer goes on.
                     if (down + up != t.lastBytes) {
                       t.lastBytes = down + up;
                       t.lastProgress = now;
                     } else if (std::chrono::duration<double>(now - t.lastProgress).count() >
                                t.timeout) {
                       t.timedOut = true;
                       return 1;
                     }
                     return 0;
                   });
  const CURLcode rc = curl_easy_perform(h);
  // Bytes still in the stdio buffer can fail to reach the disk after libcurl reported success, so
  // the flush is checked before the download counts as done.
  if (t.out && std::fflush(t.out.get()) != 0 && rc == CURLE_OK) {
    t.error.emplace(URLError::cannotCreateFile, "cannot write " + t.file->string());
    return;
  }
  if (rc != CURLE_OK) {
    const auto code = t.timedOut ? URLError::timedOut : codeFor(rc);
    const std::string text = t.timedOut ? "the request timed out" : (*reason ? reason : curl_easy_strerror(rc));
    t.error.emplace(code, text + ": " + t.url.absoluteString());
    return;
  }
  URLResponse response{t.url};
  char* effective = nullptr;
  // After redirects this is the final address. The string belongs to the handle, so it is copied
  // while curl is still alive.
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    if (auto u = fnd::URL::fromString(effective)) response.url = *u;
  if (!t.url.isFileURL()) {
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
  }
  char* type = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
    response.mimeType = type;
    // "text/html; charset=utf-8" becomes "text/html"; without a semicolon find() gives npos and
    // the whole text stays.
    response.mimeType = response.mimeType.substr(0, response.mimeType.find(';'));
  }
  curl_off_t length = -1;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
    response.expectedContentLength = length;
  t.response = std::move(response);
}

}  // namespace svc
