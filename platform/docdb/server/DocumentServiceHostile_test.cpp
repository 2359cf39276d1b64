// A hostile user A attacks through the document service with only what its app holds (its uid
// and secret) from its own address; B, an honest user at another address, keeps reading and
// writing its own document meanwhile, each call within kHonestBound, and a newcomer at a third
// address can still sign up. The service's client addresses come from a trusted proxy (the
// loopback) naming them in X-Forwarded-For.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/docdb/ServiceProtocol.h"
#include "platform/docdb/server/DocumentServer.h"
#include "platform/docdb/server/testdata/ServiceClient.h"
#include "platform/docdb/testdata/DatabaseFixture.h"
#include "platform/docdb/testdata/PostgresCluster.h"

namespace svc {
namespace {

using testing::Answer;
using testing::ChangeStream;
using testing::PostgresCluster;
using testing::ServiceClient;
using testing::SqlConnection;

// The longest any one of B's calls may take while A attacks.
constexpr double kHonestBound = 1.0;
// B's calls while the service is attacked: 99 in 100 within this, in an optimized build (a
// debug or sanitizer build's slowness is not the attack's; there only kHonestBound holds, and
// the process's memory is not bounded).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIRVOK_TEST_SANITIZED 1
#endif
#endif
#if defined(NDEBUG) && !defined(MIRVOK_TEST_SANITIZED) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
constexpr bool kOptimizedBuild = true;
#else
constexpr bool kOptimizedBuild = false;
#endif
constexpr double kHonestP99 = kOptimizedBuild ? 0.1 : kHonestBound;
// The most the database's temporary files may grow by during an attack, and the service
// process's memory.
constexpr long long kTempBytesCap = 64ll << 20;
constexpr long long kServiceMemoryCap = 256ll << 20;

constexpr const char* kAttackerAddress = "10.0.0.1";
constexpr const char* kHonestAddress = "10.0.0.2";
constexpr const char* kNewcomerAddress = "10.0.0.3";

struct Scene {
  PostgresCluster::ServedService served;
  ServiceClient a;
  ServiceClient b;
  std::string bDocument;

  explicit Scene(DocumentServerOptions options = {})
      : served(makeService(std::move(options))),
        a(served.server->url(), kAttackerAddress),
        b(served.server->url(), kHonestAddress) {
    if (!a.signUp() || !b.signUp()) throw std::runtime_error("sign-up refused");
    bDocument = "users/" + b.caller->uid;
    if (b.writeDocument(bDocument, "set", R"({"n":0,"uid":"b"})").status != 204)
      throw std::runtime_error("B's first write refused");
  }

  static PostgresCluster::ServedService makeService(DocumentServerOptions options) {
    options.trustedProxies = {"127.0.0.1"};
    return PostgresCluster::shared().createServedService(*testing::projectRules(),
                                                         std::move(options));
  }

  SqlConnection superuser() const { return SqlConnection(served.db.superuser); }
  long long tempBytes() const {
    return std::stoll(superuser().value(
        "SELECT temp_bytes FROM pg_stat_database WHERE datname = $1", {served.db.name}));
  }
};

// A figure of the service's process from /proc/self/status ("VmRSS:" in kB, "Threads:").
long long processStatus(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key)) return std::stoll(line.substr(key.size()));
  return 0;
}
long long residentBytes() { return processStatus("VmRSS:") * 1024; }
int processThreads() { return static_cast<int>(processStatus("Threads:")); }
// How many threads the service may add while attacked: its pools are made before.
constexpr int kServiceThreadsGrowth = 8;

// B's reads and writes of its own document, paced as an app's, on a thread of their own.
class HonestUser {
 public:
  explicit HonestUser(const Scene& scene) : scene_(scene), thread_([this] { run(); }) {}

  struct Measured {
    int calls = 0;
    std::vector<std::string> failures;
    double median = 0;
    double p99 = 0;
    double worst = 0;
  };
  int calls() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(seconds_.size());
  }
  Measured stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
    Measured m;
    m.calls = static_cast<int>(seconds_.size());
    m.failures = failures_;
    auto sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    m.median = sorted[sorted.size() / 2];
    m.p99 = sorted[(sorted.size() * 99 + 99) / 100 - 1];
    m.worst = sorted.back();
    return m;
  }

 private:
  void run() {
    for (int i = 1;; ++i) {
      record(scene_.b.writeDocument(scene_.bDocument, "merge", "{\"n\":" + std::to_string(i) + "}"),
             204, "write");
      record(scene_.b.getDocument(scene_.bDocument), 200, "read");
      std::unique_lock lock(mutex_);
      // An app's pace: a call or two every 50 ms, well within its rate.
      if (changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return stop_; })) return;
    }
  }
  void record(const Answer& answer, long expected, const char* what) {
    std::lock_guard lock(mutex_);
    seconds_.push_back(answer.seconds);
    if (answer.status != expected)
      failures_.push_back(std::string(what) + ": " + std::to_string(answer.status) + " " +
                          answer.body);
    changed_.notify_all();
  }

  const Scene& scene_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::vector<double> seconds_;
  std::vector<std::string> failures_;
  std::thread thread_;
};

// How many calls B makes while A attacks, at the least.
constexpr int kHonestCalls = 20;
constexpr int kHonestCallsForP99 = 200;

