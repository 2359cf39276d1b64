// The document service under the load of honest users, beside the same work run straight
// against PostgreSQL, both at once on one cluster that syncs its commits to disk, so both
// halves meet the same load. Each user signs up, then for a few seconds merges a field into its
// own document, reads it back and waits a while before the next round, while it listens for
// changes. Through the service, on the shipped binary's limits, each user is an HTTP client of
// its own, connecting from one of kAddresses loopback addresses as a team's users come from a
// few networks, and holding a change stream; straight, the users share the service's own
// connection pool, of its size, calling the same checked functions, and one connection LISTENs.
// Latency is each call's, as the user sees it: p50 and p99, the calls per second, and the
// process's peak memory (server and users together).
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
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/ServiceProtocol.h"
#include "platform/docdb/server/ConnectionPool.h"
#include "platform/docdb/server/DocumentServer.h"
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

size_t appendBody(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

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

  void signIn(const svc::service::Credentials& who) {
    curl_slist_free_all(headers_);
    headers_ = curl_slist_append(nullptr,
                                 ("Authorization: " + svc::service::authorization(who)).c_str());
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
  std::string base_;
  std::string address_;
  CURL* handle_;
  curl_slist* headers_ = nullptr;
};

// Every user's change stream, on one thread.
class ChangeStreams {
 public:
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
      curl_easy_setopt(s->handle, CURLOPT_NOSIGNAL, 1L);
      curl_multi_add_handle(multi_, s->handle);
    }
    thread_ = std::thread([this] {
      int running = 1;
      while (!stop_ && running) {
        curl_multi_perform(multi_, &running);
        curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
      }
    });
  }
  ~ChangeStreams() {
    stop_ = true;
    thread_.join();
    for (auto& s : streams_) {
      curl_multi_remove_handle(multi_, s->handle);
      curl_easy_cleanup(s->handle);
      curl_slist_free_all(s->headers);
    }
    curl_multi_cleanup(multi_);
  }
  uint64_t notices() const { return notices_; }
  // Streams that have had their first byte.
  int open() const { return opened_; }

 private:
  struct Stream {
    ChangeStreams* owner;
    CURL* handle;
    curl_slist* headers;
    bool opened = false;
  };
  static size_t received(char* data, size_t size, size_t n, void* p) {
    auto* s = static_cast<Stream*>(p);
    if (!s->opened) s->opened = true, ++s->owner->opened_;
    const std::string_view text(data, size * n);
    for (size_t at = text.find("data:"); at != std::string_view::npos;
         at = text.find("data:", at + 5))
      ++s->owner->notices_;
    return size * n;
  }
  CURLM* multi_;
  std::vector<std::unique_ptr<Stream>> streams_;
  std::atomic<uint64_t> notices_{0};
  std::atomic<int> opened_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Sample {
  std::vector<double> latencyMs;
  int errors = 0;
  std::string firstError;
};

struct Load {
  std::vector<double> latencyMs;
  int errors = 0;
  std::string firstError;
  double seconds = 0;
};

// Where the two halves wait for each other, so that they take their rounds at the same time.
using Meeting = std::barrier<>;

// Runs `round(user, sample)` for every user on a thread of its own, each waiting kThinkTime
// (spread at random) between rounds; keeps the calls made after the warm-up.
template <class Round>
Load runUsers(int users, Meeting& meeting, Round round) {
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
        if (measuring) {
          auto& s = samples[u];
          s.latencyMs.insert(s.latencyMs.end(), round_.latencyMs.begin(), round_.latencyMs.end());
          s.errors += round_.errors;
          if (s.firstError.empty()) s.firstError = round_.firstError;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(think(random)));
      }
    });
  std::this_thread::sleep_for(kWarmUp);
  measuring = true;
  const auto start = Clock::now();
  std::this_thread::sleep_for(kMeasured);
  measuring = false;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (auto& t : threads) t.join();
  Load out;
  out.seconds = seconds;
  for (auto& s : samples) {
    out.latencyMs.insert(out.latencyMs.end(), s.latencyMs.begin(), s.latencyMs.end());
    out.errors += s.errors;
    if (out.firstError.empty()) out.firstError = s.firstError;
  }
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

std::string mergeBody(int round) { return R"({"round": {"int": ")" + std::to_string(round) + "\"}}"; }

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

