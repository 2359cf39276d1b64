/*
 * Tests the services that keep JSON line logs by calling them in a temporary container and reading
 * their files back. Most of these services are shared objects or static functions that outlive a
 * test, so the fixture turns collecting off again afterwards. Together the tests cover what is
 * written, what is held back until permission is given, and whether lines stay whole when threads
 * write at once.
 */
#include "platform/services/EventLog.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppEvents.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Messaging.h"
#include "platform/services/TrackingAuthorization.h"

namespace svc {
namespace {

// Parses a log into one value per line. A missing file gives an empty list, so a test can check
// that nothing was logged.
std::vector<fnd::Json> readLines(const std::string& name) {
  std::vector<fnd::Json> out;
  const auto path = fnd::Container::logs() / (name + ".jsonl");
  if (!fnd::FileManager::fileExists(path)) return out;
  const std::string text = fnd::readString(path);
  size_t start = 0;
  // Each pass moves just beyond a newline. For two lines of "{}" the text has 6 characters and
  // start goes 0, 3, 6, which ends the loop.
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "last line unterminated";
    out.push_back(fnd::parseJSON(text.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

class LogClientsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Analytics::setAnalyticsCollectionEnabled(false);
    AppEvents::shared().setAutoLogAppEventsEnabled(false);
    AppEvents::shared().setAdvertiserIDCollectionEnabled(false);
  }
  fnd::TemporaryContainer container_;
  // The manual clock stands still unless advanced, so a logged time can be compared exactly with
  // the clock read afterwards.
  fnd::ScopedClock clock_{fnd::ManualClock::make()};
};

TEST_F(LogClientsTest, AnalyticsWritesTypedEventsOnlyWhileCollecting) {
  Analytics::logEvent("dropped");
  EXPECT_TRUE(readLines("analytics").empty());
  Analytics::setAnalyticsCollectionEnabled(true);
  // 3 and 3.0 are equal as numbers, so the checks below look at the JSON type: the integer must
  // not turn into a float, nor the float into an integer.
  Analytics::logEvent("export", {{"count", int64_t{3}}, {"ratio", 3.0}, {"look", "NOE01"}});
  const auto lines = readLines("analytics");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "export");
  EXPECT_TRUE(lines[0]["parameters"]["count"].is_number_integer());
  EXPECT_TRUE(lines[0]["parameters"]["ratio"].is_number_float());
  EXPECT_EQ(lines[0]["parameters"]["look"], "NOE01");
  EXPECT_EQ(lines[0]["time"], fnd::Date(fnd::Clock::wallSeconds()).timeIntervalSince1970());
}

TEST_F(LogClientsTest, AppEventsWaitForTrackingAuthorisation) {
  auto& events = AppEvents::shared();
  events.setApplicationID("app-1");
  events.setAutoLogAppEventsEnabled(true);
  events.setAdvertiserIDCollectionEnabled(true);
  // Before authorisation the automatic launch event is held back, while the explicit event below
  // is written without an advertiser ID.
  events.applicationDidFinishLaunching({});
  events.logEvent("first_export");
  auto lines = readLines("app-events");
  ASSERT_EQ(lines.size(), 1u);  // no automatic launch event yet
  EXPECT_EQ(lines[0]["name"], "first_export");
  EXPECT_EQ(lines[0]["applicationID"], "app-1");
  EXPECT_FALSE(lines[0].contains("advertiserID"));

  // The setting supplies the user's answer, and the request that follows puts it into effect.
  fnd::UserDefaults::standard()->set(TrackingAuthorization::kAnswerSetting, "authorized");
  TrackingAuthorization::requestTrackingAuthorization({});
  events.applicationDidFinishLaunching({{"url", "mirvok://news"}});
  events.logEvent("first_export");
  // The call returns false, yet still leaves the "open" line checked below.
  EXPECT_FALSE(events.applicationOpenURL("mirvok://share?a=1"));
  lines = readLines("app-events");
  // The earlier line plus launch, export and open make 4, at indexes 0 to 3.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1]["name"], "app_launch");
  EXPECT_TRUE(lines[2].contains("advertiserID"));
  // The identifier must stay the same from one event to the next.
  EXPECT_EQ(lines[2]["advertiserID"], lines[1]["advertiserID"]);
  EXPECT_EQ(lines[3]["kind"], "open");
}

TEST_F(LogClientsTest, TrackingAnswerIsGivenOnceAndKept) {
  EXPECT_EQ(TrackingAuthorization::status(), TrackingAuthorization::Status::notDetermined);
  std::optional<TrackingAuthorization::Status> answered;
  TrackingAuthorization::requestTrackingAuthorization([&](auto s) { answered = s; });
  // The answer arrives through the main loop, so it is not there until the loop has run. With no
  // answer set, it is a denial.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(answered, TrackingAuthorization::Status::denied);
  // Changing the setting after the first answer must have no effect: the second request still
  // leaves the status denied, though the log then holds two lines.
  fnd::UserDefaults::standard()->set(TrackingAuthorization::kAnswerSetting, "authorized");
  TrackingAuthorization::requestTrackingAuthorization({});
  EXPECT_EQ(TrackingAuthorization::status(), TrackingAuthorization::Status::denied);
  EXPECT_EQ(readLines("tracking").size(), 2u);
}

TEST_F(LogClientsTest, BreadcrumbsStayWholeLinesUnderConcurrency) {
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  // Long lines make any interleaving show, as a line that does not parse or a wrong total.
  const std::string filler(300, 'x');
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) CrashReporter::log(std::to_string(t) + ":" + filler);
    });
  for (auto& t : threads) t.join();
  const auto lines = readLines("crash-breadcrumbs");
  // 8 threads with 200 lines each give 1600.
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
  // The thread number and colon come before the 300 filler characters, so an intact breadcrumb has
  // at least 302.
  for (const auto& line : lines) EXPECT_EQ(line["breadcrumb"].get<std::string>().size() > 300, true);
}

// Collects every token it is handed, so a test can check both the value and how often it came.
class TokenDelegate final : public MessagingDelegate {
 public:
  void didReceiveRegistrationToken(Messaging&, const std::string& token) override {
    tokens.push_back(token);
  }
  std::vector<std::string> tokens;
};

TEST_F(LogClientsTest, MessagingKeepsTokenAndTopicsAndNeverLogsTheToken) {
  auto delegate = std::make_shared<TokenDelegate>();
  Messaging::shared().setDelegate(delegate);
  // The token reaches the delegate through the main loop, and exactly once.
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->tokens.size(), 1u);
  EXPECT_EQ(Messaging::shared().registrationToken(), delegate->tokens[0]);
  Messaging::shared().subscribe("news");
  Messaging::shared().subscribe("tips");
  Messaging::shared().unsubscribe("tips");
  // Topics and token are read again after this reset and must be unchanged, with "tips" still
  // gone.
  fnd::UserDefaults::resetForTesting();
  EXPECT_EQ(Messaging::shared().topics(), std::set<std::string>{"news"});
  EXPECT_EQ(Messaging::shared().registrationToken(), delegate->tokens[0]);
  const std::string log = fnd::readString(fnd::Container::logs() / "messaging.jsonl");
  // Searching the raw text finds the token in whatever field it might appear.
  EXPECT_EQ(log.find(delegate->tokens[0]), std::string::npos);
}

}  // namespace
}  // namespace svc
