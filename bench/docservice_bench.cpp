// The document service under the load of honest users, beside the same work run straight
// against PostgreSQL, both at once on one cluster that syncs its commits to disk, so both
// halves meet the same load. Each user signs up, then for a few seconds merges a field into its
// own document, reads it back and waits a while before the next round, while it listens for
// changes. Through the service, on the shipped binary's limits, each user is an HTTP client of
// its own, connecting from one of kAddresses loopback addresses as a team's users come from a
// few networks, and holding a change stream; straight, the users share the service's own
// connection pool, of its size, calling the same checked functions, and one connection LISTENs.
// Latency is each call's, as the user sees it: p50 and p99, the calls per second, and the
// process's peak memory (server and users together). A second case runs the same users through
// two services behind haproxy and kills one.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/ServiceProtocol.h"
#include "platform/docdb/server/Announcer.h"
#include "platform/docdb/server/ConnectionPool.h"
#include "platform/docdb/server/DocumentServer.h"
#include "platform/docdb/server/testdata/BalancedServices.h"
#include "platform/docdb/server/testdata/ServiceLoad.h"
#include "platform/docdb/testdata/PostgresCluster.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPool = 16;
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(5);
// The pause between one user's rounds: each user makes about 2 calls every this often.
constexpr auto kThinkTime = std::chrono::milliseconds(200);
// The client addresses the users come from (127.0.0.2 and on).
constexpr int kAddresses = 50;

std::shared_ptr<const svc::AccessRules> rules() {
  static const auto loaded = std::make_shared<const svc::AccessRules>(svc::AccessRules::load(
      std::filesystem::path(MIRVOK_SOURCE_DIR) / "resources/services/access-rules.json"));
  return loaded;
}

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

// What one user's calls gave: their latencies and when the failed ones ended.
struct Sample {
  std::vector<double> latencyMs;
  std::vector<Clock::time_point> failedAt;
  std::vector<long> failedStatus;  // each failed call's, as failedAt
  std::map<long, int> failedBy;    // failed calls by their status (0: the transport failed)
  std::string firstError;

  void add(const svc::testing::RoundCall& call) {
    latencyMs.push_back(call.milliseconds);
    if (call.ok) return;
    failedAt.push_back(call.ended);
    failedStatus.push_back(call.status);
    ++failedBy[call.status];
    if (firstError.empty()) firstError = std::to_string(call.status) + " " + call.answer;
  }
  void add(const Sample& more) {
    latencyMs.insert(latencyMs.end(), more.latencyMs.begin(), more.latencyMs.end());
    failedAt.insert(failedAt.end(), more.failedAt.begin(), more.failedAt.end());
    failedStatus.insert(failedStatus.end(), more.failedStatus.begin(), more.failedStatus.end());
    for (const auto& [status, n] : more.failedBy) failedBy[status] += n;
    if (firstError.empty()) firstError = more.firstError;
  }
};

struct Load : Sample {
  double seconds = 0;
};

// Where the two halves wait for each other, so that they take their rounds at the same time.
using Meeting = std::barrier<>;