// Runs `step(thread, round)` on `threads` threads, round after round, until B (working from
// the start) has made kHonestCalls calls (kHonestCallsForP99 when a p99 is asked); then B's every
// call succeeded within the bound, and a newcomer from a third address (or connecting from
// `newcomerFrom`) signs up. B's p99 is printed beside `p99Bound`, its target: a figure of speed,
// which a loaded machine moves, and no pass or fail of the test.
void attackWhileOthersWork(const Scene& scene, const char* attack, int threads,
                           const std::function<void(int, int)>& step,
                           double p99Bound = kHonestBound, const std::string& newcomerFrom = "") {
  // Enough calls that a p99 is not merely the worst.
  const int calls = p99Bound < kHonestBound ? kHonestCallsForP99 : kHonestCalls;
  const int threadsBefore = processThreads();
  const long long memoryBefore = residentBytes();
  std::atomic<int> mostThreads{0};
  std::atomic<long long> mostMemory{0};
  HonestUser b(scene);
  std::vector<std::thread> all;
  for (int t = 0; t < threads; ++t)
    all.emplace_back([&, t] {
      for (int round = 0; round == 0 || b.calls() < calls; ++round) {
        step(t, round);
        if (t == 0) {
          mostThreads = std::max(mostThreads.load(), processThreads());
          mostMemory = std::max(mostMemory.load(), residentBytes());
        }
      }
    });
  for (auto& t : all) t.join();
  // Besides the attack's threads and B's, the service's own are a fixed few: none is a
  // connection's.
  const int grew = mostThreads - threadsBefore - threads - 1;
  const long long memoryGrew = mostMemory - memoryBefore;
  std::printf("[%s] the process's threads grew by %d past the attack's, memory by %lld bytes\n",
              attack, grew, memoryGrew);
  EXPECT_LE(grew, kServiceThreadsGrowth) << attack;
  // (A sanitizer's shadow memory grows with the process's.)
  if (kOptimizedBuild) {
    EXPECT_LE(memoryGrew, kServiceMemoryCap) << attack;
  }
  const auto m = b.stop();
  std::printf(
      "[%s] B: %d calls during the attack, median %.1f ms, p99 %.1f ms (target %.0f ms), "
      "worst %.1f ms\n",
      attack, m.calls, m.median * 1000, m.p99 * 1000, p99Bound * 1000, m.worst * 1000);
  EXPECT_TRUE(m.failures.empty()) << attack << ": " << m.failures.front();
  EXPECT_LT(m.worst, kHonestBound) << attack;
  ServiceClient newcomer(scene.served.server->url(), newcomerFrom.empty() ? kNewcomerAddress : "");
  newcomer.localAddress = newcomerFrom;
  EXPECT_TRUE(newcomer.signUp()) << attack << ": a newcomer's sign-up was refused";
}

std::string fields(size_t count) {
  std::string text = "{";
  for (size_t i = 0; i < count; ++i) text += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":1";
  return text + "}";
}

// Lever: a refused write that locked the row first (and a merge that grew with the square of
// its fields) held another's document. Refused writes are refused on an unlocked read, and a
// merge past the members' bound is refused before it reaches the database.
TEST(DocumentServiceHostile, RefusedMergeIntoAnothersDocumentHoldsNothing) {
  Scene scene;
  const auto past = scene.a.writeDocument(scene.bDocument, "merge", fields(40000));
  EXPECT_EQ(past.status, 400);
  EXPECT_LT(past.seconds, 0.5) << "the bound answered in " << past.seconds << " s";
  // A merge at the bound into one's own document is linear.
  const std::string refusedMerge = fields(19000);
  const auto own = scene.a.writeDocument("users/" + scene.a.caller->uid, "merge", refusedMerge);
  EXPECT_EQ(own.status, 204) << own.body;
  EXPECT_LT(own.seconds, 1.0);
  std::atomic<int> askedTheRules{0};
  attackWhileOthersWork(scene, "refused merge", 4, [&](int, int) {
    const auto refused = scene.a.writeDocument(scene.bDocument, "merge", refusedMerge);
    EXPECT_TRUE(refused.status == 403 || refused.status == 429)
        << refused.status << " " << refused.body;
    if (refused.status == 403) {
      ++askedTheRules;
      EXPECT_LT(refused.seconds, 0.5);
    }
  });
  EXPECT_GT(askedTheRules.load(), 0) << "no refused merge reached the database";
  std::printf("[refused merge] 40,000-field merge refused in %.1f ms; 19,000-field merge %.1f ms\n",
              past.seconds * 1000, own.seconds * 1000);
}