// Through the service: users sign up, open their change streams, then take their rounds.
Measured throughService(int users, const svc::testing::PostgresCluster::ServedDatabase& served,
                        Meeting& meeting) {
  Measured out;
  svc::DocumentServerOptions options;
  options.database = served.service;
  options.poolSize = kPool;
  auto server = svc::DocumentServer::start(options);
  std::vector<std::unique_ptr<HttpUser>> clients;
  std::vector<svc::service::Credentials> who(users);
  std::vector<std::string> streamHeaders;
  std::vector<std::string> addresses;
  for (int u = 0; u < users; ++u) {
    clients.push_back(std::make_unique<HttpUser>(server->url(), addressOf(u)));
    std::string answer;
    const std::string none;
    if (const long status = clients.back()->call(svc::service::kSignUp, &none, answer);
        status != 200) {
      out.failure = "sign-up " + std::to_string(u) + " failed (" + std::to_string(status) +
                    "): " + answer;
      meeting.arrive_and_drop();
      return out;
    }
    const auto json = fnd::parseJSON(answer);
    who[u] = {json["uid"].get<std::string>(), json["secret"].get<std::string>()};
    clients.back()->signIn(who[u]);
    streamHeaders.push_back("Authorization: " + svc::service::authorization(who[u]));
    addresses.push_back(addressOf(u));
  }
  {
    ChangeStreams streams(server->url() + svc::service::kChanges, streamHeaders, addresses);
    out.load = runUsers(users, meeting, [&](int u, Sample& sample) {
      static thread_local int round = 0;
      auto& c = *clients[u];
      const std::string target = "?path=" + c.escaped("users/" + who[u].uid);
      std::string answer;
      const std::string body = mergeBody(++round);
      auto start = Clock::now();
      const long wrote = c.call(std::string(svc::service::kDocument) + target + "&mode=merge",
                                &body, answer);
      sample.latencyMs.push_back(millisecondsSince(start));
      start = Clock::now();
      const long read = c.call(std::string(svc::service::kDocument) + target, nullptr, answer);
      sample.latencyMs.push_back(millisecondsSince(start));
      sample.errors += (wrote != 204) + (read != 200);
      if ((wrote != 204 || read != 200) && sample.firstError.empty())
        sample.firstError = std::to_string(wrote) + "/" + std::to_string(read) + " " +
                            answer.substr(0, 200);
    });
    out.notices = streams.notices();
    out.streams = streams.open();
  }
  return out;
}

// One checked call on a connection of the service's own pool, as the service makes it; its
// result, or none when it failed.
std::optional<svc::server::PgResult> callChecked(svc::server::ConnectionPool& pool,
                                                 const char* sql,
                                                 const svc::server::Parameters& parameters) {
  auto lease = pool.acquire(Clock::now() + std::chrono::seconds(30));
  if (!lease) return std::nullopt;
  try {
    return svc::server::runStatement(lease->get(), sql, parameters);
  } catch (const svc::DocumentDatabaseError&) {
    return std::nullopt;
  }
}

// Straight to PostgreSQL: the same checked calls on the service's own pool, of its size, and
// one listening connection.
Measured direct(int users, const svc::testing::PostgresCluster::ServedDatabase& served,
                Meeting& meeting) {
  Measured out;
  svc::server::ConnectionPool pool(served.service, kPool, 30000);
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
      const std::string body = mergeBody(++round);
      auto start = Clock::now();
      const bool wrote = callChecked(pool, "SELECT mirvok_api.write_document($1, $2, $3, $4, $5)",
                                     {who[u].uid, who[u].secret, path, body, "merge"})
                             .has_value();
      sample.latencyMs.push_back(millisecondsSince(start));
      start = Clock::now();
      const bool read = callChecked(pool, "SELECT mirvok_api.get_document($1, $2, $3)",
                                    {who[u].uid, who[u].secret, path})
                            .has_value();
      sample.latencyMs.push_back(millisecondsSince(start));
      sample.errors += !wrote + !read;
    });
    stop = true;
    listener.join();
    out.notices = notices;
  }
  return out;
}

// range(0) users straight and as many through the service, at the same time; the service's p50
// may be at most 1.5 times the straight one's, and at 100 users its p99 at most 50 ms.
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
      if (!m->failure.empty() || m->load.errors) {
        const std::string what =
            std::string(name) + ": " +
            (!m->failure.empty() ? m->failure
                                 : std::to_string(m->load.errors) + " of " +
                                       std::to_string(m->load.latencyMs.size()) +
                                       " calls failed (the first: " + m->load.firstError + ")");
        state.SkipWithError(what.c_str());
        return;
      }
    state.SetIterationTime(served.load.seconds);
    auto put = [&](const std::string& name, const Measured& m) {
      state.counters[name + "_p50_ms"] = percentile(m.load.latencyMs, 0.5);
      state.counters[name + "_p99_ms"] = percentile(m.load.latencyMs, 0.99);
      state.counters[name + "_calls/s"] = double(m.load.latencyMs.size()) / m.load.seconds;
      state.counters[name + "_notices"] = double(m.notices);
    };
    put("direct", straight);
    put("service", served);
    state.counters["streams"] = served.streams;
    const double ratio = percentile(served.load.latencyMs, 0.5) /
                         std::max(1e-9, percentile(straight.load.latencyMs, 0.5));
    state.counters["p50_ratio"] = ratio;
    state.counters["peak_MB"] = peakMegabytes();
    const double p99 = percentile(served.load.latencyMs, 0.99);
    std::printf("[%d users] straight p50 %.2f ms p99 %.2f ms %.0f calls/s; service p50 %.2f ms "
                "p99 %.2f ms %.0f calls/s, %d streams; %.2f times at p50; peak %.0f MB\n",
                users, percentile(straight.load.latencyMs, 0.5),
                percentile(straight.load.latencyMs, 0.99),
                double(straight.load.latencyMs.size()) / straight.load.seconds,
                percentile(served.load.latencyMs, 0.5), p99,
                double(served.load.latencyMs.size()) / served.load.seconds, served.streams, ratio,
                peakMegabytes());
    if (ratio > 1.5)
      state.SkipWithError(("the service's p50 is " + std::to_string(ratio) +
                           " times the straight one's (at most 1.5)")
                              .c_str());
    else if (users <= 100 && p99 > 50)
      state.SkipWithError(("the service's p99 is " + std::to_string(p99) + " ms (at most 50)")
                              .c_str());
  }
}
BENCHMARK(BM_HonestUsers)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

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
