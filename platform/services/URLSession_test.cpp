/*
 * Runs real transfers against a loopback server and local files, then checks how the path monitor
 * and power notifications follow the device conditions. fetch() and download() turn the
 * asynchronous calls into blocking ones: the completion fills an Outcome on the session's queue
 * and a Waiter hands it to the test thread. Each URLSessionTest has its own container and server.
 */
#include "platform/services/URLSession.h"

#include <gtest/gtest.h>

#include <condition_variable>

#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/services/DeviceConditions.h"
#include "platform/services/testdata/LoopbackServer.h"

namespace svc {
namespace {

// An absent body means the completion got no data, which differs from an empty one.
struct Outcome {
  std::optional<std::string> body;
  std::optional<URLResponse> response;
  std::optional<URLError> error;
  bool fileGoneAfter = false;
};

// Waits for a transfer's completion, which runs on the session's queue.
class Waiter {
 public:
  void done(Outcome o) {
    std::lock_guard lock(mutex_);
    outcome_ = std::move(o);
    // Notified with the lock still held, so wait() cannot return, and its caller destroy this
    // Waiter, before the call is done.
    ready_.notify_all();
  }
  Outcome wait() {
    std::unique_lock lock(mutex_);
    // The predicate looks at the stored outcome, so a completion that ran before wait() was called
    // is not missed.
    fnd::test::waitOrThrow(ready_, lock, [&] { return outcome_.has_value(); },
                           "the transfer's completion");
    return *outcome_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<Outcome> outcome_;
};

// The completion refers to the local waiter, which is why this function stays until the outcome is
// in.
Outcome fetch(const std::shared_ptr<URLSession>& session, const std::string& url) {
  Waiter waiter;
  session->dataTask(*fnd::URL::fromString(url), [&](const auto& data, const auto& response,
                                                    const auto& error) {
    Outcome o{std::nullopt, response, error};
    if (data) o.body = std::string(data->begin(), data->end());
    waiter.done(std::move(o));
  })->resume();
  return waiter.wait();
}

Outcome download(const std::shared_ptr<URLSession>& session, const std::string& url) {
  Waiter waiter;
  std::optional<std::filesystem::path> kept;
  session->downloadTask(*fnd::URL::fromString(url), [&](const auto& location, const auto& response,
                                                        const auto& error) {
    Outcome o{std::nullopt, response, error};
    if (location) {
      // Read inside the completion, as the file is removed once it returns.
      o.body = fnd::readString(*location);
      kept = location;
    }
    waiter.done(std::move(o));
  })->resume();
  auto outcome = waiter.wait();
  // The temporary file goes once the completion has returned.
  if (kept) {
    bool gone = false;
    // done() wakes this thread while the completion is still on its way out, so the removal may
    // come a moment later. The loop looks up to 200 times, yielding in between, before it reports
    // the file as still there.
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = !fnd::FileManager::fileExists(*kept);
      if (!gone) std::this_thread::yield();
    }
    outcome.fileGoneAfter = gone;
  }
  return outcome;
}

class URLSessionTest : public ::testing::Test {
 protected:
  fnd::TemporaryContainer container_;
  // The length 15 is needed: the text holds a zero byte, and without a count the string would end
  // there, after 9 bytes.
  testing::LoopbackServer server_{{{"/cover.jpg", std::string("\xFF\xD8picture\0bytes", 15)},
                                   {"/clip.mp4", std::string(200000, 'v')}}};
};

// A missing page still yields a response with status 404 and no error; error is kept for transfers
// that failed.
TEST_F(URLSessionTest, DataTasksReportStatusAndBody) {
  auto session = URLSession::make(URLSessionConfiguration::ephemeral());
  const auto ok = fetch(session, server_.url("/cover.jpg"));
  ASSERT_FALSE(ok.error) << ok.error->what();
  EXPECT_EQ(ok.response->statusCode, 200);
  EXPECT_EQ(ok.body, std::string("\xFF\xD8picture\0bytes", 15));
  EXPECT_EQ(ok.response->mimeType, "application/octet-stream");

  const auto missing = fetch(session, server_.url("/missing.jpg"));
  ASSERT_FALSE(missing.error);
  EXPECT_EQ(missing.response->statusCode, 404);
}

TEST_F(URLSessionTest, DownloadsGoToATemporaryFile) {
  auto session = URLSession::make(URLSessionConfiguration::ephemeral());
  const auto clip = download(session, server_.url("/clip.mp4"));
  ASSERT_FALSE(clip.error) << clip.error->what();
  EXPECT_EQ(clip.response->statusCode, 200);
  EXPECT_EQ(clip.body->size(), 200000u);
  // Shows that the session cleans up by itself when the completion leaves the file where it is.
  EXPECT_TRUE(clip.fileGoneAfter);
}

// Local files go through the same path as web transfers but keep the default status of -1. A
// missing file is an error without a response, unlike a missing web page.
TEST_F(URLSessionTest, FileURLsHaveNoStatus) {
  const auto file = container_.root() / "local.txt";
  fnd::writeAtomically(file, "local");
  auto session = URLSession::make(URLSessionConfiguration::ephemeral());
  const auto local = fetch(session, fnd::URL::fileURL(file).absoluteString());
  ASSERT_FALSE(local.error);
  EXPECT_EQ(local.body, "local");
  EXPECT_EQ(local.response->statusCode, -1);
  const auto missing = fetch(session, fnd::URL::fileURL(container_.root() / "none").absoluteString());
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->code(), URLError::fileDoesNotExist);
  EXPECT_FALSE(missing.response);
}

TEST_F(URLSessionTest, StalledServerTimesOut) {
  auto config = URLSessionConfiguration::ephemeral();
  // Short, so the test ends quickly. The progress callback aborts the idle transfer, and the
  // result must be timedOut, not the cancelled code that an abort would otherwise map to.
  config.timeoutIntervalForRequest = 0.3;
  const auto stalled = fetch(URLSession::make(config), server_.url("/stall"));
  ASSERT_TRUE(stalled.error);
  EXPECT_EQ(stalled.error->code(), URLError::timedOut);
  EXPECT_EQ(stalled.error->domain(), fnd::kURLErrorDomain);
}

TEST_F(URLSessionTest, ConstrainedSessionsAreRefusedAtOnceInLowDataMode) {
  DeviceConditions::setLowDataMode(true);
  auto config = URLSessionConfiguration::ephemeral();
  config.allowsConstrainedNetworkAccess = false;
  // An unchanged request count afterwards shows that the refusal came without contacting the
  // server.
  const int before = server_.requests();
  const auto refused = download(URLSession::make(config), server_.url("/clip.mp4"));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->networkUnavailableReason(),
            URLError::NetworkUnavailableReason::constrained);
  EXPECT_EQ(server_.requests(), before);
  // A session that allows constrained access still fetches.
  EXPECT_FALSE(fetch(URLSession::make(URLSessionConfiguration::ephemeral()),
                     server_.url("/cover.jpg")).error);
  // The setting lies outside the session, so it is put back for the tests that follow.
  DeviceConditions::setLowDataMode(false);
}