// Lever: a merge whose result must pass the size bound was computed in full (the merge and the
// walk of its result) and only then refused. It is refused from what the stored document and
// the request hold, before anything is merged, and the document stays as it was.
TEST(DocumentServiceHostile, MergePastTheSizeBoundIsRefusedBeforeItIsComputed) {
  Scene scene;
  const auto wide = [](const char* prefix, const char* value = "0123456789abcdef") {
    std::string text = "{";
    for (int i = 0; i < 19999; ++i)
      text += (i ? ",\"" : "\"") + std::string(prefix) + std::to_string(i) + "\":\"" + value + "\"";
    return text + "}";
  };
  const std::string own = "users/" + scene.a.caller->uid;
  ASSERT_EQ(scene.a.writeDocument(own, "set", wide("f")).status, 204);
  const std::string stored = scene.a.getDocument(own).body;
  const std::string growth = wide("g");
  const auto refused = scene.a.writeDocument(own, "merge", growth);
  EXPECT_EQ(refused.status, 400) << refused.body;
  EXPECT_EQ(scene.a.getDocument(own).body, stored);
  std::printf("[merge past the bound] refused in %.1f ms\n", refused.seconds * 1000);
  // Stored and request together pass the bound, but the merge replaces every field.
  const auto rewrite = scene.a.writeDocument(own, "merge", wide("f", "fedcba9876543210"));
  EXPECT_EQ(rewrite.status, 204) << rewrite.body;
  ASSERT_EQ(scene.a.writeDocument(own, "set", wide("f")).status, 204);

  // Nothing was merged or walked for the refusal; a merge within the bound still is.
  auto session = scene.superuser();
  ASSERT_EQ(session.run("BEGIN"), "ok");
  ASSERT_EQ(session.run("SET LOCAL track_functions = 'all'"), "ok");
  const auto merge = [&](const std::string& text) {
    session.run("SAVEPOINT merge");
    const auto outcome = session.run("SELECT mirvok_api.write_document($1, $2, $3, $4, 'merge')",
                                     {scene.a.caller->uid, scene.a.caller->secret, own, text});
    session.run(outcome == "ok" ? "RELEASE SAVEPOINT merge" : "ROLLBACK TO SAVEPOINT merge");
    return outcome;
  };
  const auto computed = [&] {
    return session.value(
        "SELECT coalesce(pg_stat_get_xact_function_calls('mirvok.merge_fields(jsonb,jsonb)'"
        "::regprocedure), 0)");
  };
  EXPECT_EQ(merge(growth), "22023");
  EXPECT_EQ(computed(), "0");
  EXPECT_EQ(merge(R"({"g":"x"})"), "ok");
  EXPECT_NE(computed(), "0");
  session.run("ROLLBACK");

  // The attacker's own calls may also wait past their deadline in its turn (503) where the
  // build is slow; none is merged.
  attackWhileOthersWork(scene, "merge past the bound", 4, [&](int, int) {
    const auto r = scene.a.writeDocument(own, "merge", growth);
    EXPECT_TRUE(r.status == 400 || r.status == 429 || r.status == 503) << r.status << " " << r.body;
  });
  EXPECT_EQ(scene.a.getDocument(own).body, stored);
}

// `bytes` random hex digits.
std::string randomText(size_t bytes) {
  std::mt19937 random(1);
  std::string text;
  for (size_t i = 0; i < bytes; ++i) text += "0123456789abcdef"[random() % 16];
  return text;
}

// Lever: rewriting one's own 1 MiB document at the request rate spent no quota and grew the
// database without bound. Each user has a budget of bytes written a minute (rewrites count), a
// rewrite that changes nothing writes nothing, and the database grows by about the budget.
TEST(DocumentServiceHostile, RewritesSpendABudgetAndTheDatabaseStaysWithinItsCap) {
  Scene scene;
  constexpr long long kBudget = 8ll << 20;
  ASSERT_EQ(scene.superuser().run("UPDATE mirvok.quotas SET value = $1 WHERE name = "
                                  "'bytesWrittenPerUserPerMinute'",
                                  {std::to_string(kBudget)}),
            "ok");
  const std::string own = "users/" + scene.a.caller->uid;
  const std::string blob = randomText(1000000);
  const auto document = [&](int n) {
    return "{\"n\":" + std::to_string(n) + ",\"blob\":\"" + blob + "\"}";
  };
  const std::string first = document(0);
  const auto version = [&] {
    return scene.superuser().value("SELECT xmin FROM mirvok.documents WHERE path = $1", {own});
  };
  ASSERT_EQ(scene.a.writeDocument(own, "set", first).status, 204);
  const auto written = version();
  for (const char* mode : {"set", "merge"}) {
    EXPECT_EQ(scene.a.writeDocument(own, mode, first).status, 204) << mode;
    EXPECT_EQ(version(), written) << mode << ": an unchanged rewrite wrote the row";
  }

  const auto databaseSize = [&] {
    return std::stoll(scene.superuser().value("SELECT pg_database_size(current_database())"));
  };
  const long long before = databaseSize();
  std::atomic<int> tried{0}, overBudget{0};
  attackWhileOthersWork(scene, "rewrites", 4, [&](int, int) {
    // Past B's calls, on until A has tried enough to have grown the database by 100 MB.
    while (tried < 100) {
      const auto r = scene.a.writeDocument(own, "set", document(++tried));
      EXPECT_TRUE(r.status == 204 || r.status == 429) << r.status << " " << r.body;
      if (r.body.find("bytes written") != std::string::npos) ++overBudget;
    }
  });
  const long long grown = databaseSize() - before;
  std::printf(
      "[rewrites] %d rewrites of 1 MB tried, %d past the budget; the database grew "
      "%.1f MB\n",
      tried.load(), overBudget.load(), grown / 1e6);
  EXPECT_GT(overBudget.load(), 0);
  EXPECT_LT(grown, 3 * kBudget) << "the database grew " << grown << " bytes";
}