// Runs `round(user, sample)` for every user on a thread of its own, each waiting kThinkTime
// (spread at random) between rounds; keeps the calls made after the warm-up, while `meanwhile`
// runs (by default, for kMeasured).
template <class Round>
Load runUsers(
    int users, Meeting& meeting, Round round,
    const std::function<void()>& meanwhile = [] { std::this_thread::sleep_for(kMeasured); }) {
  meeting.arrive_and_wait();
  std::vector<Sample> samples(users);
  std::atomic<bool> stop{false};
  std::atomic<bool> measuring{false};
  std::vector<std::thread> threads;
  for (int u = 0; u < users; ++u)
    threads.emplace_back([&, u] {
      std::minstd_rand random(u + 1);
      std::uniform_int_distribution<int> think(0, 2 * int(kThinkTime.count()));
      std::this_thread::sleep_for(std::chrono::milliseconds(think(random)));
      while (!stop) {
        Sample round_;
        round(u, round_);
        if (measuring) samples[u].add(round_);
        std::this_thread::sleep_for(std::chrono::milliseconds(think(random)));
      }
    });
  std::this_thread::sleep_for(kWarmUp);
  measuring = true;
  const auto start = Clock::now();
  meanwhile();
  measuring = false;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (auto& t : threads) t.join();
  Load out;
  out.seconds = seconds;
  for (auto& s : samples) out.add(s);
  return out;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Measured {
  Load load;
  uint64_t notices = 0;
  int streams = 0;
  std::string failure;
};

std::string addressOf(int user) { return "127.0.0." + std::to_string(2 + user % kAddresses); }

// A database for the benchmark's users: its sign-ups from each address in a minute and a day are
// not what it measures, and are raised to take them all at once.
svc::testing::PostgresCluster::ServedDatabase benchDatabase(int users) {
  auto& cluster = svc::testing::PostgresCluster::durable();
  auto served = cluster.createServedDatabase(*rules());
  cluster.execute(served.superuser,
                  "UPDATE mirvok.quotas SET value = " + std::to_string(users) +
                      " WHERE name IN ('signUpsPerAddressPerMinute', 'signUpsPerAddressPerDay')");
  return served;
}

// Users of the service at `base`, signed up through it, each on its kept connection from its
// address, with what its change stream needs.
struct ServiceUsers {
  std::vector<std::unique_ptr<svc::testing::HttpUser>> clients;
  std::vector<svc::service::Credentials> who;
  std::vector<std::string> streamHeaders;
  std::vector<std::string> addresses;
  std::string failure;  // why a sign-up failed

  ServiceUsers(const std::string& base, int users) {
    for (int u = 0; u < users; ++u) {
      clients.push_back(std::make_unique<svc::testing::HttpUser>(base, addressOf(u)));
      std::string answer;
      const std::string none;
      if (const long status = clients.back()->call(svc::service::kSignUp, &none, answer);
          status != 200) {
        failure =
            "sign-up " + std::to_string(u) + " failed (" + std::to_string(status) + "): " + answer;
        return;
      }
      const auto json = fnd::parseJSON(answer);
      who.push_back({json["uid"].get<std::string>(), json["secret"].get<std::string>()});
      clients.back()->signIn(who.back());
      streamHeaders.push_back("Authorization: " + svc::service::authorization(who.back()));
      addresses.push_back(addressOf(u));
    }
  }

  // User `u`'s round through the service.
  void round(int u, Sample& sample) {
    static thread_local int count = 0;
    for (const auto& call : svc::testing::mergeAndRead(*clients[u], who[u].uid, ++count))
      sample.add(call);
  }
};

// Through the service: users sign up, open their change streams, then take their rounds.
Measured throughService(int users, const svc::testing::PostgresCluster::ServedDatabase& served,
                        Meeting& meeting) {
  Measured out;
  svc::DocumentServerOptions options;
  options.database = served.service;
  options.poolSize = kPool;
  auto server = svc::DocumentServer::start(options);
  ServiceUsers people(server->url(), users);
  if (!people.failure.empty()) {
    out.failure = people.failure;
    meeting.arrive_and_drop();
    return out;
  }
  svc::testing::ChangeStreams streams(server->url() + svc::service::kChanges, people.streamHeaders,
                                      people.addresses);
  out.load = runUsers(users, meeting, [&](int u, Sample& sample) { people.round(u, sample); });
  out.notices = streams.notices();
  out.streams = streams.open();
  return out;
}

// One checked call on a connection of the service's own pool, as the service makes it; its
// result, or none when it failed.
std::optional<svc::server::PgResult> callChecked(svc::server::ConnectionPool& pool, const char* sql,
                                                 const svc::server::Parameters& parameters) {
  auto lease = pool.acquire(Clock::now() + std::chrono::seconds(30));
  if (!lease) return std::nullopt;
  try {
    return svc::server::runStatement(lease->get(), sql, parameters);
  } catch (const svc::DocumentDatabaseError&) {
    return std::nullopt;
  }
}

// Straight to PostgreSQL: the same checked calls on the service's own pool, of its size, the
// writes' notices sent as the service sends them, and one listening connection.
Measured direct(int users, const svc::testing::PostgresCluster::ServedDatabase& served,
                Meeting& meeting) {
  Measured out;
  svc::server::ConnectionPool pool(served.service, kPool, 30000);
  svc::server::Announcer announcer(served.service, 30000);
  std::vector<svc::service::Credentials> who(users);
  for (int u = 0; u < users; ++u) {
    const auto made =
        callChecked(pool, "SELECT new_uid, new_secret FROM mirvok_api.sign_up($1)", {addressOf(u)});
    if (!made) {
      out.failure = "sign-up failed";
      meeting.arrive_and_drop();
      return out;
    }
    who[u] = {PQgetvalue(made->get(), 0, 0), PQgetvalue(made->get(), 0, 1)};
  }
  {
    std::atomic<uint64_t> notices{0};
    std::atomic<bool> stop{false};
    std::thread listener([&] {
      PGconn* c = PQconnectdb(served.service.c_str());
      PQclear(PQexec(c, "LISTEN mirvok_documents"));
      while (!stop) {
        pollfd fd{PQsocket(c), POLLIN, 0};
        poll(&fd, 1, 100);
        PQconsumeInput(c);
        while (PGnotify* n = PQnotifies(c)) {
          ++notices;
          PQfreemem(n);
        }
      }
      PQfinish(c);
    });
    out.load = runUsers(users, meeting, [&](int u, Sample& sample) {
      static thread_local int round = 0;
      const std::string path = "users/" + who[u].uid;
      const std::string body = svc::testing::mergeBody(++round);
      // Each call as the service's round reports it; the write's notice sent as the service
      // sends it.
      const auto timed = [&](const char* sql, const svc::server::Parameters& parameters,
                             bool write) {
        svc::testing::RoundCall call;
        const auto start = Clock::now();
        const auto result = callChecked(pool, sql, parameters);
        call.ok = result.has_value();
        if (call.ok && write && !PQgetisnull(result->get(), 0, 0))
          announcer.add(PQgetvalue(result->get(), 0, 0));
        call.ended = Clock::now();
        call.milliseconds = std::chrono::duration<double, std::milli>(call.ended - start).count();
        if (!call.ok) call.answer = "the checked call failed";
        sample.add(call);
      };
      timed(svc::server::kWriteAnnouncedLater, {who[u].uid, who[u].secret, path, body, "merge"},
            true);
      timed("SELECT mirvok_api.get_document($1, $2, $3)", {who[u].uid, who[u].secret, path}, false);
    });
    stop = true;
    listener.join();
    out.notices = notices;
  }
  return out;
}

// range(0) users straight and as many through the service, at the same time, each half over a
// pool of kPool connections. No call may fail; at 100 users the service's p50 may be at most 1.5
// times the straight one's and its p99 at most 50 ms. At 1,000 both pools are saturated and the
// ratio is printed only: the service's fair queue puts each address's calls in turn where the
// straight pool takes them as they come, which raises its median and lowers its tail.
void BM_HonestUsers(benchmark::State& state) {
  const int users = int(state.range(0));
  for (auto _ : state) {
    Meeting meeting(2);
    // Each half on a database of its own, made here: the cluster makes one at a time.
    const auto straightDatabase = benchDatabase(users);
    const auto servedDatabase = benchDatabase(users);
    // A half that fails before its rounds leaves the meeting, so the other goes on alone.
    const auto half = [&](auto run, const auto& database) {
      try {
        return run(users, database, meeting);
      } catch (const std::exception& e) {
        meeting.arrive_and_drop();
        Measured failed;
        failed.failure = e.what();
        return failed;
      }
    };
    auto straightHalf =
        std::async(std::launch::async, [&] { return half(direct, straightDatabase); });
    const auto served = half(throughService, servedDatabase);
    const auto straight = straightHalf.get();
    for (const auto& [name, m] : {std::pair{"straight", &straight}, std::pair{"service", &served}})
      if (!m->failure.empty()) {
        state.SkipWithError((std::string(name) + ": " + m->failure).c_str());
        return;
      }
    state.SetIterationTime(served.load.seconds);
    auto put = [&](const std::string& name, const Measured& m) {
      state.counters[name + "_p50_ms"] = percentile(m.load.latencyMs, 0.5);
      state.counters[name + "_p99_ms"] = percentile(m.load.latencyMs, 0.99);
      state.counters[name + "_calls/s"] = double(m.load.latencyMs.size()) / m.load.seconds;
      state.counters[name + "_notices"] = double(m.notices);
      state.counters[name + "_failed"] = double(m.load.failedAt.size());
    };
    put("direct", straight);
    put("service", served);
    state.counters["streams"] = served.streams;
    const double ratio = percentile(served.load.latencyMs, 0.5) /
                         std::max(1e-9, percentile(straight.load.latencyMs, 0.5));
    state.counters["p50_ratio"] = ratio;
    state.counters["peak_MB"] = peakMegabytes();
    const double p99 = percentile(served.load.latencyMs, 0.99);
    std::printf(
        "[%d users] straight p50 %.2f ms p99 %.2f ms %.0f calls/s, %zu failed; service p50 %.2f "
        "ms p99 %.2f ms %.0f calls/s, %zu failed, %d streams, %llu notices; %.2f times at p50; "
        "peak %.0f MB\n",
        users, percentile(straight.load.latencyMs, 0.5), percentile(straight.load.latencyMs, 0.99),
        double(straight.load.latencyMs.size()) / straight.load.seconds,
        straight.load.failedAt.size(), percentile(served.load.latencyMs, 0.5), p99,
        double(served.load.latencyMs.size()) / served.load.seconds, served.load.failedAt.size(),
        served.streams, static_cast<unsigned long long>(served.notices), ratio, peakMegabytes());
    for (const auto& [name, m] : {std::pair{"straight", &straight}, std::pair{"service", &served}})
      if (!m->load.failedAt.empty()) {
        const std::string what = std::string(name) + ": " +
                                 std::to_string(m->load.failedAt.size()) + " of " +
                                 std::to_string(m->load.latencyMs.size()) +
                                 " calls failed (the first: " + m->load.firstError + ")";
        state.SkipWithError(what.c_str());
        return;
      }
    if (users <= 100 && ratio > 1.5)
      state.SkipWithError(("the service's p50 is " + std::to_string(ratio) +
                           " times the straight one's (at most 1.5)")
                              .c_str());
    else if (users <= 100 && p99 > 50)
      state.SkipWithError(
          ("the service's p99 is " + std::to_string(p99) + " ms (at most 50)").c_str());
  }
}
BENCHMARK(BM_HonestUsers)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Before the kill, and how long after it the last failed call ended: from then on every call
// succeeded.
constexpr auto kBeforeKill = std::chrono::seconds(2);
constexpr auto kAfterKill = std::chrono::seconds(10);
constexpr double kRecoverySeconds = 5;

// range(0) users through two services of the shipped binary behind haproxy, each user with its
// change stream and its kept connection, as in BM_HonestUsers; one service is killed (SIGKILL)
// mid-load. Its streams open again on the survivor, which holds at most its stream limit; a user
// whose stream is refused or makes room for another's opens it again a second later, as the
// app does. It fails when a call fails before the kill, or past kRecoverySeconds after it.
void killOneOfTwo(benchmark::State& state, int users) {
  const auto served = benchDatabase(users);
  svc::testing::BalancedServices services(MIRVOK_DOCSERVER, served.service);
  ServiceUsers people(services.url(), users);
  if (!people.failure.empty()) {
    state.SkipWithError(people.failure.c_str());
    return;
  }
  svc::testing::ChangeStreams streams(services.url() + svc::service::kChanges, people.streamHeaders,
                                      people.addresses);
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (streams.open() < users && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int openBefore = streams.open();
  Meeting alone(1);
  Clock::time_point killed;
  uint64_t reopenedBefore = 0;
  const auto load = runUsers(
      users, alone, [&](int u, Sample& sample) { people.round(u, sample); },
      [&] {
        std::this_thread::sleep_for(kBeforeKill);
        reopenedBefore = streams.reopened();
        killed = Clock::now();
        services.kill(0);
        std::this_thread::sleep_for(kAfterKill);
      });
  const auto before = std::count_if(load.failedAt.begin(), load.failedAt.end(),
                                    [&](const auto& at) { return at < killed; });
  // The last failed call, and the last not refused for its address's or user's share (429),
  // which the load meets with or without a kill.
  double recovered = 0;
  double recoveredBut429 = 0;
  for (size_t i = 0; i < load.failedAt.size(); ++i) {
    const double after = std::chrono::duration<double>(load.failedAt[i] - killed).count();
    recovered = std::max(recovered, after);
    if (load.failedStatus[i] != 429) recoveredBut429 = std::max(recoveredBut429, after);
  }
  state.SetIterationTime(load.seconds);
  state.counters["calls/s"] = double(load.latencyMs.size()) / load.seconds;
  state.counters["failed"] = double(load.failedAt.size());
  state.counters["recovered_s"] = recovered;
  state.counters["recovered_but_429_s"] = recoveredBut429;
  state.counters["streams"] = streams.open();
  state.counters["streams_reopened"] = double(streams.reopened() - reopenedBefore);
  state.counters["peak_MB"] = peakMegabytes();
  std::string statuses;
  for (const auto& [status, n] : load.failedBy)
    statuses += " " + std::to_string(n) + " answered " + std::to_string(status) + ",";
  std::printf(
      "[%d users, 2 services, one killed] %d of %d streams open before the kill, %d "
      "after; %llu streams opened again; %zu of %zu calls failed (%ld before the kill;%s "
      "the first: %s), the last %.2f s after the kill, the last but 429s %.2f s after it; p50 "
      "%.2f ms p99 %.2f ms %.0f calls/s\n",
      users, openBefore, users, streams.open(),
      static_cast<unsigned long long>(streams.reopened() - reopenedBefore), load.failedAt.size(),
      load.latencyMs.size(), long(before), statuses.c_str(), load.firstError.c_str(), recovered,
      recoveredBut429, percentile(load.latencyMs, 0.5), percentile(load.latencyMs, 0.99),
      double(load.latencyMs.size()) / load.seconds);
  if (openBefore < users)
    state.SkipWithError(("only " + std::to_string(openBefore) + " of " + std::to_string(users) +
                         " streams opened before the kill")
                            .c_str());
  else if (before > 0)
    state.SkipWithError((std::to_string(before) + " calls failed before the kill").c_str());
  else if (recovered > kRecoverySeconds)
    state.SkipWithError(
        ("calls still failed " + std::to_string(recovered) + " s after the kill (at most 5)")
            .c_str());
}
void BM_BalancedServicesOneKilled(benchmark::State& state) {
  for (auto _ : state) {
    try {
      killOneOfTwo(state, int(state.range(0)));
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  }
}
BENCHMARK(BM_BalancedServicesOneKilled)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