TEST_F(URLSessionTest, InvalidatedSessionsCancelNewTasks) {
  auto session = URLSession::make(URLSessionConfiguration::ephemeral());
  // Invalidated before the task exists, so the task finds the flag when it starts and fails
  // without a transfer.
  session->finishTasksAndInvalidate();
  const auto late = fetch(session, server_.url("/cover.jpg"));
  ASSERT_TRUE(late.error);
  EXPECT_EQ(late.error->code(), URLError::cancelled);
  // Turned away by the scheme check, before libcurl is involved.
  const auto bad = fetch(URLSession::make({}), "ftp://127.0.0.1/x");
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->code(), URLError::unsupportedURL);
}

TEST(PathMonitor, FollowsLowDataModeAndStopsWhenCancelled) {
  fnd::TemporaryContainer container;
  auto monitor = PathMonitor::make();
  std::vector<bool> seen;
  monitor->setPathUpdateHandler([&](const PathMonitor::Path& p) { seen.push_back(p.isConstrained); });
  monitor->start(fnd::DispatchQueue::main());
  // The handler runs on the main queue, so the loop must be drained after every step to let it be
  // called.
  fnd::RunLoop::main().runUntilIdle();
  DeviceConditions::setLowDataMode(true);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(monitor->currentPath().isConstrained);
  monitor->cancel();
  DeviceConditions::setLowDataMode(false);
  fnd::RunLoop::main().runUntilIdle();
  // The first value is the state reported at the start, the second the change to Low Data Mode.
  // The change back comes after cancel() and leaves no entry.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));

  int power = 0;
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      DeviceConditions::kPowerStateDidChangeNotification, nullptr, nullptr,
      [&](const auto&) { ++power; });
  DeviceConditions::setLowPowerMode(true);
  // Setting the same value again must not post a second notification, so the count stays at 1.
  DeviceConditions::setLowPowerMode(true);
  EXPECT_TRUE(DeviceConditions::isLowPowerModeEnabled());
  EXPECT_EQ(power, 1);
}

}  // namespace
}  // namespace svc