// Lever: nothing bounded users per address per day or the database in all, and a full disk
// stops PostgreSQL for everyone. Sign-ups are counted per address and UTC day too, and past
// the database's size quota every write but a removal is refused; reads go on.
TEST(DocumentServiceHostile, SignUpsPerDayAndTheDatabaseSizeAreBounded) {
  Scene scene;
  auto superuser = scene.superuser();
  ASSERT_EQ(superuser.run("INSERT INTO mirvok.sign_ups (address, minute, count, session) "
                          "VALUES ($1, date_trunc('day', now(), 'UTC'), "
                          "mirvok.quota('signUpsPerAddressPerDay'), -1)",
                          {kAttackerAddress}),
            "ok");
  ServiceClient another(scene.served.server->url(), kAttackerAddress);
  EXPECT_FALSE(another.signUp()) << "a sign-up past the address's day was taken";
  ServiceClient newcomer(scene.served.server->url(), kNewcomerAddress);
  EXPECT_TRUE(newcomer.signUp());

  const std::string own = "users/" + scene.a.caller->uid;
  ASSERT_EQ(scene.a.writeDocument(own, "set", R"({"n":0})").status, 204);
  ASSERT_EQ(superuser.run("UPDATE mirvok.quotas SET value = pg_database_size(current_database()) "
                          "WHERE name = 'databaseBytes'"),
            "ok");
  // Each session measures the database at most every 5 s.
  testing::Answer full;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  for (int i = 1; std::chrono::steady_clock::now() < until; ++i) {
    full = scene.a.writeDocument(own, "set", "{\"n\":" + std::to_string(i) + "}");
    if (full.status != 204) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(full.status, 429) << full.body;
  EXPECT_NE(full.body.find("resourceExhausted"), std::string::npos) << full.body;
  EXPECT_NE(full.body.find("the database is full"), std::string::npos) << full.body;
  EXPECT_EQ(scene.b.getDocument(scene.bDocument).status, 200);
}

// Lever: A's logins held the server's connection slots. Now only the service connects, with at
// most its pool and its listener, and A gets its own share of requests and streams.
TEST(DocumentServiceHostile, TakesNoMoreThanItsShareOfConnections) {
  DocumentServerOptions options;
  options.poolSize = 8;
  Scene scene(options);
  std::atomic<int> busy{0};
  std::vector<std::unique_ptr<ChangeStream>> streams;
  for (int i = 0; i < 6; ++i) streams.push_back(std::make_unique<ChangeStream>(scene.a));
  const std::string merge = fields(5000);
  attackWhileOthersWork(scene, "connection share", 32, [&](int, int) {
    const auto r = scene.a.writeDocument(scene.bDocument, "merge", merge);
    EXPECT_TRUE(r.status == 403 || r.status == 429) << r.status << " " << r.body;
    if (r.status == 429) ++busy;
  });
  EXPECT_GT(busy.load(), 0) << "A's requests were never held to its share";
  int open = 0;
  for (auto& s : streams) {
    if (s->waitFor(": \n\n")) ++open;
  }
  EXPECT_EQ(open, options.streamsPerUser);
  const auto sessions = scene.superuser().value(
      "SELECT count(*) FROM pg_stat_activity WHERE usename = $1 AND datname = $2",
      {PostgresCluster::kServiceRole, scene.served.db.name});
  EXPECT_LE(std::stoi(sessions), options.poolSize + 1);
  EXPECT_EQ(scene.superuser().value("SELECT rolconnlimit FROM pg_roles WHERE rolname = $1",
                                    {PostgresCluster::kServiceRole}),
            "64");
}

// Attacks by connections come from a dozen hosts of the loopback's own (127.0.0.2 …), none a
// proxy; B and the newcomer then connect from hosts of their own.
constexpr int kAttackingHosts = 12;
std::string attackingHost(int i) { return "127.0.0." + std::to_string(2 + i); }
constexpr const char* kHonestHost = "127.0.0.20";
constexpr const char* kNewcomerHost = "127.0.0.21";
// The service's threads while attacked (besides any the test itself runs).
constexpr int kServiceThreadsCap = 48;

// Connections a test holds open, and which of them the service has closed.
struct HeldConnections {
  std::vector<int> fds;
  std::vector<bool> closed;
  ~HeldConnections() {
    for (const int fd : fds) close(fd);
  }
  void add(int fd) {
    if (fd < 0) return;
    fds.push_back(fd);
    closed.push_back(false);
  }
  // Looks for connections closed by the service, waiting up to `ms`; how many are closed.
  size_t closedNow(int ms = 0) {
    std::vector<pollfd> p;
    for (const int fd : fds) p.push_back({fd, POLLIN, 0});
    poll(p.data(), p.size(), ms);
    for (size_t i = 0; i < p.size(); ++i) {
      char byte;
      if (!closed[i] && (p[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
          recv(fds[i], &byte, 1, MSG_DONTWAIT) <= 0)
        closed[i] = true;
    }
    return static_cast<size_t>(std::count(closed.begin(), closed.end(), true));
  }
};

// Each attacking connection is a socket of the test's and another of the service's.
void allowFiles(rlim_t wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Lever: 100 idle connections from each of a dozen hosts filled the service's 1,024, a thread
// each, and B's connections were refused. Each host's share shrinks as the total fills; the
// connections cost no thread.
TEST(DocumentServiceHostile, IdleConnectionsFromADozenHostsLeaveOthersTheirs) {
  allowFiles(8192);
  Scene scene;
  scene.b.localAddress = kHonestHost;
  scene.b.timeoutSeconds = 5;
  const long long memoryBefore = residentBytes();
  HeldConnections held;
  for (int host = 0; host < kAttackingHosts; ++host)
    for (int i = 0; i < 100; ++i)
      held.add(testing::connectFrom(scene.served.server->port(), attackingHost(host)));
  // Those past their host's share are closed as they come in.
  size_t cut = held.closedNow(200);
  for (size_t before = 0; cut != before;) before = std::exchange(cut, held.closedNow(200));
  int mostThreads = 0;
  long long mostMemory = 0;
  attackWhileOthersWork(
      scene, "idle connections", 1,
      [&](int, int) {
        mostThreads = std::max(mostThreads, processThreads());
        mostMemory = std::max(mostMemory, residentBytes() - memoryBefore);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      },
      kHonestP99, kNewcomerHost);
  std::printf("[idle connections] %zu held, %zu cut; %d threads, memory grew %lld bytes\n",
              held.fds.size() - cut, cut, mostThreads, mostMemory);
  EXPECT_EQ(held.fds.size(), size_t(kAttackingHosts * 100)) << "the attack could not connect";
  EXPECT_LE(mostThreads, kServiceThreadsCap);
  EXPECT_LE(mostMemory, kServiceMemoryCap);
}

// Lever: a request line and headers trickled in a byte at a time were never cut off (the idle
// timeout counts from the last byte). They are cut at their deadline.
TEST(DocumentServiceHostile, SlowHeadersAreCutAtTheirDeadline) {
  DocumentServerOptions options;
  options.headerSeconds = 1;
  Scene scene(options);
  scene.b.localAddress = kHonestHost;
  HeldConnections held;
  for (int host = 0; host < kAttackingHosts; ++host)
    for (int i = 0; i < 8; ++i)
      held.add(testing::connectFrom(scene.served.server->port(), attackingHost(host)));
  ASSERT_EQ(held.fds.size(), size_t(kAttackingHosts * 8));
  const std::string line = "GET /v1/document?path=users%2Fsomeone HTTP/1.1\r\n";
  const auto started = std::chrono::steady_clock::now();
  double allCutAfter = -1;
  attackWhileOthersWork(
      scene, "slow headers", 1,
      [&](int, int round) {
        // A byte to each connection every 200 ms, until all are cut or 6 s have passed.
        for (size_t at = 0; round == 0 && allCutAfter < 0; ++at) {
          const double elapsed =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
          if (held.closedNow(200) == held.fds.size()) allCutAfter = elapsed;
          if (elapsed > 6) break;
          for (size_t i = 0; i < held.fds.size(); ++i)
            if (!held.closed[i]) send(held.fds[i], &line[at % line.size()], 1, MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      },
      kHonestP99, kNewcomerHost);
  std::printf("[slow headers] all %zu cut after %.1f s\n", held.fds.size(), allCutAfter);
  EXPECT_GE(allCutAfter, 0) << held.closedNow() << " of " << held.fds.size() << " cut in 6 s";
}

// Lever: change streams, 64 an address, from a dozen addresses filled the service. Streams are
// bounded in all; when full, the oldest stream of the address holding most makes room, so B
// still listens, and the streams cost no thread.
TEST(DocumentServiceHostile, StreamsFromADozenAddressesLeaveRoomForOthers) {
  DocumentServerOptions options;
  options.streamsPerUser = 64;
  options.streamsPerAddress = 16;
  options.streamLimit = 96;
  Scene scene(options);
  const int threadsBefore = processThreads();
  std::vector<ServiceClient> attackers;
  for (int i = 0; i < kAttackingHosts; ++i) {
    attackers.emplace_back(scene.served.server->url(), "10.1.0." + std::to_string(i));
    ASSERT_TRUE(attackers.back().signUp());
  }
  // Each address opens its streams in turn with the others', as many as it may.
  std::vector<std::unique_ptr<ChangeStream>> streams;
  for (int round = 0; round < options.streamsPerAddress; ++round)
    for (auto& attacker : attackers) {
      streams.push_back(std::make_unique<ChangeStream>(attacker));
      streams.back()->waitFor(": \n\n");
    }
  const size_t made = streams.size();
  auto live = [&] {
    return std::count_if(streams.begin(), streams.end(), [](auto& s) {
      return !s->ended() && s->text().find(": \n\n") != std::string::npos;
    });
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (live() > options.streamLimit && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_LE(live(), options.streamLimit) << "streams past the bound were kept";
  EXPECT_GE(live(), options.streamLimit - kAttackingHosts) << "more streams went than needed";
  const int serviceThreads = processThreads() - threadsBefore - static_cast<int>(live());
  ChangeStream bListens(scene.b);
  ASSERT_TRUE(bListens.waitFor(": \n\n")) << bListens.text();
  attackWhileOthersWork(
      scene, "streams", 1,
      [&](int t, int) {
        // A reopens what it lost, as an app would, and gets no more than its address's share.
        ChangeStream again(attackers[t]);
        again.waitFor(": \n\n");
      },
      kHonestP99);
  EXPECT_TRUE(bListens.waitFor("data: ")) << "B's stream heard none of B's writes";
  EXPECT_FALSE(bListens.ended());
  std::printf("[streams] %zu asked for, %ld open; the service's threads grew by %d\n", made, live(),
              serviceThreads);
  EXPECT_LE(serviceThreads, 4);
  for (auto& s : streams) s->cancel();
}

// Lever: a stream its client closed held its place until its next keep-alive, 15 s later. It
// is freed at once.
TEST(DocumentServiceHostile, AClosedStreamIsFreedAtOnce) {
  DocumentServerOptions options;
  options.streamsPerAddress = 2;
  Scene scene(options);
  auto first = std::make_unique<ChangeStream>(scene.a);
  ChangeStream second(scene.a);
  ASSERT_TRUE(first->waitFor(": \n\n"));
  ASSERT_TRUE(second.waitFor(": \n\n"));
  {
    ChangeStream refused(scene.a);
    EXPECT_EQ(refused.waitForEnd(), 429);
  }
  first.reset();
  bool opened = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!opened && std::chrono::steady_clock::now() < until) {
    ChangeStream again(scene.a);
    opened = again.waitFor(": \n\n");
  }
  EXPECT_TRUE(opened) << "the closed stream's place was not freed within 2 s";
}

// Lever: one address kept twice the pool's connections busy with costly requests, and B's
// calls waited behind them. An address has at most a quarter of the pool in flight, the rest
// of its requests wait their turn (a bounded few; past them it is refused), and callers take
// turns at the pool, so B's cheap calls wait behind no queue of A's costly ones.
TEST(DocumentServiceHostile, CostlyRequestsFromADozenAddressesWaitTheirTurn) {
  Scene scene;
  // Three users at each address, each with four requests at a time (a user's own limit) of
  // bodies of 400 kB: more than the quarter of the pool an address may have at it, and more
  // than it may keep waiting.
  constexpr int kUsersAnAddress = 3;
  std::vector<ServiceClient> attackers;
  for (int i = 0; i < kUsersAnAddress * kAttackingHosts; ++i) {
    attackers.emplace_back(scene.served.server->url(),
                           "10.2.0." + std::to_string(i / kUsersAnAddress));
    ASSERT_TRUE(attackers.back().signUp());
  }
  std::string costly = "{";
  for (int i = 0; i < 19000; ++i)
    costly += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":\"" + std::string(12, 'x') + "\"";
  costly += "}";
  std::atomic<int> refused{0};
  std::atomic<int> done{0};
  attackWhileOthersWork(
      scene, "costly requests", 4 * static_cast<int>(attackers.size()),
      [&](int t, int) {
        const auto& attacker = attackers[t % attackers.size()];
        const auto r = attacker.writeDocument("users/" + attacker.caller->uid, "set", costly);
        if (r.status == 204) {
          ++done;
        } else {
          // Refused once the address keeps as much waiting as it may, or waited its longest.
          const bool full =
              r.status == 429 && r.body.find("waiting from this address") != std::string::npos;
          const bool waitedLong = r.status == 503 && !r.retryAfter.empty();
          EXPECT_TRUE(full || waitedLong) << r.status << " " << r.body;
          ++refused;
          // Asked again shortly, so the address keeps more than it may waiting to go.
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      },
      kHonestP99);
  const int share = DocumentServerOptions{}.poolSize / 4;
  int mostInFlight = 0;
  for (int host = 0; host < kAttackingHosts; ++host) {
    const int most = scene.served.server->mostInFlight("10.2.0." + std::to_string(host));
    EXPECT_LE(most, share) << "10.2.0." << host << " had more than its share at the pool";
    mostInFlight = std::max(mostInFlight, most);
  }
  std::printf("[costly requests] %d done, %d refused; an address's most at the pool %d\n",
              done.load(), refused.load(), mostInFlight);
  EXPECT_GT(done.load(), 0);
  // The pool's places spread over twelve addresses, so whether one address holds its whole
  // share at once is up to timing (a slow build saw 3); FairQueue's own test pins that a share
  // fills. Here an address must at least have run requests side by side.
  EXPECT_GE(mostInFlight, 2) << "no address ran two requests at once: its share went unused";
  EXPECT_GT(refused.load(), 0) << "an address kept all it asked waiting";
}

// Lever: the sign-up quota's minute followed the caller's time zone. The service names the
// address, and the minute is the UTC one whatever any session says.
TEST(DocumentServiceHostile, SignsUpAtMostTheQuotaPerAddressAndMinute) {
  Scene scene;
  int accepted = 0;
  std::atomic<int> tried{0};
  attackWhileOthersWork(scene, "sign-ups", 1, [&](int, int) {
    ServiceClient attacker(scene.served.server->url(), kAttackerAddress);
    ++tried;
    if (attacker.signUp()) ++accepted;
  });
  // A's own sign-up counted too; the attack falls within at most two minutes.
  EXPECT_LE(accepted + 1, 20);
  EXPECT_GT(tried.load(), 20);
}

// Lever: any login could fill the notice queue. No user can notify; A's writes, which each
// send one notice, are held to its rate, and B's stream still hears B's change.
TEST(DocumentServiceHostile, CannotFillTheNoticeQueue) {
  Scene scene;
  std::atomic<int> written{0};
  const auto started = std::chrono::steady_clock::now();
  attackWhileOthersWork(scene, "notices", 4, [&](int t, int round) {
    const auto r =
        scene.a.writeDocument("shortLinks/a" + std::to_string(t) + "-" + std::to_string(round),
                              "create", R"({"to":"x"})");
    if (r.status == 204) ++written;
  });
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  DocumentServerOptions limits;
  EXPECT_LE(written.load(), limits.burst + limits.requestsPerSecond * elapsed + 1);
  EXPECT_LT(std::stod(scene.superuser().value("SELECT pg_notification_queue_usage()")), 0.5);
  ChangeStream stream(scene.b);
  ASSERT_TRUE(stream.waitFor(": \n\n"));
  ASSERT_EQ(scene.b.writeDocument("shortLinks/b1", "create", R"({"to":"y"})").status, 204);
  EXPECT_TRUE(stream.waitFor("data: shortLinks/b1\n\n")) << stream.text();
}

// Lever: a login could raise its work_mem and write unbounded temporary files. The service
// role's defaults are pinned and only a superuser may change them, and A's largest documents
// leave the temporary files and the service's memory under their caps.
TEST(DocumentServiceHostile, CannotRaiseTheServersMemoryOrTemporaryFiles) {
  Scene scene;
  {
    SqlConnection service(scene.served.db.service);
    ASSERT_TRUE(service.connected());
    EXPECT_EQ(service.value("SHOW work_mem"), "4MB");
    EXPECT_EQ(service.value("SHOW temp_file_limit"), "256MB");
    EXPECT_EQ(service.run("SET temp_file_limit = '10GB'"), "42501");
  }
  const long long tempBefore = scene.tempBytes();
  const long long memoryBefore = residentBytes();
  // A map 20 deep holding as many members as a body may: the most a check walks.
  std::string deep = "{\"f\":";
  for (int i = 0; i < 19; ++i) deep += "{\"map\":{\"k\":";
  deep += fields(19000);
  for (int i = 0; i < 19; ++i) deep += "}}";
  deep += "}";
  const std::string unbounded = std::string(12000, '[') + std::string(12000, ']');
  attackWhileOthersWork(scene, "memory and temporary files", 4, [&](int, int) {
    const auto r = scene.a.writeDocument("users/" + scene.a.caller->uid, "set", deep);
    EXPECT_TRUE(r.status == 204 || r.status == 400 || r.status == 429) << r.body;
    const auto refused = scene.a.writeDocument("users/" + scene.a.caller->uid, "set", unbounded);
    EXPECT_TRUE(refused.status == 400 || refused.status == 429) << refused.body;
  });
  const long long memoryGrowth = residentBytes() - memoryBefore;
  // A session's statistics are all counted once it has ended: the service stops, and its
  // sessions are waited for.
  scene.served.server.reset();
  auto superuser = scene.superuser();
  while (
      superuser.value("SELECT count(*) FROM pg_stat_activity WHERE usename = $1 AND datname = $2",
                      {PostgresCluster::kServiceRole, scene.served.db.name}) != "0")
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const long long tempGrowth = scene.tempBytes() - tempBefore;
  std::printf(
      "[memory and temporary files] temporary files grew %lld bytes; service memory %lld bytes\n",
      tempGrowth, memoryGrowth);
  EXPECT_LE(tempGrowth, kTempBytesCap);
  EXPECT_LE(memoryGrowth, kServiceMemoryCap);
}

// Lever: quotas were kept per whole parent path, so invented parents gave fresh buckets. The
// bucket is the collection's id, whatever its parents.
TEST(DocumentServiceHostile, InventedParentsShareOneQuota) {
  Scene scene;
  ASSERT_EQ(SqlConnection(scene.served.db.owner)
                .run("UPDATE mirvok.quotas SET value = 5 WHERE name = "
                     "'documentsPerUserPerCollection'"),
            "ok");
  int made = 0;
  Answer refused;
  attackWhileOthersWork(scene, "quota buckets", 1, [&](int, int round) {
    const auto r = scene.a.writeDocument("exports/e" + std::to_string(round) + "/fontUsage/f",
                                         "create", R"({"n":1})");
    if (r.status == 204)
      ++made;
    else if (r.status != 429 || r.body.find("quota") != std::string::npos)
      refused = r;
  });
  EXPECT_EQ(made, 5);
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.body.find("quota"), std::string::npos) << refused.body;
}

// Lever: users' logins named their uids in pg_roles, and the statistics views were theirs to
// read. No user has a login now, and the service's role reads no table or other session.
TEST(DocumentServiceHostile, NoRoleNamesAUserAndTheServiceReadsNoTable) {
  Scene scene;
  auto superuser = scene.superuser();
  for (const auto* user : {&scene.a, &scene.b})
    EXPECT_EQ(superuser.value("SELECT count(*) FROM pg_roles WHERE strpos(rolname, $1) > 0",
                              {user->caller->uid}),
              "0");
  SqlConnection service(scene.served.db.service);
  EXPECT_EQ(service.run("SELECT * FROM mirvok.users"), "42501");
  EXPECT_EQ(service.run("SELECT * FROM mirvok.documents"), "42501");
  EXPECT_EQ(service.run("SELECT * FROM pg_stat_activity"), "42501");
  EXPECT_EQ(service.run("SELECT mirvok.caller(NULL, NULL)"), "42501");
  // A role given nothing cannot even connect.
  superuser.run("CREATE ROLE mirvok_stranger LOGIN");
  EXPECT_FALSE(SqlConnection(PostgresCluster::shared().uri(scene.served.db.name, "mirvok_stranger"))
                   .connected());
  // All A may ask is what the service answers.
  attackWhileOthersWork(scene, "catalog", 2, [&](int, int) {
    const auto sql = scene.a.get("/v1/sql?q=SELECT%201");
    EXPECT_TRUE(sql.status == 404 || sql.status == 429);
    const auto users = scene.a.list("users");
    EXPECT_TRUE(users.status == 403 || users.status == 429);
  });
}

// Lever: an open sign-up transaction held its address's row. Every request is one statement
// in autocommit, so none holds a row past its end.
TEST(DocumentServiceHostile, NoSignUpHoldsARow) {
  Scene scene;
  std::atomic<int> slow{0};
  const ServiceClient attacker(scene.served.server->url(), kAttackerAddress);
  attackWhileOthersWork(scene, "sign-up rows", 8, [&](int, int) {
    const auto r = attacker.post(service::kSignUp, std::nullopt);
    EXPECT_TRUE(r.status == 200 || r.status == 429) << r.body;
    if (r.seconds >= kHonestBound) ++slow;
  });
  EXPECT_EQ(slow.load(), 0);
  EXPECT_EQ(scene.superuser().value("SELECT count(*) FROM pg_stat_activity WHERE usename = $1 "
                                    "AND state LIKE 'idle in transaction%'",
                                    {PostgresCluster::kServiceRole}),
            "0");
}

// Lever: plain JSON objects nested without bound. They count like maps: past the body's bound
// the service refuses them unread by the database, and within it the database's limit does.
TEST(DocumentServiceHostile, PlainObjectsNestNoDeeperThanMaps) {
  Scene scene;
  auto plain = [](int levels) {
    std::string text = "{\"f\":";
    for (int i = 0; i < levels; ++i) text += "{\"a\":";
    text += "1" + std::string(levels, '}') + "}";
    return text;
  };
  Answer deepest;
  Answer deeper;
  const std::string deepText = plain(12000);
  attackWhileOthersWork(scene, "plain nesting", 1, [&](int, int round) {
    const auto d = scene.a.writeDocument("users/" + scene.a.caller->uid, "set", deepText);
    if (round == 0) deepest = d;
    const auto e = scene.a.writeDocument("users/" + scene.a.caller->uid, "set", plain(30));
    if (round == 0) deeper = e;
  });
  EXPECT_EQ(deepest.status, 400);
  EXPECT_NE(deepest.body.find("nest deeper"), std::string::npos) << deepest.body;
  EXPECT_LT(deepest.seconds, 0.5);
  EXPECT_EQ(deeper.status, 400);
  EXPECT_NE(deeper.body.find("nested deeper than 20"), std::string::npos) << deeper.body;
}

// Lever: the shared sign-up login could change its role's defaults for every later user. No
// app holds a login, and the service role's defaults are the set-up's, which a later set-up
// puts back.
TEST(DocumentServiceHostile, NoUserCanChangeTheServiceRolesDefaults) {
  Scene scene;
  auto superuser = scene.superuser();
  const std::string defaults =
      "SELECT array_to_string(setconfig, ',') FROM pg_db_role_setting s JOIN pg_roles r "
      "ON r.oid = s.setrole WHERE r.rolname = $1 AND s.setdatabase = 0";
  const std::string pinned = superuser.value(defaults, {PostgresCluster::kServiceRole});
  for (const char* setting :
       {"statement_timeout=30s", "work_mem=4MB", "temp_file_limit=256MB",
        "idle_in_transaction_session_timeout=10s", "log_parameter_max_length=0"})
    EXPECT_NE(pinned.find(setting), std::string::npos) << setting << " in " << pinned;
  // Only the service and the owner may connect to the database.
  EXPECT_EQ(superuser.value("SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles "
                            "WHERE rolcanlogin AND NOT rolsuper "
                            "AND has_database_privilege(oid, $1, 'CONNECT')",
                            {scene.served.db.name}),
            std::string(PostgresCluster::kOwnerRole) + "," + PostgresCluster::kServiceRole);
  // Defaults changed behind the set-up's back are put back by the next set-up.
  ASSERT_EQ(superuser.run(std::string("ALTER ROLE ") + PostgresCluster::kServiceRole +
                          " SET work_mem = '1GB'"),
            "ok");
  setUpDocumentServer(scene.served.db.superuser, *testing::projectRules(),
                      PostgresCluster::kServiceRole);
  EXPECT_EQ(superuser.value(defaults, {PostgresCluster::kServiceRole}), pinned);
  // A signs up as often as its address may; the newcomer's sign-up is checked after.
  attackWhileOthersWork(scene, "role defaults", 1,
                        [&](int, int) { scene.a.post(service::kSignUp, std::nullopt); });
}

// Lever: a body's length said two ways, or twice, lets a request ride inside another's body
// past a proxy that reads it the other way; a NUL in the route was cut off and the rest
// served. Each is refused, and nothing smuggled in the body is answered.
TEST(DocumentServiceHostile, RequestsAreFramedOneWayAndRoutedWhole) {
  Scene scene;
  const std::string mine = "users/" + scene.a.caller->uid;
  ASSERT_EQ(scene.a.writeDocument(mine, "set", R"({"n":1})").status, 204);
  const std::string head = "Host: x\r\nX-Forwarded-For: " + std::string(kAttackerAddress) +
                           "\r\nAuthorization: " + service::authorization(*scene.a.caller) + "\r\n";
  const std::string write = "POST " + std::string(service::kDocument) +
                            "?path=" + ServiceClient::escaped(mine) + "&mode=set HTTP/1.1\r\n" +
                            head;
  const std::string smuggled = "GET " + std::string(service::kDocument) +
                               "?path=" + ServiceClient::escaped(mine) + " HTTP/1.1\r\n" + head +
                               "\r\n";
  struct Case {
    const char* what;
    std::string request;
  };
  const Case cases[] = {
      {"two different lengths", write + "Content-Length: 2\r\nContent-Length: " +
                                    std::to_string(2 + smuggled.size()) + "\r\n\r\n{}" + smuggled},
      {"a length and chunked",
       write + "Content-Length: 7\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" +
           smuggled},
      {"a NUL in the route", "GET " + std::string(service::kDocument) +
                                 "%00?path=" + ServiceClient::escaped(mine) + " HTTP/1.1\r\n" +
                                 head + "Connection: close\r\n\r\n"},
  };
  attackWhileOthersWork(
      scene, "framing", 1,
      [&](int, int) {
        for (const auto& c : cases) {
          const auto answer = testing::rawExchange(scene.served.server->port(), c.request);
          EXPECT_EQ(testing::statusOf(answer), 400) << c.what << ": " << answer;
          EXPECT_EQ(answer.find("HTTP/1.1 ", 1), std::string::npos) << c.what << ": " << answer;
        }
      },
      kHonestP99);
  EXPECT_EQ(fnd::parseJSON(scene.a.getDocument(mine).body), fnd::parseJSON(R"({"n":1})"));
}

// Lever: behind a proxy that adds its own X-Forwarded-For line, the client's own line named the
// address it was counted at, so A spent B's sign-ups. The lines are one list read from the
// right: A's sign-ups are its own address's.
TEST(DocumentServiceHostile, CannotNameAnotherAddressThroughAProxyThatAddsALine) {
  Scene scene;
  std::optional<bool> bSignedUp;
  attackWhileOthersWork(
      scene, "forwarded lines", 1,
      [&](int, int) {
        const auto r = scene.a.send("POST", service::kSignUp, std::nullopt,
                                    {std::string("X-Forwarded-For: ") + kHonestAddress});
        EXPECT_TRUE(r.status == 200 || r.status == 429) << r.body;
        // At once, in the minute A's own address was refused in.
        if (r.status == 429 && !bSignedUp)
          bSignedUp =
              ServiceClient(scene.served.server->url(), kHonestAddress).signUp().has_value();
      },
      kHonestP99);
  ASSERT_TRUE(bSignedUp) << "A's sign-ups were never refused";
  EXPECT_TRUE(*bSignedUp) << "B's sign-up was refused: A's were counted at B's address";
}

}  // namespace
}  // namespace svc
